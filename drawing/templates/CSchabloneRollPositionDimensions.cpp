// The dimensions of a roll position's product cross-section and groove:
// caption, width and heights, for the groove the flank radius, its centre,
// the reference width and the roll gap, then the radii and flat heights of
// the contour and numbered flags on its elements.
//
// Arc annotations of a section may be drawn in any of the four mirror images
// of the section (the section is symmetric, or the lower half is dimensioned
// on its own); spreading them over the images keeps the drawing readable.

#include "drawing/templates/CSchablone.h"

#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "drawing/dimension/CBemFlag.h"
#include "drawing/dimension/CBemHorz.h"
#include "drawing/dimension/CBemParallel.h"
#include "drawing/dimension/CBemRadius.h"
#include "drawing/dimension/CBemText.h"
#include "drawing/dimension/CBemVert.h"
#include "drawing/layout/TemplateLayout.h"
#include "drawing/templates/CTemplateDimensioning.h"
#include "drawing/templates/TemplateRoles.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"

#include <fmt/printf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr std::uint32_t kCaptionColor = 0x01000017; // colour-setup entry 23
constexpr double kMaxArcRadius = 1000.0;
constexpr double kMaxLeader = 15.0;
// Groove contours start with the flash land and the flank corner: the arc
// and height loops leave them out.
constexpr int kGrooveSkippedElements = 2;
// The three roll-body edges the groove's lower contour carries for its hatch.
constexpr int kRollBodyEdges = 3;

CComposite* ContourByRole(CGroupArray& group, GeoIdent ident)
{
    return dynamic_cast<CComposite*>(group.FindByIdent(ident));
}

bool IsElement(const CGeo* g)
{
    return g && !g->IsVertex();
}

int ElementCount(const CComposite& contour)
{
    return static_cast<int>(std::count_if(contour.GetMembers().begin(), contour.GetMembers().end(), IsElement));
}

const CCircle* ArcAt(const CComposite& contour, int i)
{
    if (i < 0 || i >= contour.GetSize())
        return nullptr;
    const CGeo* g = contour.GetAt(i);
    return g && g->IsCircle() ? static_cast<const CCircle*>(g) : nullptr;
}

double SnapToAxis(double v)
{
    return std::fabs(v) < 0.01 ? 0.0 : v;
}

// The quadrant (mirror image) q of a point: 0 as is, 1 y negated, 2 both
// negated, 3 x negated.
CVertex Mirrored(const CVertex& p, int q)
{
    switch (q) {
    case 1: return CVertex(p.x, -p.y, p.z);
    case 2: return CVertex(-p.x, -p.y, p.z);
    case 3: return CVertex(-p.x, p.y, p.z);
    default: return p;
    }
}

// The mirror image that brings c into x >= 0 and, with upper, y >= 0, else y <= 0.
int QuadrantBringing(const CVertex& c, bool upper)
{
    const bool right = c.x >= 0.0;
    const bool onSide = upper ? c.y >= 0.0 : c.y <= 0.0;
    if (right)
        return onSide ? 0 : 1;
    return onSide ? 3 : 2;
}

// The sharp corner the arc rounds: where its end tangents meet. An arc whose
// tangents do not meet (half a circle or more) stands for itself.
CVertex CornerOf(const CCircle& arc)
{
    const CVertex apex = arc.GetTangentApex();
    return apex.IsFinite() ? apex : arc.PointAt(0.5);
}

class CRollPositionDimensioning : CTemplateDimensioning {
public:
    CRollPositionDimensioning(CSchablone& t, CQuerschnitt& q, const TemplateLayout& layout)
        : CTemplateDimensioning(t, layout, BEM_TA_BOTTOM | BEM_TA_LEFT), m_q(q), m_layout(layout)
    {
        A = S.arrowLength;
    }

