// The dimensions of a tool view: its caption, the outer and bore diameters,
// the corner and end radii of the impression, the impression's radius at
// every inner roll position, and the positions' angles on the roll
// (circular views) or their developed distances (developed views).

#include "drawing/templates/CSchablone.h"

#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Techno/passdesign/SToolDimensions.h"
#include "drawing/dimension/CBemHorz.h"
#include "drawing/dimension/CBemRadius.h"
#include "drawing/dimension/CBemRising.h"
#include "drawing/dimension/CBemText.h"
#include "drawing/layout/TemplateLayout.h"
#include "drawing/templates/CTemplateDimensioning.h"
#include "geometry/core/CPlane.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr std::uint32_t kToolCaptionColor = 0x01000017; // colour-setup entry 23
constexpr double kDegree = std::numbers::pi / 180.0;
// Circles this large are straight stretches of the impression: no radius.
constexpr double kToolMaxRadius = 1000.0;
constexpr double kToolMinCornerRadius = 0.1;
constexpr double kToolMaxLeader = 12.0;

const CVertex kCentre(0.0, 0.0, 0.0);

CVertex P(double x, double y)
{
    return CVertex(x, y, 0.0);
}

// The point (0, r) turned clockwise by the angle.
CVertex Clockwise(double r, double angle)
{
    // Angles are in radians from the positive y axis: zero gives (0, r), a quarter turn gives (r,
    // 0).
    return P(r * std::sin(angle), r * std::cos(angle));
}

std::unique_ptr<CCseg> Flattened(CCseg* curve)
{
    // Takes over the raw curve, so callers have nothing to delete; null stays null.
    std::unique_ptr<CCseg> owned(curve);
    if (owned)
        owned->Scale(CVertex(1.0, 1.0, 0.0));
    return owned;
}

// A transition plane of the roll pass design (section across x and y, the
// stations along z) placed as the groove body lies in the view: mirrored
// below the section's axis, turned a quarter about y so that the stations
// run along x, and moved out to the roll's outer radius.
CPlane IntoToolView(CPlane plane, double rOut)
{
    const CVertex yAxis(0.0, 1.0, 0.0);
    // The plane is a by-value copy. Point and normal both take the mirroring and the quarter turn,
    // but only the point is shifted, since a normal has no position.
    plane.point.y = -plane.point.y;
    plane.normal.y = -plane.normal.y;
    plane.point = plane.point.RotateAboutAxis(yAxis, std::numbers::pi / 2);
    plane.normal = plane.normal.RotateVectorAboutAxis(yAxis, std::numbers::pi / 2);
    plane.point.y += rOut;
    return plane;
}

CPlane TurnedClockwise(const CPlane& plane, double angle)
{
    if (std::fabs(angle) < 1e-12)
        return plane;
    const CVertex axis(0.0, 0.0, -1.0);
    return CPlane(plane.point.RotateAboutAxis(axis, angle), plane.normal.RotateVectorAboutAxis(axis, angle));
}

// Averages the knot boundaries on both sides of t: with boundaries at 2 and 3, a t of 2.2 gives
// 2.5. Arrows placed there stand in the middle of a span instead of at the crossing.
double MiddleOfSpan(const CCseg& curve, double t)
{
    const int span = curve.knots.FindSpan(t);
    return 0.5 * (curve.knots.GetBoundary(span) + curve.knots.GetBoundary(span + 1));
}

class CToolViewDimensioning : public CTemplateDimensioning {
public:
    CToolViewDimensioning(CSchablone& t, const TemplateLayout& layout)
        : CTemplateDimensioning(t, layout, BEM_TA_BASELINE)
    {
    }

    SBemStyle Styled(std::uint32_t flags, double textOffset = 0.0) const
    {
        return S.WithOffsetAndFlags(textOffset, flags);
    }

    void Caption(const CVertex& at)
    {
        auto* caption = new CBemText;
        caption->style = S;
        caption->style.textHeight = 1.666 * H;
        caption->style.textAlign = BEM_TA_RIGHT | BEM_TA_BOTTOM;
        caption->style.textAngle = 0.0;
        caption->style.color = kToolCaptionColor;
        caption->texts[0] = m_t.name;
        caption->position = at;
        caption->direction = 0.0;
        caption->RebuildGeometry();
        Add(caption);
    }

    void Radius(const CVertex& arrow, const CVertex& direction, const CVertex& centre, std::uint32_t flags)
    {
        Add(new CBemRadius(Styled(flags), arrow, direction, centre));
    }

