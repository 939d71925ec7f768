#include "geometry/core/CVektorArray.h"

KS_IMPLEMENT_DYNCREATE(CVektorArray, CObject)
