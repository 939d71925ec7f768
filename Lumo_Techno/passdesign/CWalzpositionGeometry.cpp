// Where a roll position sits in space and the pieces of geometry made from
// its contours: roll points, transition planes toward the neighbours,
// completed contours, the product surface to the next position, the section
// planes and their proxies.

#include "Lumo_Techno/passdesign/CWalzposition.h"

#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Techno/passdesign/SToolDimensions.h"
#include "geometry/core/CGeoProxy.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/Line3D.h"
#include "geometry/core/SmallNumerics.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CPlaneSurf.h"
#include "geometry/surfaces/SurfaceBuilders.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// This is 0.01 degrees in radians, about 0.000175. A profile that turns by no more than this at a
// position counts as straight there, so it gets no fillet.
constexpr double kStraightAngle = 0.01 * std::numbers::pi / 180.0;
constexpr double kOpenRun = 1000.0; // a profile runs on straight this far past the ends
// One length serves three purposes: a rounding must move its tangent points farther than this to
// count, points are shifted by it to keep planes apart, and planes nearer than this count as
// touching.
constexpr double kMinGap = 0.1;
constexpr uint32_t kSectionPlaneColor = 0x980000ffu;
constexpr int kProductSectionIdent = 27;
constexpr int kGrooveSectionIdent = 28;

// These are the mirror planes for completing contours: x = 0 adds the other half of the width, y =
// 0 turns upper coordinates into lower ones, and z = 0 completes sections cut in roll coordinates,
// where the width runs along z.
const CPlane kPlaneX0{CVertex(0.0, 0.0, 0.0), CVektor(1.0, 0.0, 0.0)};
const CPlane kPlaneY0{CVertex(0.0, 0.0, 0.0), CVektor(0.0, 1.0, 0.0)};
const CPlane kPlaneZ0{CVertex(0.0, 0.0, 0.0), CVektor(0.0, 0.0, 1.0)};
// In contour coordinates x is the width and z runs along the product, while in roll coordinates x
// runs along the product. The same vector is therefore the width direction for the transition
// planes and the travel direction for the roll frames.
const CVektor kAlongAxis{1.0, 0.0, 0.0};

bool IsGroove(int flags)
{
    // Groove is the default: flags without the product bit count as groove even if the groove bit
    // is missing. With both bits set the product wins.
    return !(flags & CF_PRODUCT);
}

int KindOf(int flags)
{
    return IsGroove(flags) ? CF_GROOVE : CF_PRODUCT;
}

int HalfOf(int flags)
{
    // Upper wins when both half bits are set, and flags with neither give the lower half. Methods
    // that can return a whole contour must therefore test for missing half bits before calling
    // this.
    return (flags & CF_UPPER) ? CF_UPPER : CF_LOWER;
}

// The point at distance s from a toward b.
CVertex Toward(const CVertex& a, const CVertex& b, double s)
{
    return a + s * Normalized(b - a);
}

// One position's values on the two profiles of a kind and half.
struct SProfileValues {
    double height = 0.0;    // half-height
    double widthLeft = 0.0; // half-width toward the previous position
    // Half-width toward the next position. It may differ from widthLeft, in which case the width
    // profile has a step at this position.
    double widthRight = 0.0;
    double z = 0.0;
    // Length next to this position that a neighbour's rounding must leave free; the neighbour
    // subtracts it from the leg between the two.
    double heightSetback = 0.0;
    double widthSetback = 0.0;
};

bool RefreshKind(CWalzposition& position, int kind)
{
    return kind == CF_PRODUCT ? position.RefreshProductContour() : position.RefreshGrooveContour();
}

SProfileValues ReadProfile(CWalzposition& position, int kind, int half)
{
    SProfileValues v;
    // The refresh has to come before the dimensions are read, because they are taken from the
    // section's contours. This is why a mere read needs a non-const position, for neighbours too.
    RefreshKind(position, kind);
    CQuerschnitt* section = position.GetSection();
    // Without a section the height and widths stay zero, but the place and setbacks are still
    // filled in from the parameter block.
    if (section) {
        v.height = section->GetDimension(kind | half | CF_LEFT);
        v.widthLeft = section->GetRadius(kind | half | CF_LEFT);
        v.widthRight = section->GetRadius(kind | half | CF_RIGHT);
    }
    v.z = kind == CF_GROOVE ? position.params.groovePosition : position.params.productPosition;
    v.heightSetback = position.params.heightSetback;
    v.widthSetback = position.params.widthSetback;
    return v;
}