    // The radius of the curve's circle of curvature at t, drawn from its
    // point at tp towards the centre; nothing on a nearly straight stretch.
    void CurvatureRadius(const CCseg& curve, double t, double tp, bool outsideByDistance)
    {
        std::unique_ptr<CCircle> circle(curve.OsculatingCircle(t));
        if (!circle)
            return;
        const double r = std::fabs(circle->radius);
        // The negated comparison also rejects a NaN radius, which r >= kToolMaxRadius would let
        // through.
        if (!(r < kToolMaxRadius))
            return;
        const CVertex p = curve.PointAt(tp);
        const CVertex c = circle->center;
        CVektor toCentre = c - p;
        const double length = toCentre.Length();
        // The leader runs towards the centre by r, but by 12 at most: with r and length both 40 it
        // covers 12/40 = 0.3 of the way, with both 5 it ends on the centre. A point on the centre
        // has no direction and is used as it is.
        const CVertex direction = length > 1e-12 ? p + (std::min(kToolMaxLeader, r) / length) * toCentre : p;
        std::uint32_t flags = BEM_OUTSIDE;
        // Distances are taken from the roll axis: an arrow point lying farther out than its centre
        // of curvature drops the outside flag.
        if (outsideByDistance && CVektor(p - kCentre).Length() > CVektor(c - kCentre).Length())
            flags = 0;
        Radius(p, direction, c, flags);
    }

    // A chain of position dimensions along one line: the first draws the
    // line with its dot, the others only their arrows on it.
    void Rising(CBemRising* d)
    {
        // The count lives as long as this object, so one builder makes one chain. The style must
        // be changed before RebuildGeometry, which comes last for that reason.
        if (m_risingCount++ > 0) {
            d->style.flags |= BEM_NO_ARC;
            d->style.startTerminator = BEM_TERM_NONE;
        }
        d->RebuildGeometry();
        Add(d);
    }

    SBemStyle RisingStyle(std::uint32_t flags, double textOffset) const
    {
        SBemStyle style = Styled(flags, textOffset);
        style.startTerminator = BEM_TERM_DOT;
        style.endTerminator = BEM_TERM_ARROW;
        return style;
    }

private:
    int m_risingCount = 0;
};

} // namespace

