// The front view of a roll segment (tool ring) of a pass: seen along the
// roll's mid-plane, the roll axis along x and the radii along y. The upper
// half shows the segment cut through its middle with the impression on its
// circumference, the tongue on its left face and the side groove in its
// right face; the lower half and the lines scaled by cos A show the end
// faces, which stand at the segment angle A. Lines hidden at that angle are
// drawn dashed.

#include "drawing/templates/CSchablone.h"

#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "drawing/templates/FrontViewSizes.h"
#include "drawing/templates/TemplateRoles.h"
#include "drawing/templates/TemplateStyle.h"
#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CPlane.h"
#include "geometry/core/DrawDefaults.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace TemplateStyle;

// In radians, about 0.06 degrees: how near an angle must be to a quarter, half or three-quarter
// turn to count as one.
constexpr double kAngleTolerance = 0.001;
// pi + 1 degree and pi/2 + 0.01 degree.
constexpr double kBeyondHalf = 3.159045946109736;
constexpr double kEndContourVisible = 1.570970859720096;
// Handle length of a quarter circle drawn as one cubic, per unit radius.
constexpr double kCornerHandle = 0.743802319136;

const CPlane kPlaneX0(CVertex(0.0, 0.0, 0.0), CVektor(1.0, 0.0, 0.0));

// Projects onto the drawing plane by scaling z to zero; x and y stay, the depth is lost for good.
void Flatten(CGeo& entity)
{
    entity.Scale(CVertex(1.0, 1.0, 0.0));
}

void Style(CGeo& entity, int lineType, std::uint32_t color)
{
    entity.SetLineStyle(lineType);
    entity.SetColor(color);
}

CEdge* CentreLine(double x0, double y0, double x1, double y1)
{
    auto* line = new CEdge(CVertex(x0, y0, 0.0), CVertex(x1, y1, 0.0));
    Style(*line, kLineDashDot, kCentreLineColor);
    return line;
}

// The curve flattened onto z = 0 and joined with its mirror image at x = 0:
// the other half of the symmetric segment.
std::unique_ptr<CCseg> MirrorJoined(CCseg* curve)
{
    std::unique_ptr<CCseg> owned(curve);
    if (!owned)
        return nullptr;
    Flatten(*owned);
    // Flattening comes first, so that the half and its mirror image are both in the drawing plane
    // when they are joined.
    owned->AppendMirrored(kPlaneX0);
    return owned;
}

// The surface's curve along u at v from the first to the last u knot.
std::unique_ptr<CCseg> ContourAt(const CBezSurf& surface, double v)
{
    const double u0 = surface.knotsU.GetBoundary(0);
    const double u1 = surface.knotsU.GetBoundary(surface.nu);
    CSpline* curve = surface.CurveBetweenUv(CVertex(u0, v, 0.0), CVertex(u1, v, 0.0), 0.1);
    // The result may be null or another kind of spline. The latter is deleted here, since the cast
    // below holds only for a CCseg; a null passes through MirrorJoined and comes back as null, so
    // callers must test for it.
    if (curve && !curve->IsCseg()) {
        delete curve;
        return nullptr;
    }
    return MirrorJoined(static_cast<CCseg*>(curve));
}

// What the angle of the segment makes of the element table.
struct SAngleClass {
    bool quarter = false;
    bool half = false;
    bool sector = false;
    bool beyondHalf = false;
    bool obtuse = false;

    // Sorts the angle into overlapping classes. At 3 * pi / 2, for example, quarter, beyondHalf
    // and obtuse are all set while half and sector are not.
    explicit SAngleClass(double A)
    {
        const double pi = std::numbers::pi;
        quarter = std::fabs(A - pi / 2) < kAngleTolerance || std::fabs(A - 3 * pi / 2) < kAngleTolerance;
        half = std::fabs(A - pi) < kAngleTolerance;
        // The projected end face is drawn only for a sector: at a quarter turn cos A is 0 and it
        // would collapse onto the axis, at a half turn cos A is -1 and it would repeat the lower
        // half.
        sector = !quarter && !half;
        beyondHalf = A > kBeyondHalf || half;
        obtuse = A > pi / 2;
    }
};