double AngleBetween(const CVertex& a, const CVertex& b)
{
    return CVertex::AngleTo(a, b);
}

std::unique_ptr<CCseg> CopyOf(const CCseg* curve)
{
    return curve ? std::unique_ptr<CCseg>(static_cast<CCseg*>(curve->Clone())) : nullptr;
}

CPlane PlaneThroughAxisLine(const CVertex& heightPoint, const CVertex& widthPoint)
{
    // The plane holds both points and runs parallel to x, so it can tilt only in y and z. For a
    // height point (0, 10, 100) and a width point (20, 0, 105) the normal is (0, 5, 10) before
    // normalizing. The points must differ in y or z, otherwise the normal has no length.
    return CPlane(heightPoint, Normalized(Cross(widthPoint - heightPoint, kAlongAxis)));
}

} // namespace

// ---- roll points -------------------------------------------------------------------------

CVertex CWalzposition::GetRollPoint(int flags) const
{
    if (flags & CF_PRODUCT)
        return CVertex(params.productPosition, 0.0, 0.0);
    if (flags & 0x100)
        return CVertex(params.groovePosition, 0.0, 0.0);
    // The windup angle is measured from the top of the roll. With an outer diameter of 300, angle
    // 0 gives (0, 150, 0) and a quarter turn gives (150, 0, 0). A position without a plan uses the
    // built-in dimensions.
    const double r = m_plan ? 0.5 * m_plan->GetToolDimensionData()->diameterOuter
                            : 0.5 * SToolDimensions::BuiltIn().diameterOuter;
    return CVertex(r * std::sin(params.windupAngle), r * std::cos(params.windupAngle), 0.0);
}

Line3D CWalzposition::GetRollFrame(int flags) const
{
    CVektor direction = kAlongAxis;
    // The groove bit must be set explicitly here. Its absence together with a missing product bit
    // still gives the point on the roll circle, but leaves the direction along x. The second
    // placement lies flat on the axis and is not turned.
    if ((flags & CF_GROOVE) && !(flags & 0x100))
        direction = direction.RotateVectorAboutAxis(CVektor(0.0, 0.0, -1.0), params.windupAngle);
    return Line3D(GetRollPoint(flags), direction);
}

CPlane CWalzposition::GetRollPlane(int flags) const
{
    const Line3D frame = GetRollFrame(flags);
    return CPlane(frame.point, frame.dir);
}

// ---- transition planes ---------------------------------------------------------------------

