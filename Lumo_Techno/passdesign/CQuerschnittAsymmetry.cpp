// Asymmetric halves: the top of one half's quarter contour replaced by a
// flat, spheric, nose or disc form.

#include "Lumo_Techno/passdesign/CQuerschnitt.h"

#include "Lumo_Techno/passdesign/ContourHelpers.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/SToolDimensions.h"
#include "Lumo_Techno/passdesign/ShapeFormulas.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/core/ConstructionPoints.h"
#include "geometry/core/Line3D.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Reshapes the top of one quarter contour while it sits in the working composite. The record
// supplies the form and its five values for the upper or the lower half, from which the new pieces
// and the point P, where the old contour carries on, are worked out first. Only then is the
// contour cut before P, the pieces put in front and, except for the disc, the corner at P rounded.
// The new top height goes to contourHalfHeight for the later build steps, and the values in force
// go to that half's applied array.
enum AsymmetryKind { ASYM_NONE = 0, ASYM_FLAT = 1, ASYM_SPHERIC = 2, ASYM_NOSE = 3, ASYM_DISC = 4 };

// Radii of the nose are searched by shrinking both; this bounds the rounds.
constexpr int kMaxNoseRounds = 1000;

} // namespace

// Each refusal comes before the first RemoveAt, so a refused contour has lost no member. Keep new
// checks above that point.
bool CQuerschnitt::ApplyAsymmetry(int flags)
{
    const bool upper = (flags & CF_UPPER) != 0;
    uint8_t kind = 0;
    double values[5];
    double* applied = nullptr;
    if (upper && (data.type & CS_ASYMMETRIC_TOP)) {
        kind = data.asymmetryTop;
        const double v[5] = {data.asymmetryH1Top, data.asymmetryH2Top, data.asymmetryR1Top, data.asymmetryR2Top,
                             data.asymmetryR3Top};
        std::copy(v, v + 5, values);
        applied = data.appliedAsymmetryTop;
    } else if (!upper && (flags & CF_LOWER) && (data.type & CS_ASYMMETRIC_BOTTOM)) {
        kind = data.asymmetryBot;
        const double v[5] = {data.asymmetryH1Bot, data.asymmetryH2Bot, data.asymmetryR1Bot, data.asymmetryR2Bot,
                             data.asymmetryR3Bot};
        std::copy(v, v + 5, values);
        applied = data.appliedAsymmetryBottom;
    } else {
        return true;
    }
    if (kind == ASYM_NONE)
        return true;
    // A form that does not fit leaves the half as it is; the values asked for
    // stay as they were, since the record shows the values in force back in
    // the asked ones after the build and would otherwise take whatever an
    // earlier build left there.
    auto refuse = [&] {
        std::copy(values, values + 5, applied);
        return false;
    };
    const uint32_t shape = data.type & CS_SHAPE_MASK;
    if (kind == ASYM_DISC && shape != CS_SQUARE && shape != CS_LENS && shape != CS_RHOMB && shape != CS_OVAL)
        return refuse();
    if (kind > ASYM_DISC || !m_working || m_working->IsEmpty())
        return refuse();

    const double H1 = values[0], H2 = values[1], R1 = values[2], R2 = values[3], R3 = values[4];
    const double r1 = std::max(R1, 1.0);
    CComposite& c = *m_working;
    const int n = c.GetSize();
    const double h = data.contourHalfHeight, l = data.halfWidth;
    const SToolDimensions* tools = ToolDimensions();
    const double flashSize = tools ? tools->flashSize : 1.0;

    double h1 = H1, t = 0.0;
    CVertex P;
    std::unique_ptr<CEdge> shoulder;
    if (kind == ASYM_FLAT || kind == ASYM_NOSE) {
        // The shoulder stays 0.3 below the old top, yet above the flash and 2.1. With h = 10,
        // flash 1 and H1 = 12 it lands at 9.7; with h = 2.2 the floor of 2.1 exceeds 1.9 and the
        // form is refused.
        h1 = std::max({std::min(H1, h - 0.3), flashSize + 0.3, 2.1});
        if (h1 > h - 0.3)
            return refuse();
        // The whole part of t is the index of the member hit, the fraction the place on it; a
        // negative t means no hit.
        t = c.RayIntersectParam(Line3D(CVertex(0.0, h1, 0.0), CVektor(1.0, 0.0, 0.0)));
        if (!(t >= 0.0))
            return refuse();
        P = c.PointAt(t);
        shoulder = std::make_unique<CEdge>(CVertex(0.0, h1, 0.0), P);
    }

    std::unique_ptr<CCircle> arc, fillet;
    double newTop = h1, h2 = H2, r2 = R2, r3 = R3;
    if (kind == ASYM_SPHERIC) {
        // Smallest radius, plus 0.1, whose arc with its top at H1 still encloses a circle of
        // radius r1 that sits on the parting line and reaches the half width. For l = 20, r1 = 2,
        // H1 = 11 this is 243 / 18 + 11.1 = 24.6.
        const double w = ((l - r1) * (l - r1) - (H1 - r1) * (H1 - r1)) / (2.0 * (H1 - r1)) + H1 + 0.1;
        r2 = std::max(R2, w);
        arc.reset(NewClockwiseArc(CVertex(0.0, H1 - r2, 0.0), r2, CVertex(0.0, H1, 0.0), CVertex(0.0, H1, 0.0)));
        double u = n;
        // Beyond x = r2 a vertical line misses the arc, so the search must end where the contour
        // reaches that width.
        if (l > r2) {
            const double crossing = c.RayIntersectParam(Line3D(CVertex(r2, 0.0, 0.0), CVektor(0.0, 1.0, 0.0)));
            if (crossing >= 0.0)
                u = crossing;
        }
        // Bisects for the point where the contour passes from above the arc to below it.
        double lo = 0.0, hi = u;
        for (int step = 0, steps = BisectionSteps(u); step < steps; ++step) {
            t = (lo + hi) / 2.0;
            P = c.PointAt(t);
            const CVertex Q = IntersectLineCircle(Line3D(P, CVektor(0.0, 1.0, 0.0)), arc.get(), -1.0);
            (P.y > Q.y ? lo : hi) = t;
        }
        P = c.PointAt(t);
        arc->end = P;
        newTop = H1;
    } else if (kind == ASYM_DISC) {
        r2 = std::max(R2, data.radiusTop + 1.0);
        const Line3D axis(CVertex(0.0, 0.0, 0.0), CVektor(0.0, 1.0, 0.0));
        CVertex centre;
        // The contour normal at P meets the Y axis in the centre, so an arc about it through P is
        // tangent to the contour. The bisection looks for the P whose distance to that centre is
        // r2, taking the distance to grow along the contour.
        double lo = 1.0, hi = n;
        for (int step = 0, steps = BisectionSteps(n); step < steps; ++step) {
            t = (lo + hi) / 2.0;
            P = c.PointAt(t);
            const CVektor d = c.DerivativeAt(t);
            centre = ClosestPointOfTwoLines(Line3D(P, CVektor(-d.y, d.x, 0.0)), axis, 2);
            (r2 > (centre - P).Length() ? lo : hi) = t;
        }
        // A disc larger than every distance from the contour to the axis
        // along its normals has no place on it: its arc would end off its
        // own circle. The half keeps its shape then, as a flat or nose top
        // that does not fit does.
        if (!(std::fabs((centre - P).Length() - r2) <= 1e-3 * r2))
            return refuse();
        arc.reset(NewClockwiseArc(centre, r2, CVertex(centre.x, centre.y + r2, 0.0), P));
        newTop = centre.y + r2;
    } else if (kind == ASYM_NOSE) {
        h2 = std::max(H2, h1 + 0.3);
        const double D = h2 - h1, X = P.x;
        double a = std::max(R2, 2.0), b = std::max(R3, 2.0);
        bool fits = false;
        for (int round = 0; round < kMaxNoseRounds; ++round) {
            r3 = std::max(b, 2.0);
            r2 = std::max(a, 2.0);
            double S = r2 + r3;
            // Radii too small to span the height D are raised equally until their sum equals it.
            if (D > S) {
                r2 += (D - S) / 2.0;
                r3 += (D - S) / 2.0;
                S = D;
            }
            // Half width at which the fillet meets the shoulder: the centres lie S apart and S - D
            // in height, so E is the root of S * S - (S - D) * (S - D). It must stay 0.1 inside P.
            const double E = D * std::sqrt(2.0 * S / D - 1.0);
            if (E <= X - 0.1) {
                fits = true;
                break;
            }
            // Both radii take the full change, so the sum moves twice as far as needed and the
            // next round usually fits. With D = 4, radii of 10 and X - 0.1 = 10, E is 12, the
            // change -5.5, and radii of 4.5 give E = 7.48.
            const double change = ((X - 0.1) * (X - 0.1) - E * E) / (2.0 * D);
            r2 += change;
            r3 += change;
            if ((r2 < 2.0 && r3 < 2.0) || D > std::max(r3, 2.0) + std::max(r2, 2.0))
                return refuse();
            a = std::max(r2, 2.0);
            b = std::max(r3, 2.0);
        }
        if (!fits)
            return refuse();
        arc.reset(NewClockwiseArc(CVertex(0.0, h2 - r2, 0.0), r2, CVertex(0.0, h2, 0.0), CVertex(0.0, h2, 0.0)));
        fillet.reset(CCircle::FromCircleLineFillet(*arc, Line3D(CVertex(0.0, h1, 0.0), CVektor(1.0, 0.0, 0.0)), r3));
        if (!fillet || !fillet->IsValid())
            return refuse();
        shoulder->start = fillet->end;
        arc->end = fillet->start;
        newTop = h2;
    }

    // The new top in front of the rest of the contour, which starts at P.
    const int first = static_cast<int>(std::floor(t));
    // Members wholly before P go; the one that contains P becomes the first and is shortened to
    // start there.
    for (int i = 0; i < first && c.GetSize() > 1; ++i)
        delete c.RemoveAt(0);
    if (CGeo* m = c.GetAt(0)) {
        if (m->IsCircle())
            static_cast<CCircle*>(m)->start = P;
        else
            m->SetStartPoint(P);
    }
    c.InsertAt(0, new CGeoVertex(P));
    // Each part goes in at the front, so the order becomes arc, fillet, shoulder, vertex. The
    // count is then the index of the vertex: 3 for a nose, 1 for a flat top.
    int vertex = 0;
    for (CGeo* part : {static_cast<CGeo*>(shoulder.release()), static_cast<CGeo*>(fillet.release()),
                       static_cast<CGeo*>(arc.release())}) {
        if (part) {
            c.InsertAt(0, part);
            ++vertex;
        }
    }

    const double hUsed = (kind == ASYM_FLAT || kind == ASYM_NOSE) ? h1 : H1;
    double r1Used = r1;
    if (kind != ASYM_DISC) {
        // The circle that touches the horizontal at this point and also the member after the
        // vertex bounds the corner radius; 0.1 is kept in hand.
        const CVertex through = kind == ASYM_SPHERIC ? CVertex(0.0, 0.0, 0.0) : CVertex(0.0, h1, 0.0);
        double limit = 1e300;
        if (CGeo* next = vertex + 1 < c.GetSize() ? c.GetAt(vertex + 1) : nullptr) {
            std::unique_ptr<CCircle> touching(CCircle::FromPointTangentTo(through, CVektor(1.0, 0.0, 0.0), *next));
            if (touching && touching->IsValid())
                limit = std::fabs(touching->radius) - 0.1;
        }
        r1Used = std::max(std::min(r1, hUsed - 0.1), 1.0);
        const double g = std::min(r1Used, limit);
        const int index = c.InsertFillet(vertex, vertex, -g);
        if (index >= 0) {
            const CGeo* made = c.GetAt(index);
            if (made && made->IsCircle() && std::fabs(std::fabs(made->GetRadius()) - g) > 0.01)
                c.InsertFillet(index, index, -g);
        }
    }
    c.SetIdent(1);
    c.Reduce();
    data.contourHalfHeight = newTop;
    // Same order as the asked values: H1, H2, R1, R2, R3. Entries that the form does not use are
    // passed through, apart from the lower bound on R1.
    const double inForce[5] = {hUsed, kind == ASYM_NOSE ? h2 : H2, r1Used, kind == ASYM_FLAT ? R2 : r2,
                               kind == ASYM_NOSE ? r3 : R3};
    std::copy(inForce, inForce + 5, applied);
    return true;
}
