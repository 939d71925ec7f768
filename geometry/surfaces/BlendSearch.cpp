// Contact search of the rolling-ball blends.

#include "geometry/surfaces/BlendSearch.h"

#include "geometry/surfaces/BlendSection.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CSurface.h"

#include <cmath>

// Narrows a bracket of two parameter points down to the contact where a value function is zero,
// and wraps finished patches into a surface. The caller fills both bracket ends and their values
// first. BlendSearchStep gives a stride to walk with, and ClampToParamRanges keeps each new trial
// point inside the knot ranges.
CVektor BlendSearchStep(const BlendSection& s)
{
    if (s.axis == 1 || s.axis == 4) return CVektor(0.1, 0.0, 0.0);
    if (s.axis == 2 || s.axis == 5) return CVektor(0.0, 0.1, 0.0);
    return CVektor(0.1 * s.direction.x, 0.1 * s.direction.y, 0.0);
}

CVertex ClampToParamRanges(const CSurface& surface, const CVertex& uv)
{
    return CVertex(surface.knotsU.ClampToRange(uv.x), surface.knotsV.ClampToRange(uv.y), 0.0);
}

bool RefineBlendBracket(const std::function<double(const CVertex&)>& f, const CSurface& surface,
                        const CVektor& step, SBlendBracket& b, bool stopOnEqual, CVertex& contact)
{
    for (int round = 0; round < 50; ++round) {
        if (std::fabs(b.f0) < 1e-6 || std::fabs(b.f1) < 1e-6) {
            // Equal values (both on the plane) would divide by zero: the
            // first end is the contact then.
            const double t = b.f0 == b.f1 ? 0.0 : b.f0 / (b.f0 - b.f1);
            contact = b.p0 + t * (b.p1 - b.p0);
            contact.z = 0.0;
            return true;
        }
        // Tested after the secant stop, so equal values near zero still count as a contact. Two
        // ends clamped to the same border point have equal values.
        if (stopOnEqual && b.f0 == b.f1) break;
        if (b.f0 * b.f1 < 0.0) {
            const CVertex m = ClampToParamRanges(surface, 0.5 * (b.p0 + b.p1));
            const double fm = f(m);
            // The half with the sign change is kept: values 0.4 and -0.2 with 0.1 in the middle
            // move p0 to the middle.
            if (fm * b.f0 < 0.0) {
                b.p1 = m;
                b.f1 = fm;
            } else {
                b.p0 = m;
                b.f0 = fm;
            }
        } else if (std::fabs(b.f0) < std::fabs(b.f1)) {
            b.p1 = b.p0;
            b.f1 = b.f0;
            b.p0 = ClampToParamRanges(surface, b.p0 - step);
            b.f0 = f(b.p0);
        } else {
            b.p0 = b.p1;
            b.f0 = b.f1;
            b.p1 = ClampToParamRanges(surface, b.p1 + step);
            b.f1 = f(b.p1);
        }
    }
    return false;
}

CBezSurf* NewFilletSurface(const CMatrix2D<CPatch>& patches)
{
    auto* fillet = new CBezSurf(patches, CKnots(), CKnots(), "Fillet");
    // The constructor took over empty knots, so the closed flags are computed again once the
    // uniform knots are set.
    fillet->ResetKnotsU();
    fillet->ResetKnotsV();
    fillet->UpdateClosedU();
    fillet->UpdateClosedV();
    return fillet;
}