bool CWalzposition::ComputeNeighbourPlacement(int flags, CPlane& plane)
{
    // The result plane is written only on success, so a caller must not use it after false. If
    // both side bits are set, the plane toward the previous position is returned.
    if (!(flags & (CF_LEFT | CF_RIGHT)) || !m_section)
        return false;
    const int kind = KindOf(flags);
    const int half = HalfOf(flags);
    const int index = GetPositionIndex();
    CWalzposition* previous = m_product && index > 0 ? m_product->GetAt(index - 1) : nullptr;
    CWalzposition* next = m_product && index >= 0 ? m_product->GetAt(index + 1) : nullptr;

    const SProfileValues own = ReadProfile(*this, kind, half);
    // A missing neighbour is replaced by a copy of this position's own profile 1000 further out
    // with no setbacks. The leg to it is straight, so the open side adds no turn of its own.
    SProfileValues before{own.height, own.widthLeft, own.widthLeft, own.z - kOpenRun, 0.0, 0.0};
    if (previous)
        before = ReadProfile(*previous, kind, half);
    SProfileValues after{own.height, own.widthRight, own.widthRight, own.z + kOpenRun, 0.0, 0.0};
    if (next)
        after = ReadProfile(*next, kind, half);

    // Half-height profile, rounded at this position by filletTop.
    const CVertex A(0.0, before.height, before.z);
    const CVertex B(0.0, own.height, own.z);
    const CVertex C(0.0, after.height, after.z);
    CVertex B1 = B, B2 = B;
    bool heightRounded = false;
    if (AngleBetween(B - A, C - B) > kStraightAngle) {
        const double t = HalfTurnTangent(A, B, C);
        const double roomA = (A - B).Length() - before.heightSetback;
        const double roomC = (C - B).Length() - after.heightSetback;
        // A leg used up by the neighbour's setback leaves no room for a transition. This rejects
        // both sides, whichever one was asked for.
        if (roomA <= 0.0 || roomC <= 0.0)
            return false;
        // A fillet of radius r touches its legs at r * t from the corner, so the radius is cut
        // down until that length fits the shorter room. With t = 0.5, filletTop = 10 and rooms 20
        // and 3, the radius becomes 6 and s is 3 instead of 5.
        const double s = t > 0.0 ? t * std::min(params.filletTop, std::min(roomA, roomC) / t) : 0.0;
        if (s > kMinGap) {
            B1 = Toward(B, A, s);
            B2 = Toward(B, C, s);
            heightRounded = true;
        }
    }

    // Half-width profile, rounded by filletBottom.
    const CVertex A2(before.widthLeft, 0.0, before.z);
    CVertex T(own.widthLeft, 0.0, own.z);
    CVertex U(own.widthRight, 0.0, own.z);
    const CVertex C2(after.widthLeft, 0.0, after.z);
    bool widthChanged = false;
    if (AngleBetween(T - A2, C2 - U) <= kStraightAngle) {
        const double step = std::abs(own.widthLeft - own.widthRight);
        // The legs are parallel but the two widths differ, so the step is spread over a length
        // equal to its size. A step of 4 puts T 2 before the position and U 2 after it.
        if (step > kMinGap) {
            T.z -= 0.5 * step;
            U.z += 0.5 * step;
            widthChanged = true;
        }
    } else {
        // With a width step the two legs do not meet at the position itself, so the corner to
        // round is where their extensions cross, which may lie before or after own.z.
        const CVertex I = ClosestPointOfTwoLines(Line3D(T, T - A2), Line3D(U, C2 - U), 0);
        // Pa and Pc are the outermost places the transition may reach on each leg: the neighbour's
        // setback plus the minimum gap.
        const CVertex Pa = Toward(A2, T, before.widthSetback + kMinGap);
        const CVertex Pc = Toward(C2, U, after.widthSetback + kMinGap);
        // The rooms on both sides of the corner. One becomes zero when the corner lies beyond the
        // limit on that side, and then no fillet can be placed.
        const double a = I.z > Pa.z ? (Pa - I).Length() : 0.0;
        const double c = Pc.z > I.z ? (I - Pc).Length() : 0.0;
        const double m = std::min(a, c);
        if (m > 0.0) {
            const double t2 = HalfTurnTangent(A2, I, C2);
            // Same limit as for the height. With t2 = 0.2, filletBottom = 50 and m = 6, the radius
            // drops to 30 and the tangent length to 6.
            const double s2 = t2 > 0.0 ? t2 * std::min(params.filletBottom, m / t2) : 0.0;
            if (s2 > kMinGap) {
                widthChanged = true;
                const CVertex Ta = Toward(I, A2, s2);
                const CVertex Tc = Toward(I, C2, s2);
                if (Ta.z < T.z)
                    T = Ta;
                if (Tc.z > T.z)
                    U = Tc;
            }
        } else {
            widthChanged = true;
            // The corner lies outside the permitted stretch. Room left on the previous side means
            // it is too far toward the next position, so U goes to the limit there; otherwise T
            // goes to the limit on the previous side.
            if (a > 0.0)
                U = Pc;
            else
                T = Pa;
        }
    }

    if (!heightRounded && !widthChanged) {
        // A product whose profiles are both unbroken needs no transition. A groove may still need
        // one, because its flash radii or draft angles can differ between the sides while height
        // and width run on.
        if (kind == CF_PRODUCT)
            return false;
        const SCSData& data = m_section->data;
        const double f = std::abs(data.flashRadiusLeft - data.flashRadiusRight);
        if (f == 0.0 && std::abs(data.draftAngleLeft - data.draftAngleRight) == 0.0)
            return false;
        // The length on each side follows the largest difference. Flash radii 3 and 5 with equal
        // widths give h = 1, so T moves 1 back and U 1 forward; a difference in draft angle alone
        // gives 0.1. The limits below keep both points the minimum gap away from the neighbours.
        const double h = std::max({kMinGap, 0.5 * f, std::abs(T.x - U.x)});
        T.z = std::max(T.z - h, before.z + kMinGap);
        U.z = std::min(U.z + h, after.z - kMinGap);
    } else if (heightRounded && !widthChanged) {
        // The height is rounded but the width runs through, so the width points are moved a little
        // apart. Otherwise the left and right planes would meet on the width profile.
        T = Toward(T, A2, kMinGap);
        U = Toward(U, C2, kMinGap);
    }
    if (!heightRounded) {
        // The counterpart for an unrounded height: the height points go 0.1 to each side of the
        // position, so the left and right planes do not share a point there.
        B1 = Toward(B, A, kMinGap);
        B2 = Toward(B, C, kMinGap);
    }
    plane = (flags & CF_LEFT) ? PlaneThroughAxisLine(B1, T) : PlaneThroughAxisLine(B2, U);
    return true;
}