// The segment's outline, sorted into what is seen and what is hidden.
class COutline {
public:
    COutline(double cA, double k) : m_cA(cA), m_k(k) {}

    // The first flag decides whether the element exists for this segment, the second whether it
    // goes to the visible or the hidden group; this holds for Arc and Cubic too.
    void Line(bool when, bool visible, double x0, double y0, double x1, double y1)
    {
        if (when)
            Put(visible, new CEdge(CVertex(x0, y0, 0.0), CVertex(x1, y1, 0.0)));
    }

    // A quarter arc about the centre from the start to the end point.
    void Arc(bool when, bool visible, double cx, double cy, double x0, double y0, double x1, double y1)
    {
        if (!when)
            return;
        const CVertex c(cx, cy, 0.0), s(x0, y0, 0.0), e(x1, y1, 0.0);
        // The z component of the cross product of the two radii gives the sense of rotation, and
        // its sign goes into the signed radius. With the centre at (0, 0), start (2, 0) and end
        // (0, 2) it is 2 * 2 - 0 * 0 = 4, so the arc runs counter-clockwise with +m_k.
        const double turn = (s.x - c.x) * (e.y - c.y) - (s.y - c.y) * (e.x - c.x);
        Put(visible, CCircle::NewExact(c, s, e, turn >= 0.0 ? m_k : -m_k));
    }

    // The projected image of a corner radius: one cubic whose handles run
    // from its ends along the given axis directions.
    void Cubic(bool when, bool visible, double x0, double y0, double x1, double y1, const CVektor& d0,
               const CVektor& d1)
    {
        if (!when)
            return;
        // The y handle carries cos A like the end points do, so callers pass the directions of the
        // unprojected corner; where cos A is negative, the handles turn over together with the
        // ends.
        const CVektor scale(kCornerHandle * m_k, kCornerHandle * m_k * m_cA, 0.0);
        const CVertex p0(x0, y0, 0.0), p3(x1, y1, 0.0);
        const CVertex p1 = p0 + CVektor(d0.x * scale.x, d0.y * scale.y, 0.0);
        const CVertex p2 = p3 + CVektor(d1.x * scale.x, d1.y * scale.y, 0.0);
        Put(visible, CCseg::FromBezierPoints({p0, p1, p2, p3}, 3));
    }

    // Hands the entity over to one of the groups; null, as a curve that could not be made, is
    // dropped.
    void Put(bool visible, CGeo* entity)
    {
        if (entity)
            (visible ? visibleGroup : hiddenGroup)->Add(entity);
    }

    // Public so that the finished groups can be released into the drawing; after that the outline
    // must not be used again.
    std::unique_ptr<CGroupArray> visibleGroup = std::make_unique<CGroupArray>();
    std::unique_ptr<CGroupArray> hiddenGroup = std::make_unique<CGroupArray>();

private:
    double m_cA;
    double m_k;
};

// Styles the direct members as well as the group, because AddGeometry only fills in missing
// colours and does not touch line types.
void StyleGroup(CGroupArray& group, int lineType)
{
    Style(group, lineType, kContourColor);
    for (CGeo* member : group.GetMembers())
        if (member)
            Style(*member, lineType, kContourColor);
}

} // namespace

// Bit 8 picks the kind: flags 10 contains it and gives the upper view, flags 6 does not and gives
// the lower one. The drawing is marked as not cold, so it stands for sizes at rolling temperature.
// Until the release at the end it is owned here and is freed if building throws.
CSchablone* CSchablone::BuildFrontViewTemplate(CWalzprodukt& source, int flags, const TemplateLayout& layout)
{
    auto drawing = std::make_unique<CSchablone>();
    drawing->kind = (flags & 8) ? TEMPLATE_FRONTVIEW_UPPER : TEMPLATE_FRONTVIEW_LOWER;
    drawing->name = "FRONTVIEW";
    drawing->product = &source;
    drawing->cold = false;
    drawing->BuildFrontView(source, flags, layout);
    return drawing.release();
}

