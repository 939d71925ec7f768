/*
 * Makes CBemWinkel creatable at run time and adds no other behaviour.
 */
#include "drawing/dimension/CBemWinkel.h"

KS_IMPLEMENT_DYNCREATE(CBemWinkel, CBem)