bool CWalzposition::HasTransitionPlane(int flags)
{
    CPlane plane;
    return ComputeNeighbourPlacement((flags & ~CF_RIGHT) | CF_LEFT, plane) ||
           ComputeNeighbourPlacement((flags & ~CF_LEFT) | CF_RIGHT, plane);
}

bool CWalzposition::HasDistinctTransitionPlanes(int flags)
{
    CPlane left, right;
    // A missing plane on either side counts as distinct, since there is nothing for the other one
    // to coincide with.
    if (!ComputeNeighbourPlacement((flags & 0xf) | CF_LEFT, left) ||
        !ComputeNeighbourPlacement((flags & 0xf) | CF_RIGHT, right))
        return true;
    const bool parallel = Cross(left.normal, right.normal).Length() < 1e-6;
    // The distance is taken along the left plane's normal, which is meaningful as a spacing only
    // if the planes are parallel. Parallel planes 0.05 apart are treated as one, those 0.2 apart
    // as two.
    const double distance = std::abs(Dot(right.point - left.point, left.normal));
    return !(parallel && distance < kMinGap);
}

// ---- contour copies ------------------------------------------------------------------------

std::unique_ptr<CComposite> CWalzposition::CopyContourPart(int flags)
{
    if (!m_section)
        return nullptr;
    // Without a half bit, each half is made by a call with its bit added and the two are joined.
    // Failure of either half gives null, not a partial contour.
    if (!(flags & (CF_LOWER | CF_UPPER))) {
        std::unique_ptr<CComposite> upper = CopyContourPart(flags | CF_UPPER);
        std::unique_ptr<CComposite> lower = CopyContourPart(flags | CF_LOWER);
        if (!upper || !lower)
            return nullptr;
        return std::make_unique<CComposite>(*upper, *lower);
    }
    RefreshKind(*this, KindOf(flags));
    const int half = HalfOf(flags);
    int pieceFlags = KindOf(flags) | half | (flags & (CF_RIGHT | CF_NO_GROOVE_LAND));
    const CComposite* piece = m_section->GetPiece(CQuerschnitt::PieceIndex(pieceFlags));
    if (!piece)
        return nullptr;
    auto result = std::make_unique<CComposite>(*piece);
    // The stored quarter covers one side of x = 0. Its mirror image is reversed so that it runs
    // toward the symmetry line, and the clones of the original members then carry on outward from
    // there.
    result->Mirror(kPlaneX0);
    result->Reverse();
    for (int i = 0; i < piece->GetSize(); ++i)
        if (const CGeo* member = piece->GetAt(i))
            result->Add(member->Clone());
    // Both halves are stored in upper coordinates, so the lower one is turned over only here, in
    // the copy. The stored piece stays as it is.
    if (half == CF_LOWER)
        result->Mirror(kPlaneY0);
    return result;
}