void CSchablone::AddToolViewDimensions(CWalzprodukt& source, int flags, const TemplateLayout& layout)
{
    // Clearing comes before the test of the kind, so a repeated call replaces the old dimensions
    // and a template of another kind ends up with none.
    annotations.clear();
    const bool circular = kind == TEMPLATE_TOOL_CIRCULAR_LOWER || kind == TEMPLATE_TOOL_CIRCULAR_UPPER;
    const bool developed = kind == TEMPLATE_TOOL_DEVELOPED_LOWER || kind == TEMPLATE_TOOL_DEVELOPED_UPPER;
    if (!circular && !developed)
        return;
    const CKaliberplan* plan = source.GetPlan();
    const SToolDimensions& tools = plan ? *plan->GetToolDimensionData() : SToolDimensions::BuiltIn();
    const size_t stage = static_cast<size_t>(std::clamp(source.GetStageIndex(), 0, SToolDimensions::kToolCount - 1));
    const double ro = tools.diameterOuter / 2;
    const double ri = tools.diameterInner / 2;
    const double fl = tools.flashSize;
    const double Rc = tools.toolCornerRadius[stage];
    const int n = source.GetCount();
    const CWalzposition* last = n > 0 ? source.GetAt(n - 1) : nullptr;
    const double lastAngle = last ? last->params.windupAngle : 0.0;
    // The segment reaches at least to the last position: a tool angle of 1.2 with a last windup
    // angle of 1.5 gives A = 1.5. At ro = 200 the developed length L is then 1.5 * 200 = 300,
    // which holds only for radians.
    const double A = std::max(tools.toolAngle[stage], lastAngle);
    const double L = A * ro;
    const double Ht = layout.Value(TLV_DIM_TEXT_HEIGHT);
    CToolViewDimensioning d(*this, layout);

    if (developed)
        d.Caption(P(L, ro - Ht));
    else
        d.Caption(P(A < std::numbers::pi / 2 ? std::sin(A) * (ro + 4 * Ht) : ro + 5 * Ht, ro + 9 * Ht));

    std::uint32_t diameterFlags = BEM_HALF | BEM_PREFIX_DIAMETER;
    if (layout.Switch(TLS_MARK_ARC_CENTER))
        diameterFlags |= BEM_CENTER_MARK;
    // Brings the outer diameter's direction point to half the bore radius: ro = 300 and ri = 100
    // give 1/6, and 300/6 = 50 equals the 0.5 * 100 used for the bore. A zero ro is kept out of
    // the division.
    const double fraction = ro > 0.0 ? ri / (2 * ro) : 0.0;
    if (circular) {
        // The arrows stand 7.5 and 15 degrees back from the segment's end, so the two leaders do
        // not fall on one another.
        const CVertex Po = Clockwise(ro, A - 7.5 * kDegree);
        const CVertex Pi = Clockwise(ri, A - 15 * kDegree);
        d.Radius(Po, kCentre + fraction * CVektor(Po - kCentre), kCentre, diameterFlags);
        d.Radius(Pi, kCentre + 0.5 * CVektor(Pi - kCentre), kCentre, diameterFlags);
    } else {
        // The circumference is laid out straight here, so each diameter gets its own centre on y =
        // 0, two text heights to either side of the segment's end.
        const CVertex outerCentre = P(L + 2 * Ht, 0), boreCentre = P(L - 2 * Ht, 0);
        const CVertex outer = P(L + 2 * Ht, ro), bore = P(L - 2 * Ht, ri);
        d.Radius(outer, outerCentre + fraction * CVektor(outer - outerCentre), outerCentre, diameterFlags);
        d.Radius(bore, boreCentre + 0.5 * CVektor(bore - boreCentre), boreCentre, diameterFlags);
    }

    const auto* surface = dynamic_cast<const CBezSurf*>(source.GetBody(flags));
    std::unique_ptr<CCseg> end;
    // Without a usable surface, end stays null: the impression's radii are left out, while
    // diameters and position dimensions are still drawn.
    if (surface && surface->nu > 0 && surface->nv > 0)
        end = Flattened(surface->KnotLineCurveV(surface->nu, 0, surface->nv));
    if (end && Rc > kToolMinCornerRadius) {
        if (std::unique_ptr<CCseg> corner = Flattened(surface->KnotLineCurveV(0, 1, 3)))
            d.CurvatureRadius(*corner, 0.5, 0.4, false);
        d.CurvatureRadius(*end, 0.5, MiddleOfSpan(*end, end->GetStartParam()), false);
    }

    for (int i = 2; end && i < n; ++i) {
        CWalzposition* position = source.GetAt(i);
        if (!position)
            continue;
        CPlane plane;
        // The right neighbour's plane is computed only when the left one fails; a position with
        // neither gets no radius.
        if (!position->ComputeNeighbourPlacement(flags | CF_LEFT, plane) &&
            !position->ComputeNeighbourPlacement(flags | CF_RIGHT, plane))
            continue;
        double t = end->GetStartParam();
        // The shift to the outer radius must come before the turn, since the rotation is about the
        // roll axis and carries the shifted plane round with it.
        if (!end->FindPlaneCrossing(TurnedClockwise(IntoToolView(plane, ro), position->params.windupAngle), t))
            continue;
        d.CurvatureRadius(*end, t, MiddleOfSpan(*end, t), true);
    }

    if (circular) {
        const std::uint32_t angleFlags = BEM_ARC | BEM_ANGLE_DEGREES | BEM_SUFFIX_DEGREE | BEM_NO_WITNESS1;
        const CVertex start = P(0, ro), line = P(0, ro + 4 * Ht);
        // Needed only when the segment runs past the last position; otherwise that position's own
        // dimension already ends at angle A.
        if (A > lastAngle)
            d.Rising(new CBemRising(d.RisingStyle(angleFlags, 0.0), start, Clockwise(ro - fl / 2, A), line));
        // Runs backwards so that, with angles growing along the positions, the widest dimension
        // comes first and its line reaches under the arrows of the others.
        for (int i = n - 1; i >= 2; --i)
            if (CWalzposition* position = source.GetAt(i))
                d.Rising(new CBemRising(d.RisingStyle(angleFlags, 0.0), start, position->GetRollPoint(flags), line));
        return;
    }

    for (int i = 2; i < n; ++i) {
        CWalzposition* before = source.GetAt(i - 1);
        CWalzposition* position = source.GetAt(i);
        if (!before || !position)
            continue;
        // Both contours are refreshed before either groovePosition is read. Position 1 serves only
        // as the start of the first distance.
        before->RefreshGrooveContour();
        position->RefreshGrooveContour();
        AddDimension(new CBemHorz(d.Styled(BEM_TEXT_INSIDE | BEM_NO_WITNESS1, 4.0), P(before->params.groovePosition, ro),
                                  P(position->params.groovePosition, ro), P(0, ro)));
    }
    // Starts from an empty dimension, so points and value must all be set before Rising rebuilds
    // it. For x = 300 it runs from (0, ro) to (300, ro) with the value 300.
    auto linear = [&](double x) {
        auto* rising = new CBemRising;
        rising->style = d.RisingStyle(BEM_NO_WITNESS1, 6.0);
        rising->p1 = P(0, ro);
        rising->p2 = P(x, ro);
        rising->p3 = P(0, ro);
        rising->value = std::fabs(x);
        d.Rising(rising);
    };
    if (A > lastAngle)
        linear(L);
    for (int i = n - 1; i >= 2; --i)
        if (CWalzposition* position = source.GetAt(i))
            linear(position->GetRollPoint(flags).x);
}
