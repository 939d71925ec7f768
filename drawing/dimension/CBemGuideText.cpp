/*
 * Registers a run-time class that adds only cloning to its base.
 */
#include "drawing/dimension/CBemGuideText.h"

KS_IMPLEMENT_DYNCREATE(CBemGuideText, CBem)