std::unique_ptr<CCseg> CWalzposition::GetContourCseg(int flags)
{
    if (!m_section)
        return nullptr;
    if (!(flags & (CF_LOWER | CF_UPPER))) {
        std::unique_ptr<CCseg> upper = GetContourCseg(flags | CF_UPPER);
        std::unique_ptr<CCseg> lower = GetContourCseg(flags | CF_LOWER);
        if (!upper || !lower)
            return nullptr;
        return std::unique_ptr<CCseg>(CCseg::FromJoin(upper.get(), lower.get(), 0, 1e-6));
    }
    RefreshKind(*this, KindOf(flags));
    // The mask passes on the two side bits and the bit for leaving out the groove land; other
    // bits, such as the second placement, do not select a contour.
    const CCseg* quarter = m_section->GetContourCurve(KindOf(flags) | HalfOf(flags) | (flags & 0x10c0));
    if (!quarter)
        return nullptr;
    std::unique_ptr<CCseg> mirrored = CopyOf(quarter);
    mirrored->Mirror(kPlaneX0);
    mirrored->Reverse();
    std::unique_ptr<CCseg> half(CCseg::FromJoin(mirrored.get(), quarter, 0, 1e-6));
    if (half && (flags & CF_LOWER) && !(flags & CF_UPPER))
        half->Mirror(kPlaneY0);
    return half;
}

// ---- product surface pieces ---------------------------------------------------------------

std::unique_ptr<CBezSurf> CWalzposition::BuildProductSurface(int flags, double zEnd)
{
    if (!m_section || !m_product)
        return nullptr;
    const int keep = flags & (0xf | CF_NO_GROOVE_LAND);
    const int right = keep | CF_RIGHT;
    const int left = keep | CF_LEFT;
    const int kind = KindOf(flags);
    const int half = HalfOf(flags);
    const int index = GetPositionIndex();
    CWalzposition* next = m_product->GetAt(index + 1);
    const bool nextIsLast = next && index + 2 == m_product->GetCount();

    // This also refreshes the contours, so it must run before the contour curve is fetched from
    // the section.
    const SProfileValues own = ReadProfile(*this, kind, half);
    const CCseg* source1 = m_section->GetContourCurve(right);
    // A copy is needed because the curve is shifted to the position's z next; the section's own
    // contour has to stay at z = 0.
    std::unique_ptr<CCseg> curve1 = CopyOf(source1);
    if (!curve1)
        return nullptr;
    curve1->Translate(CVektor(0.0, 0.0, own.z));
    std::unique_ptr<CCseg> curve2;
    SProfileValues far = own;
    if (next && next->GetSection()) {
        far = ReadProfile(*next, kind, half);
        curve2 = CopyOf(next->GetSection()->GetContourCurve(left));
        if (curve2)
            curve2->Translate(CVektor(0.0, 0.0, far.z));
    } else {
        // With no next section the piece runs straight on to zEnd with the same contour. The far
        // width is set to the near one so that the width line used below stays parallel to the
        // axis.
        curve2 = CopyOf(source1);
        curve2->Translate(CVektor(0.0, 0.0, zEnd));
        far.z = zEnd;
        far.widthLeft = own.widthRight;
    }
    if (!curve2)
        return nullptr;
    std::unique_ptr<CSurface> ruled(
        MakeRuledSurf(curve1.get(), curve2.get(), fmt::format("Product Surface no {}", GetProductIndex())));
    if (!ruled || !ruled->IsBezSurf())
        return nullptr;
    std::unique_ptr<CBezSurf> surface(static_cast<CBezSurf*>(ruled.release()));

    CPlane plane1, plane2;
    // plane1 is this position's transition toward the next one and trims the near end. The first
    // position has none, and for a groove neither has position 1, where the groove starts.
    bool has1 = !(index == 0 || (index == 1 && kind == CF_GROOVE));
    if (has1)
        has1 = ComputeNeighbourPlacement(right, plane1);
    // plane2 is the next position's transition toward this one and trims the far end. A product
    // piece reaching the last position keeps its plain end; a groove piece there is trimmed only
    // if zEnd is not zero.
    bool has2 = (next && !nextIsLast) || (nextIsLast && kind == CF_GROOVE && zEnd != 0.0);
    if (has2)
        has2 = HasDistinctTransitionPlanes(flags) && next->ComputeNeighbourPlacement(left, plane2);

    if (has1 || has2) {
        // Planes that would meet the profiles closer than the gap are tilted
        // apart, so the piece keeps a length on both profiles.
        const Line3D widthLine(CVertex(own.widthRight, 0.0, own.z), CVertex(far.widthLeft, 0.0, far.z) -
                                                                        CVertex(own.widthRight, 0.0, own.z));
        const Line3D heightLine(CVertex(0.0, own.height, own.z),
                                CVertex(0.0, far.height, far.z) - CVertex(0.0, own.height, own.z));
        CVertex w1, w2, h1, h2;
        if (has1) {
            w1 = IntersectLinePlane(widthLine, plane1);
            h1 = IntersectLinePlane(heightLine, plane1);
        }
        if (has2) {
            w2 = IntersectLinePlane(widthLine, plane2);
            h2 = IntersectLinePlane(heightLine, plane2);
        }
        if (has1 && has2) {
            if ((w1 - w2).Length() < kMinGap) {
                // The height points act as hinges while the width points move 0.1 each way. With
                // w1 at z = 50.02 and w2 at 50.05, the new points lie at 49.92 and 50.15.
                plane1 = PlaneThroughAxisLine(h1, w1 - CVektor(0.0, 0.0, kMinGap));
                plane2 = PlaneThroughAxisLine(h2, w2 + CVektor(0.0, 0.0, kMinGap));
            }
            if ((h1 - h2).Length() < kMinGap) {
                plane1 = PlaneThroughAxisLine(h1 - CVektor(0.0, 0.0, kMinGap), w1);
                plane2 = PlaneThroughAxisLine(h2 + CVektor(0.0, 0.0, kMinGap), w2);
            }
        }
    }
    if (has1)
        surface->ProjectBorderToPlane(plane1, 5);
    if (has2)
        surface->ProjectBorderToPlane(plane2, 2);
    surface->MatchPatchBoundaries();
    return surface;
}