// Works in four steps: the knot-line net of the impression, the centre lines, the contour curves,
// and the outline table that COutline sorts into visible and hidden. The contour curves must come
// before the table, because they supply rp, the height at which the faces end. Without a usable
// groove body the surface steps are skipped and the segment is still outlined.
void CSchablone::BuildFrontView(CWalzprodukt& source, int flags, const TemplateLayout& layout)
{
    const SFrontViewSizes s = GetFrontViewSizes(source, layout);
    const double h = s.h, ri = s.ri, ro = s.ro, fl = s.fl, Rc = s.Rc, rgi = s.rgi, rgo = s.rgo, t = s.t, c = s.c;
    const double k = s.k, rfi = s.rfi, f = s.f, A = s.A, cA = s.cA, hd = s.hd, Ht = s.Ht;
    const SAngleClass angle(A);
    const bool groove = s.HasGroove();
    const bool tongue = s.HasTongue();

    geometry = std::make_unique<CGroupArray>();

    // The impression, turned so that the roll axis runs along x.
    std::unique_ptr<CBezSurf> surface;
    if (const auto* body = dynamic_cast<const CBezSurf*>(source.GetBody(flags)); body && body->nu > 0 && body->nv > 0) {
        // A copy, because the rotation changes the surface and the body belongs to the product.
        surface = std::make_unique<CBezSurf>(*body);
        surface->Rotate(CVektor(0.0, 1.0, 0.0), std::numbers::pi / 2);
    }
    if (surface) {
        std::unique_ptr<CGroupArray> net(surface->InteriorKnotLineCurves());
        Flatten(*net);
        net->SetColor(kMarkColor);
        net->SetLineStyle(kLineDotted);
        for (CGeo* member : net->GetMembers())
            if (member)
                Style(*member, kLineDotted, kMarkColor);
        // Has to be taken before net is released below, and after the flattening and styling,
        // which are not repeated for it.
        auto mirrored = std::make_unique<CGroupArray>(*net);
        mirrored->Mirror(kPlaneX0);
        AddGeometry(net.release());
        AddGeometry(mirrored.release());
    }

    const double yT = ro + hd + 2 * Ht;
    // The vertical centre line must reach past the lowest projected edge. With yT = 100 and ri -
    // hd = 40, cos A = 0.5 gives min(50, 20) = 20, and cos A = -0.5 gives min(-50, -20) = -50.
    // From a half turn on it is symmetric about the axis.
    const double yB = A >= std::numbers::pi ? -yT : std::min(yT * cA, (ri - hd) * cA);
    AddGeometry(CentreLine(-h - f - hd - 5 * Ht, 0.0, h + hd + 14 * Ht, 0.0));
    AddGeometry(CentreLine(0.0, yT, 0.0, yB));
    AddGeometry(CentreLine(-h - f - hd, ro, h + hd + 14 * Ht, ro));
    if (A > std::numbers::pi)
        AddGeometry(CentreLine(-h - f - hd, -ro, h + hd + 14 * Ht, -ro));

    // Contour lines of the impression; the last one drawn is where the
    // dimensions find the impression's width.
    std::unique_ptr<CCseg> endContour, section;
    // Fallback for the height where the faces end, used when no contour line of the impression can
    // be drawn.
    double rp = ro - fl / 2;
    if (surface) {
        // Clamped so that a surface with few patches still yields a valid knot: with nv = 1, index
        // 2 reads boundary 1.
        auto v = [&](int i) { return surface->knotsV.GetBoundary(std::clamp(i, 0, surface->nv)); };
        endContour = ContourAt(*surface, v(surface->nv));
        std::vector<std::unique_ptr<CCseg>> lines;
        // With a positive Rc the lines at boundaries 1 and 2 are drawn, otherwise the one at
        // boundary 0 alone.
        lines.push_back(ContourAt(*surface, v(Rc > 0.0 ? 1 : 0)));
        if (Rc > 0.0)
            lines.push_back(ContourAt(*surface, v(2)));
        CGeo* last = nullptr;
        for (auto& line : lines)
            if (line) {
                Style(*line, kLineThick, kContourColor);
                // The raw pointer stays valid after the release, as the drawing's geometry then
                // owns the line. Null curves are passed over, so last is the last line that was
                // really drawn.
                last = line.get();
                AddGeometry(line.release());
            }
        if (last) {
            last->SetIdent(ROLE_FRONTVIEW_IMPRESSION);
            // The faces are drawn up to this height, so that they meet the end of the impression's
            // contour instead of the nominal value.
            rp = last->GetStartPoint().y;
        }
        if (Rc > 0.0)
            if (std::unique_ptr<CCseg> rounded = MirrorJoined(surface->SilhouetteCurve())) {
                Style(*rounded, kLineThick, kContourColor);
                AddGeometry(rounded.release());
            }
        // Uses the bare limit, whereas angle.beyondHalf also includes the half turn itself; at
        // exactly pi there is no section curve.
        if (A > kBeyondHalf)
            section = MirrorJoined(surface->PlaneSectionCseg(CPlane(CVertex(0.0, 0.0, 0.001), CVektor(0.0, 0.0, 1.0)),
                                                             CVertex(0.0, 0.0, 0.0)));
        surface.reset();
    }

    // In the table below the first argument is the condition and the second the visibility.
    // Passing half there means solid at a half turn and dashed beyond it; passing obtuse means
    // solid above a quarter turn and dashed below.
    COutline o(cA, k);
    const bool V = true, H = false;
    const bool half = angle.half, obtuse = angle.obtuse, sector = angle.sector, quarter = angle.quarter;
    const bool bh = angle.beyondHalf;
    const CVektor px(1, 0, 0), mx(-1, 0, 0), py(0, 1, 0), my(0, -1, 0);
    // Section through the middle: the faces, the tongue and the side groove.
    o.Line(true, V, h, ri, h, rp);
    o.Line(bh, V, h, -ri, h, fl / 2 - ro);
    // The same face at the segment angle: each height is multiplied by cos A, so at 60 degrees it
    // starts at half of ri and at 120 degrees at minus half of it.
    o.Line(sector, V, h, cA * ri, h, cA * (ro - fl / 2));
    o.Line(!tongue, V, -h, ri, -h, rp);
    // With a tongue the left face is interrupted: it stops k below rfi, where the corner arc
    // starts, and resumes k above rgo. Without one the line above covers it in a single piece.
    o.Line(tongue, V, -h, ri, -h, rfi - k);
    o.Arc(tongue, V, -h - k, rfi - k, -h, rfi - k, -h - k, rfi);
    o.Line(tongue, V, -h - f + c, rfi, -h - k, rfi);
    o.Line(tongue, V, -h - f + c, rfi, -h - f, rfi + c);
    o.Line(tongue, V, -h - f, rfi + c, -h - f, rgo - c);
    o.Line(tongue, V, -h - f, rgo - c, -h - f + c, rgo);
    o.Line(tongue, V, -h - f + c, rgo, -h - k, rgo);
    o.Arc(tongue, V, -h - k, rgo + k, -h - k, rgo, -h, rgo + k);
    o.Line(tongue, V, -h, rgo + k, -h, rp);
    o.Line(tongue, H, -h - f + c, rfi, -h - f + c, rgo);
    o.Line(tongue, H, -h, rfi - k, -h, rgo + k);
    // Both classes are tested because of the tolerance: an angle 0.0005 below pi / 2 counts as
    // quarter but is not obtuse.
    o.Line(tongue && (obtuse || quarter), V, -h - f, 0, -h - f, rfi + c);
    o.Line(tongue && (obtuse || quarter), V, -h - f + c, 0, -h - f + c, rfi);
    o.Line(obtuse || quarter, V, -h, 0, -h, ri);
    o.Line(tongue && sector, V, -h - f + c, rfi, -h - f + c, cA * rfi);
    o.Line(groove, V, h - c, rgi, h, rgi);
    o.Line(groove, V, h - t + k, rgi, h - c, rgi);
    // The start and end points of the arcs in this table are ordered so that they turn
    // counter-clockwise; an arc added here can follow the same order, though Arc accepts either.
    o.Arc(groove, V, h - t + k, rgi + k, h - t, rgi + k, h - t + k, rgi);
    o.Line(groove, V, h - t, rgi + k, h - t, rgo - k);
    o.Arc(groove, V, h - t + k, rgo - k, h - t + k, rgo, h - t, rgo - k);
    o.Line(groove, V, h - t + k, rgo, h - c, rgo);
    // The chamfer at the groove's mouth: with rgo = 80 and c = 1 it runs from height 81 on the
    // face to 80 at one unit inside.
    o.Line(groove, V, h, rgo + c, h - c, rgo);
    o.Line(groove, V, h - c, rgi, h - c, rgo);
    o.Line(groove && (quarter || obtuse), H, h - t, 0, h - t, rgi + k);
    o.Line(groove && (quarter || obtuse), H, h - c, 0, h - c, rgi);
    o.Line((groove && obtuse) || quarter, V, h, 0, h, ri);
    // The lower half, seen beyond the half turn.
    o.Line(tongue && bh, half, -h, -ri, -h, k - rfi);
    // Mirroring an arc at the axis reverses its sense of rotation, so start and end are exchanged
    // against the upper half.
    o.Arc(tongue && bh, half, -h - k, k - rfi, -h - k, -rfi, -h, k - rfi);
    o.Line(tongue && bh, half, -h - f + c, -rfi, -h - k, -rfi);
    o.Line(tongue && bh, half, -h - f + c, -rfi, -h - f, -rfi - c);
    // The tongue's outer face stays solid beyond the half turn, unlike its inner edges above,
    // which become dashed there.
    o.Line(tongue && bh, V, -h - f, -rfi - c, -h - f, c - rgo);
    o.Line(tongue && bh, V, -h - f, c - rgo, -h - f + c, -rgo);
    o.Line(tongue && bh, V, -h - f + c, -rgo, -h - k, -rgo);
    o.Arc(tongue && bh, V, -h - k, -rgo - k, -h, -rgo - k, -h - k, -rgo);
    o.Line(tongue && bh, H, -h - f + c, -rfi, -h - f + c, -rgo);
    o.Line(tongue && bh, H, -h, k - rfi, -h, -rgo - k);
    o.Line(tongue && bh, half, -h, -rgo - k, -h, fl / 2 - ro);
    o.Line(tongue && bh, V, -h - f, 0, -h - f, -rfi - c);
    o.Line(tongue && bh, V, -h - f + c, 0, -h - f + c, -rfi);
    o.Line(tongue && bh, half, -h, 0, -h, -ri);
    // The groove's depth lines below the axis are dashed at every angle that draws them.
    o.Line(groove && bh, H, h - t, 0, h - t, -rgi - k);
    o.Line(groove && bh, H, h - c, 0, h - c, -rgi);
    o.Line(bh, V, h, 0, h, -ri);
    o.Line(groove && bh, half, h, -rgo - c, h - c, -rgo);
    o.Line(groove && bh, half, h - t + k, -rgo, h - c, -rgo);
    o.Arc(groove && bh, half, h - t + k, k - rgo, h - t, k - rgo, h - t + k, -rgo);
    o.Line(groove && bh, half, h - t, -rgi - k, h - t, k - rgo);
    o.Arc(groove && bh, half, h - t + k, -rgi - k, h - t + k, -rgi, h - t, -rgi - k);
    o.Line(groove && bh, half, h - t + k, -rgi, h - c, -rgi);
    o.Line(groove && bh, half, h - c, -rgi, h, -rgi);
    o.Line(groove && bh, half, h - c, -rgi, h - c, -rgo);
    // The end face at the segment angle, projected (y scaled by cos A).
    o.Line(tongue && sector, V, -h, cA * ri, -h, cA * (rfi - k));
    // The projected counterpart of the tongue's lower corner arc in the section. Scaling y alone
    // turns a circle into an ellipse, so Arc cannot be used here.
    o.Cubic(tongue && sector, V, -h, cA * (rfi - k), -h - k, cA * rfi, py, px);
    o.Line(tongue && sector, V, -h - f + c, cA * rfi, -h - k, cA * rfi);
    o.Line(tongue && sector, V, -h - f + c, cA * rfi, -h - f, cA * (rfi + c));
    o.Line(tongue && sector, V, -h - f, cA * (rfi + c), -h - f, cA * (rgo - c));
    // From here on the visibility of many edges depends on obtuse: at 60 degrees they are dashed,
    // at 120 degrees solid.
    o.Line(tongue && sector, obtuse, -h - f, cA * (rgo - c), -h - f + c, cA * rgo);
    o.Line(tongue && sector, obtuse, -h - f + c, cA * rgo, -h - k, cA * rgo);
    o.Cubic(tongue && sector, obtuse, -h - k, cA * rgo, -h, cA * (rgo + k), px, my);
    o.Line(tongue && sector, V, -h, cA * (rgo + k), -h, cA * (ro - fl / 2));
    o.Line(tongue && sector && obtuse, H, -h - f + c, cA * rfi, -h - f + c, cA * rgo);
    o.Line(tongue && sector, obtuse, -h, cA * (rfi - k), -h, cA * (rgo + k));
    o.Line(groove && sector, obtuse, h, cA * (rgo + c), h - c, cA * rgo);
    o.Line(groove && sector, obtuse, h - t + k, cA * rgo, h - c, cA * rgo);
    o.Cubic(groove && sector, obtuse, h - t + k, cA * rgo, h - t, cA * (rgo - k), mx, py);
    o.Line(groove && sector, obtuse, h - t, cA * (rgi + k), h - t, cA * (rgo - k));
    o.Cubic(groove && sector, obtuse, h - t, cA * (rgi + k), h - t + k, cA * rgi, my, mx);
    o.Line(groove && sector, obtuse, h - t + k, cA * rgi, h - c, cA * rgi);
    o.Line(groove && sector, obtuse, h - c, cA * rgi, h, cA * rgi);
    o.Line(groove && sector, obtuse, h - c, cA * rgi, h - c, cA * rgo);
    // Joins an edge at its full height in the section to the same edge at its projected height on
    // the end face.
    o.Line(tongue && sector, V, -h - f, rfi + c, -h - f, cA * (rfi + c));
    o.Line(sector, V, -h, ri, -h, cA * ri);
    o.Line(groove && sector, H, h - c, rgi, h - c, cA * rgo);
    o.Line(groove && sector, H, h - t, rgi + k, h - t, cA * (rgo - k));
    o.Line(sector, V, h, rp, h, cA * ri);
    // The bore and the axis.
    o.Line(true, V, -h, ri, h, ri);
    o.Line(bh, half, -h, -ri, h, -ri);
    o.Line(sector, V, -h, cA * ri, h, cA * ri);
    o.Line(tongue && quarter, V, -h, 0, h, 0);
    o.Line(tongue && quarter, V, -h - f, 0, h, 0);

    // The impression's contour at the last v knot is solid from just above a quarter turn and
    // dashed below. The release leaves endContour empty, so the curve has one owner.
    if (endContour)
        o.Put(A >= kEndContourVisible, endContour.release());
    if (section)
        o.Put(true, section.release());

    // Styled before the release, since the pointers are null afterwards. The visible group needs
    // no test for being empty, as the bore line is put into it unconditionally.
    StyleGroup(*o.visibleGroup, kLineThick);
    AddGeometry(o.visibleGroup.release());
    // The hidden edges stay a group of their own, added only when there are some, so that no empty
    // group ends up in the drawing.
    if (!o.hiddenGroup->IsEmpty()) {
        StyleGroup(*o.hiddenGroup, kLineDashed);
        AddGeometry(o.hiddenGroup.release());
    }
}
