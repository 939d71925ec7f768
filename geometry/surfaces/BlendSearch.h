#pragma once
// The contact search shared by the tangent and the fillet surfaces: a ball
// rolls along a section's search direction on the base surface until a
// value function (distance of the ball centre from the other body, less
// the radius) changes sign.

#include "geometry/core/CVertex.h"

#include <functional>

class CBezSurf;
class CPatch;
class CSurface;
struct BlendSection;
template <class T>
class CMatrix2D;

// A bracket of parameter points and their values.
struct SBlendBracket {
    CVertex p0, p1;
    double f0 = 0.0, f1 = 0.0;
};

// One search step in (u, v): 0.1 along u (axis 1, 4), along v (2, 5), else
// 0.1 times the section's (x, y) direction.
CVektor BlendSearchStep(const BlendSection& s);
// The parameter point clamped coordinate by coordinate into the surface's
// u and v ranges (z = 0).
CVertex ClampToParamRanges(const CSurface& surface, const CVertex& uv);
// At most 50 rounds: a secant stop when either value is below 1e-6
// (contact written, true), bisection on a sign change, otherwise the bracket
// walks one step towards its smaller value. With stopOnEqual the loop also
// ends when both values are equal. False when no secant stop happened; the
// bracket then holds the last state.
bool RefineBlendBracket(const std::function<double(const CVertex&)>& f, const CSurface& surface,
                        const CVektor& step, SBlendBracket& b, bool stopOnEqual, CVertex& contact);

// The blend surface "Fillet" of a one-column patch net: shared borders,
// uniform knots, closed flags updated. The caller owns it.
CBezSurf* NewFilletSurface(const CMatrix2D<CPatch>& patches);