// ---- section planes ------------------------------------------------------------------------

namespace {

void MarkSectionPlane(CPlaneSurf& plane, int ident)
{
    plane.SetColor(kSectionPlaneColor);
    plane.SetIdent(ident);
    plane.SetSelected(true);
}

// The section of a quarter body by the plane, chain nearest to p, completed
// by its mirror at z = 0 (the other side of the symmetry plane).
std::unique_ptr<CCseg> MirroredSection(CSurface* body, const CPlane& plane, const CVertex& p)
{
    if (!body || !body->IsBezSurf())
        return nullptr;
    std::unique_ptr<CCseg> chain(static_cast<CBezSurf*>(body)->PlaneSectionCseg(plane, p));
    if (!chain)
        return nullptr;
    chain->AppendMirrored(kPlaneZ0);
    return chain;
}

} // namespace

std::unique_ptr<CGroupArray> CWalzposition::BuildProductSectionPlane()
{
    if (!m_product || !m_section)
        return nullptr;
    const CVertex p = GetRollPoint(CF_PRODUCT);
    const CPlane cut(p, kAlongAxis);
    const int index = GetPositionIndex();
    const bool inner = index > 0 && index + 1 < m_product->GetCount();
    std::unique_ptr<CCseg> outline;
    // The body can be cut only between the ends. At the first and last positions it stops, so the
    // section is taken from the contour instead.
    if (inner) {
        std::unique_ptr<CCseg> upper = MirroredSection(m_product->GetOrBuildBody(9), cut, CVertex());
        if (!upper)
            return nullptr;
        // A symmetric product needs only its upper body. Either way the lower outline is still in
        // upper coordinates and is turned over at y = 0 before the join.
        std::unique_ptr<CCseg> lower = m_product->IsSymmetric()
                                           ? CopyOf(upper.get())
                                           : MirroredSection(m_product->GetOrBuildBody(5), cut, CVertex());
        if (!lower)
            return nullptr;
        lower->Mirror(kPlaneY0);
        outline.reset(CCseg::FromJoin(upper.get(), lower.get(), 0, 1e-6));
    } else {
        outline = GetContourCseg(CF_PRODUCT);
        if (!outline)
            return nullptr;
        // The contour has its width along x, but the section plane stands across x. The quarter
        // turn about the vertical brings the width into z; the last position is then also moved to
        // its place along the product.
        outline->Rotate(CVektor(0.0, -1.0, 0.0), 0.5 * std::numbers::pi);
        if (index + 1 == m_product->GetCount() && index > 0)
            outline->Translate(CVektor(params.productPosition, 0.0, 0.0));
    }
    if (!outline)
        return nullptr;
    const double d = m_section->GetDimension(CF_PRODUCT | CF_UPPER);
    auto marker = new CEdge(CVertex(params.productPosition, d, 0.0), CVertex(params.productPosition, d + 10.0, 0.0));
    auto plane = new CPlaneSurf(p, CVektor(0.0, 0.0, 1.0), Cross(CVektor(0.0, 0.0, 1.0), kAlongAxis), "Crosssection");
    plane->AddBoundaryCurve(outline.get(), false);
    plane->BuildTrimFromBoundary();
    MarkSectionPlane(*plane, kProductSectionIdent);
    auto group = std::make_unique<CGroupArray>();
    // Plane and marker are plain pointers until they are added to the group, so an early return
    // placed between their creation and this point would leak them.
    group->Add(plane);
    group->Add(marker);
    return group;
}

