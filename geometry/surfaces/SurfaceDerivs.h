#pragma once
// Derivative records of patch and surface evaluation: plain vectors in the
// order the evaluation operations fill them. A patch gives them in its local
// parameters (s, t), a surface in its global ones (u, v).

#include "geometry/core/CVertex.h"

// {S_u, S_uu} or {S_v, S_vv}.
struct SDerivs2 {
    CVektor d1;
    CVektor d2;
};

// {S_u, S_v, unit normal}.
struct SFirstDerivsNormal {
    CVektor su;
    CVektor sv;
    CVektor normal;
};

// {S_u, S_uu, S_v, S_vv, S_uv}.
struct SSecondDerivs {
    CVektor su;
    CVektor suu;
    CVektor sv;
    CVektor svv;
    CVektor suv;
};
