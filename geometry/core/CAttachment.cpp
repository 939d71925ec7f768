/*
 * Defines the virtual destructor through which derived attachments can be deleted.
 */
#include "geometry/core/CAttachment.h"

CAttachment::~CAttachment() = default;