    void Run()
    {
        CGroupArray& group = *m_t.geometry;
        U = ContourByRole(group, ROLE_TOP_LEFT);
        L = ContourByRole(group, ROLE_BOTTOM_LEFT);
        U2 = ContourByRole(group, ROLE_TOP_RIGHT);
        groove = m_t.kind == TEMPLATE_GROOVE;
        B = m_t.GetBoundingBox(false);
        symmetric = (m_q.data.type & CS_ASYMMETRIC) == 0;

        AddCaption();
        if (!U)
            return;
        nU = ElementCount(*U);
        hU = nU / 2;
        if (L) {
            nL = ElementCount(*L) - (groove ? kRollBodyEdges : 0);
            hL = nL / 2;
        }
        s = groove ? kGrooveSkippedElements : 0;
        yT = U->PointAt(hU).y;
        e5 = 0.05 * B.xmax;

        AddMainSizes();
        if (groove)
            AddGrooveSizes();
        AddUpperArcs();
        AddFlatHeights(*U, hU, BEM_NO_WITNESS1);
        if (!symmetric && L) {
            AddLowerArcs();
            AddFlatHeights(*L, hL, BEM_NO_WITNESS2);
        }
        AddFlags(*U, nU, 0);
        if (U2)
            AddFlags(*U2, ElementCount(*U2), BEM_OUTSIDE);
        if (!symmetric && L)
            AddFlags(*L, nL, BEM_OUTSIDE);
    }

private:
    // Members filled by hand: the vertical kind has no maker of its own.
    void AddVertical(const CVertex& p1, const CVertex& p2, const CVertex& p3, double textOffset,
                     std::uint32_t flags)
    {
        auto* d = new CBemVert;
        d->style = S.WithOffsetAndFlags(textOffset, flags);
        d->p1 = p1;
        d->p2 = p2;
        d->p3 = p3;
        d->value = std::fabs(p2.y - p1.y);
        d->RebuildGeometry();
        Add(d);
    }

    // The leader runs from the arc point towards the centre, at most 15 long.
    void AddRadius(const CVertex& P, const CVertex& C, double r)
    {
        const CVektor toCentre = C - P;
        const double length = toCentre.Length();
        const CVektor u = length < 1e-20 ? toCentre : CVektor((1.0 / length) * toCentre);
        const CVertex Q = P + std::min(std::fabs(r), kMaxLeader) * u;
        SBemStyle style =
            S.WithOffsetAndFlags(0.0, m_layout.Switch(TLS_MARK_ARC_CENTER) ? BEM_CENTER_MARK : 0u);
        style.markSize = 0.5;
        Add(new CBemRadius(style, P, Q, C));
    }

    // The name hangs below the lower left corner of the drawing.
    void AddCaption()
    {
        if (B.IsEmpty())
            return;
        auto* caption = new CBemText;
        caption->style = S.WithOffsetAndFlags(0.0, 0);
        caption->style.textHeight = 1.666 * H;
        caption->style.textAlign = BEM_TA_TOP | BEM_TA_LEFT;
        caption->style.color = kCaptionColor;
        caption->position = CVertex(B.xmin, B.ymin, 0.0);
        caption->direction = 0.0;
        caption->alignWord = 0;
        caption->texts[0] = m_t.name;
        caption->RebuildGeometry();
        Add(caption);
    }

    void AddMainSizes()
    {
        const double w = m_q.GetRadius(CF_PRODUCT);
        Add(new CBemHorz(S.WithOffsetAndFlags(3.5, 0), CVertex(-w, 0.0, 0.0), CVertex(w, 0.0, 0.0),
                         CVertex(0.0, yT, 0.0)));
        AddVertical(CVertex(B.xmax, 0.0, 0.0), CVertex(0.0, yT, 0.0), CVertex(B.xmax, yT, 0.0), -0.5,
                    BEM_NO_WITNESS1);
        if (!symmetric) {
            const double h = m_q.GetDimension((groove ? CF_GROOVE : CF_PRODUCT) | CF_LOWER);
            AddVertical(CVertex(0.0, -h, 0.0), CVertex(B.xmax, 0.0, 0.0), CVertex(B.xmax, -h, 0.0), -0.5,
                        BEM_NO_WITNESS2);
        } else if ((m_q.data.type & CS_SHAPE_MASK) == CS_SQUARE) {
            // Across the flats of the square standing on its corner: its side 2a.
            const double a = m_q.data.halfSide;
            const double c = std::cos(std::numbers::pi / 4);
            const CVertex p2(-a * c, -a * c, 0.0);
            Add(new CBemParallel(S.WithOffsetAndFlags(1.1, 0), CVertex(a * c, a * c, 0.0), p2, p2,
                                 std::numbers::pi / 4));
        }
    }