std::unique_ptr<CPlaneSurf> CWalzposition::BuildGrooveSectionPlane(int flags)
{
    // The plan's first product has no groove section, so a product index of 0, or one that was not
    // found, gives null.
    if (!m_product || !m_section || m_product->GetIndexInPlan() < 1)
        return nullptr;
    const SToolDimensions& tools = m_plan ? *m_plan->GetToolDimensionData() : SToolDimensions::BuiltIn();
    const double D = tools.diameterOuter;
    const int stage = std::clamp(m_product->GetStageIndex(), 0, SToolDimensions::kToolCount - 1);
    const double e = m_plan && m_plan->toolDimensions ? 0.5 * tools.toolWidth[static_cast<size_t>(stage)] : 0.0;
    RefreshGrooveContour();
    const double h = m_section->GetDimension(CF_GROOVE | HalfOf(flags));
    // Radius at which the section ends inside the roll. It is the inner radius unless the groove
    // is deep: with diameters 300 and 160, h = 20 gives 80, but h = 70 gives 70, which leaves 10
    // between groove height and inner edge.
    const double g = std::min(0.5 * tools.diameterInner, 0.5 * D - h - 10.0);
    const int index = GetPositionIndex();
    // Grooves start at position 1, so that is the first end here, not position 0. Ends are drawn
    // from the contour in contour coordinates, inner positions are cut from the groove body in
    // roll coordinates.
    const bool atEnd = index == 1 || index + 1 == m_product->GetCount();

    std::unique_ptr<CCseg> outline;
    std::unique_ptr<CPlaneSurf> plane;
    if (atEnd) {
        const int side = index == 1 ? CF_LEFT : CF_RIGHT;
        outline = CopyOf(m_section->GetContourCurve(CF_GROOVE | HalfOf(flags) | side));
        if (!outline)
            return nullptr;
        // Two points lead from the contour's outer end to the tool's edge and back to the symmetry
        // line, so that mirroring at x = 0 closes the outline. Without a plan's own tool
        // dimensions e is zero and both points coincide.
        outline->AppendPoint(CVertex(e, 0.5 * D - g, 0.0));
        outline->AppendPoint(CVertex(0.0, 0.5 * D - g, 0.0));
        outline->AppendMirrored(kPlaneX0);
        plane = std::make_unique<CPlaneSurf>(CVertex(), CVektor(1.0, 0.0, 0.0), CVektor(0.0, 1.0, 0.0),
                                             "Crosssection");
    } else {
        CSurface* body = m_product->GetOrBuildBody(flags & ~CF_PRODUCT);
        if (!body || !body->IsBezSurf())
            return nullptr;
        const Line3D frame = GetRollFrame(flags);
        const CPlane cut(frame.point, frame.dir);
        auto* bez = static_cast<CBezSurf*>(body);
        const CVertex uv = bez->NearestPatchParam(frame.point);
        outline.reset(bez->PlaneSectionCseg(cut, uv));
        if (!outline)
            return nullptr;
        outline->Reverse();
        const CVertex E = outline->GetEndPoint();
        // The edge continues toward the roll axis through the origin. With the end at (0, 120,
        // -30), g = 80 and e = 100, the added points are (0, 80, -100) and (0, 80, 0), and the
        // mirror at z = 0 closes the outline.
        const CVektor u = Normalized(CVertex(E.x, E.y, 0.0));
        outline->AppendPoint(CVertex(g * u.x, g * u.y, -e));
        outline->AppendPoint(CVertex(g * u.x, g * u.y, 0.0));
        outline->AppendMirrored(kPlaneZ0);
        plane = std::make_unique<CPlaneSurf>(frame.point, CVektor(0.0, 0.0, 1.0),
                                             Cross(CVektor(0.0, 0.0, 1.0), frame.dir), "Crosssection");
    }
    plane->AddBoundaryCurve(outline.get(), false);
    plane->BuildTrimFromBoundary();
    MarkSectionPlane(*plane, kGrooveSectionIdent);
    return plane;
}

