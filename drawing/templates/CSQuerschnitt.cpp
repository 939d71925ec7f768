/*
 * Supplies the runtime class data by which CSQuerschnitt is created.
 */
#include "drawing/templates/CSQuerschnitt.h"

KS_IMPLEMENT_DYNCREATE(CSQuerschnitt, CSchablone)