    // The right flank's corner arc: the one before the right flash land of
    // the right-side contour.
    const CCircle* RightFlankArc() const
    {
        if (!U2)
            return nullptr;
        for (int i = U2->GetSize() - 2; i >= 0; --i)
            if (const CCircle* arc = ArcAt(*U2, i))
                return arc;
        return nullptr;
    }

    void AddGrooveSizes()
    {
        const auto* c1 = dynamic_cast<const CCircle*>(U->GetNthOfType(GT_CIRCLE, 0));
        const CCircle* c2 = RightFlankArc();
        const CVertex cornerA = c1 ? CornerOf(*c1) : CVertex();
        const CVertex cornerB = c2 ? CornerOf(*c2) : CVertex(-cornerA.x, cornerA.y, cornerA.z);

        if (c1 && std::fabs(c1->radius) < kMaxArcRadius) {
            AddRadius(c1->PointAt(0.75), c1->center, c1->radius);
            // How far the flank centre lies from the axis.
            const CVertex& C1 = c1->center;
            Add(new CBemHorz(S.WithOffsetAndFlags(2.0, BEM_NO_WITNESS2), CVertex(C1.x, C1.y + H, 0.0),
                             CVertex(0.0, e5 + yT, 0.0), CVertex(0.0, yT, 0.0)));
        }
        // The right flank mirrors the left one: its arc point is the mirror of 0.75.
        if (c2 && std::fabs(c2->radius) < kMaxArcRadius)
            AddRadius(c2->PointAt(0.25), c2->center, c2->radius);

        Add(new CBemHorz(S.WithOffsetAndFlags(5.0, BEM_SHORT_WITNESS | BEM_PARENTHESES), cornerA, cornerB,
                         CVertex(0.0, yT, 0.0)));

        const CVertex G = U->PointAt(0.5);
        AddVertical(CVertex(-G.x, -G.y, 0.0), CVertex(-G.x, G.y, G.z), CVertex(-G.x, -G.y, 0.0), 0.0,
                    BEM_NO_WITNESS1 | BEM_NO_WITNESS2);
    }

    // Mode 0 and lower-contour arcs: the first unused image in the order 1,
    // 0, 3, 2 (allowed asks which images may be used), else the least used.
    int UnusedOrLeastUsedQuadrant(int i, int half, bool onlyAllowed) const
    {
        for (int q : {1, 0, 3, 2}) {
            const bool allowed = !onlyAllowed || symmetric || (q != 1 && q != 2);
            if (allowed && count[static_cast<size_t>(q)] == 0)
                return q;
        }
        int q = i == half - 1 ? 0 : 1;
        const auto c = [&](int k) { return count[static_cast<size_t>(k)]; };
        if (c(q) > c(0))
            q = 0;
        if (c(q) > c(1))
            q = 1;
        if (c(2) < c(q))
            q = 2;
        if (c(3) < c(q))
            q = 3;
        return q;
    }

    int NextConvexQuadrant() { return (convexCount++ % 2) + 1; }

    void AddUpperArcs()
    {
        bool lastCentreDimensioned = false;
        int specialCount = 0;
        int firstMode = 0;
        for (int i = s; i < hU; ++i) {
            const CCircle* arc = ArcAt(*U, i);
            if (!arc)
                continue;
            const double r = arc->radius;
            if (std::fabs(r) < 0.01 || std::fabs(r) > kMaxArcRadius)
                continue;
            const CVertex C(SnapToAxis(arc->center.x), SnapToAxis(arc->center.y), SnapToAxis(arc->center.z));
            const CVertex M = arc->PointAt(0.5);

            int mode = 0;
            const bool special = symmetric && !lastCentreDimensioned && specialCount < 2 && r <= 0.0 &&
                                 std::fabs(C.x) > 0.2 && C.x <= B.xmax && std::fabs(C.y) > 0.2 &&
                                 C.y <= std::fabs(B.ymin);
            if (special) {
                if (specialCount == 0)
                    firstMode = CVertex::AngleTo(M - C, CVektor(0.0, 1.0, 0.0)) < std::numbers::pi / 4 ? 1 : 2;
                mode = specialCount == 0 ? firstMode : 3 - firstMode;
                ++specialCount;
            }

            int q = 0;
            if (r > 0.0)
                q = NextConvexQuadrant();
            else if (mode == 1 || mode == 2)
                q = QuadrantBringing(C, mode == 1);
            else
                q = UnusedOrLeastUsedQuadrant(i, hU, true);

            const CVertex Cq = Mirrored(C, q);
            const CVertex Mq = Mirrored(M, q);

            lastCentreDimensioned = false;
            if (mode == 1 && std::fabs(Cq.x) <= B.xmax && std::fabs(B.ymin) <= Cq.y && Cq.y <= yT + 6.0 * H) {
                ++count[static_cast<size_t>(q)];
                SBemStyle plain;
                plain.textOffset = 1.5;
                Add(new CBemHorz(plain, CVertex(0.0, e5 + yT, 0.0), CVertex(Cq.x, Cq.y + e5, 0.0),
                                 CVertex(Cq.x, yT, 0.0)));
                lastCentreDimensioned = true;
            }
            AddRadius(Mq, Cq, r);
        }
    }