// ---- surface proxies -----------------------------------------------------------------------

bool CWalzposition::BuildSurfaceProxy(int flags)
{
    CGeoProxy* made = nullptr;
    if (flags & CF_PRODUCT) {
        std::unique_ptr<CGroupArray> plane = BuildProductSectionPlane();
        if (!plane)
            return false;
        // Building the replacement comes first, so a failure above leaves the previous proxy in
        // place. After release this method no longer deletes the plane.
        productProxy = std::make_unique<CGeoProxy>(*plane.release(), true);
        made = productProxy.get();
    } else {
        if (!m_product || m_product->GetIndexInPlan() < 1 || GetPositionIndex() == 0)
            return false;
        std::unique_ptr<CGeoProxy>& slot = (flags & 0x100) ? secondGrooveProxy : grooveProxy;
        // The two values are groove with lower and groove with upper. Both halves share one slot,
        // so if both are asked for, the upper one replaces the lower where it can be built. Flags
        // without a half bit build nothing and give false.
        for (int half : {0x6, 0xa}) {
            if (!(flags & (half & 0xc)))
                continue;
            std::unique_ptr<CPlaneSurf> plane = BuildGrooveSectionPlane((flags & 0x100) | half);
            if (plane) {
                slot = std::make_unique<CGeoProxy>(*plane.release(), true);
                made = slot.get();
            }
        }
        if (!made)
            return false;
    }
    made->SetTransform(GetProxyTransform(flags));
    return true;
}

CGeoProxy* CWalzposition::GetSurfaceProxy(int flags)
{
    auto cached = [&]() -> CGeoProxy* {
        if (flags & CF_PRODUCT)
            return productProxy.get();
        return (flags & 0x100) ? secondGrooveProxy.get() : grooveProxy.get();
    };
    // The slot is read again after building, because the build fills it. A proxy found here keeps
    // the transform it received when built; this call does not renew it.
    if (!cached() && !BuildSurfaceProxy(flags))
        return nullptr;
    return cached();
}

CTransform CWalzposition::GetProxyTransform(int flags) const
{
    CTransform t;
    if (m_product)
        t = m_product->GetPlacementTransform(flags);
    const int index = GetPositionIndex();
    const bool atEnd = m_product && (index == 1 || index + 1 == m_product->GetCount());
    // Groove sections at the ends were built in contour coordinates and still have to be brought
    // onto the roll. Inner ones come from the body and need just the product's placement.
    if (!(flags & CF_PRODUCT) && atEnd) {
        if (flags & 0x100) {
            const double x = (flags & CF_UPPER) ? -params.groovePosition : params.groovePosition;
            t.Translate(CVektor(x, 0.0, 0.0));
        } else if (params.windupAngle != 0.0) {
            t.RotateAboutAxis(CVektor(0.0, 0.0, -1.0), params.windupAngle);
        }
        const double D = m_plan ? m_plan->GetToolDimensionData()->diameterOuter : SToolDimensions::BuiltIn().diameterOuter;
        // The order of these steps matters: the mirror at y = 0 flips the sign of a vertical
        // shift, so swapping the two would put the section on the wrong side of the roll.
        t.Translate(CVektor(0.0, 0.5 * D, 0.0));
        t.RotateAboutAxis(CVektor(0.0, 1.0, 0.0), 0.5 * std::numbers::pi);
        t.MirrorAtPlane(kPlaneY0);
    }
    return t;
}
