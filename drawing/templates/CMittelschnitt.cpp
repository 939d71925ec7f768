/*
 * Registers CMittelschnitt for creation by class name, with CSchablone as its base.
 */
#include "drawing/templates/CMittelschnitt.h"

KS_IMPLEMENT_DYNCREATE(CMittelschnitt, CSchablone)