    void AddLowerArcs()
    {
        for (int i = s; i < hL; ++i) {
            const CCircle* arc = ArcAt(*L, i);
            if (!arc)
                continue;
            const double r = arc->radius;
            if (!(std::fabs(r) > 0.01 && std::fabs(r) < kMaxArcRadius))
                continue;
            CVertex C = arc->center;
            CVertex M = arc->PointAt(0.5);
            const int q = r > 0.0 ? NextConvexQuadrant() : UnusedOrLeastUsedQuadrant(i, hL, false);
            if (q <= 1) {
                ++count[1];
            } else {
                C = Mirrored(C, 3);
                M = Mirrored(M, 3);
                ++count[2];
            }
            AddRadius(M, C, r);
        }
    }

    // Heights of the horizontal elements of a contour half, measured from the axis.
    void AddFlatHeights(const CComposite& contour, int half, std::uint32_t flags)
    {
        for (int i = s + 1; i < half - 1; ++i) {
            const CGeo* element = contour.GetAt(i);
            if (!IsElement(element) || std::fabs(element->DerivativeAt(0.5).y) >= 1e-6)
                continue;
            const CVertex M = element->PointAt(0.5);
            AddVertical(CVertex(-M.x, M.y, M.z), CVertex(B.xmax, 0.0, 0.0), CVertex(B.xmax, 0.0, 0.0), -2.0, flags);
        }
    }

    // Numbered flags on the elements 1 .. last - 1, pointing against the
    // element's direction of travel.
    void AddFlags(const CComposite& contour, int last, std::uint32_t flags)
    {
        for (int i = 1; i < last && i < contour.GetSize(); ++i) {
            const CGeo* element = contour.GetAt(i);
            if (!IsElement(element))
                continue;
            auto* flag = new CBemFlag;
            flag->style = S.WithOffsetAndFlags(-0.15, flags);
            flag->style.color = kBemDimensionColor;
            flag->style.markSize = 1.2 * A;
            flag->p1 = element->GetStartPoint();
            flag->p2 = flag->p1 - element->GetStartTangent();
            flag->texts[0] = fmt::sprintf("%d", i);
            flag->RebuildGeometry();
            Add(flag);
        }
    }

    CQuerschnitt& m_q;
    const TemplateLayout& m_layout;

    double A = 0.0;
    CComposite* U = nullptr;
    CComposite* L = nullptr;
    CComposite* U2 = nullptr;
    bool groove = false;
    bool symmetric = true;
    BoundingBox2D B;
    int nU = 0, hU = 0, nL = 0, hL = 0, s = 0;
    double yT = 0.0;
    double e5 = 0.0;
    std::array<int, 4> count{};
    int convexCount = 0;
};

} // namespace

void CSchablone::AddRollPositionDimensions(const TemplateLayout& layout)
{
    annotations.clear();
    if (!geometry || !position || !position->GetSection())
        return;
    if (kind != TEMPLATE_PRODUCT_CROSSSECTION && kind != TEMPLATE_GROOVE)
        return;
    CRollPositionDimensioning(*this, *position->GetSection(), layout).Run();
}
