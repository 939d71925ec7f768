// Position placement and geometry: roll points and frames, transition planes
// toward the neighbours, completed contours, product surface pieces and the
// section-plane proxies.

#include "ProductFixtures.h"

#include "Lumo_Techno/passdesign/SToolDimensions.h"
#include "geometry/core/CGeoProxy.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/Line3D.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace plantest;

namespace {

// Checks the geometry that positions derive from their product: roll points and frames, transition
// planes at steps, contours, surface pieces and cached section proxies. Each test builds a plan
// with one product from a section type and a list of areas, changes single parameters of a
// position and asks that position for the result. Hex masks select the part or side wanted, and
// neighbouring positions matter, since planes and surface pieces depend on the sections next to
// them. Points are compared coordinate by coordinate within an absolute tolerance.
void ExpectPoint(const CVertex& p, double x, double y, double z, double tol = 1e-9)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
    EXPECT_NEAR(p.z, z, tol);
}

} // namespace

TEST(PositionGeometry, RollPointsAndFrames)
{
    CKaliberplan plan;
    CWalzprodukt* product = AddProduct(plan, 0, CS_CIRCLE, {500.0, 500.0});
    CWalzposition& p = *product->GetAt(1);
    p.params.groovePosition = 7.0;
    const double R = 0.5 * plan.GetToolDimensionData()->diameterOuter;
    ExpectPoint(p.GetRollPoint(0x1), 20.0, 0.0, 0.0);
    ExpectPoint(p.GetRollPoint(0x102), 7.0, 0.0, 0.0);
    ExpectPoint(p.GetRollPoint(0x2), 0.0, R, 0.0);

    p.params.windupAngle = 0.5 * std::numbers::pi;
    // A quarter turn carries the point from (0, R) to (R, 0). The groove point at 7 does not
    // depend on this angle.
    ExpectPoint(p.GetRollPoint(0x2), R, 0.0, 0.0);
    const Line3D frame = p.GetRollFrame(0x2);
    ExpectPoint(frame.point, R, 0.0, 0.0);
    // The direction is the tangent in the sense of the turn: for a point (R sin a, R cos a) it is
    // (cos a, -sin a), which gives (0, -1) at a quarter turn.
    ExpectPoint(frame.dir, 0.0, -1.0, 0.0) ;
    ExpectPoint(p.GetRollFrame(0x102).dir, 1.0, 0.0, 0.0);
    ExpectPoint(p.GetRollFrame(0x1).dir, 1.0, 0.0, 0.0);
    // The roll plane is the frame's point with its direction as normal.
    const CPlane plane = p.GetRollPlane(0x2);
    ExpectPoint(plane.point, R, 0.0, 0.0);
    ExpectPoint(plane.normal, 0.0, -1.0, 0.0);
    ExpectPoint(p.GetRollPlane(0x102).point, 7.0, 0.0, 0.0);
    ExpectPoint(p.GetRollPlane(0x102).normal, 1.0, 0.0, 0.0);
}

// Equal areas make the profile run straight through each station, so there is no corner to place a
// plane at. The loop includes the two end positions, which have a neighbour on one side only.
TEST(PositionGeometry, StraightProfilesGiveNoProductPlane)
{
    CKaliberplan plan;
    CWalzprodukt* product = AddProduct(plan, 0, CS_CIRCLE, {500.0, 500.0, 500.0}, 20.0, 5.0);
    CPlane plane;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(product->GetAt(i)->ComputeNeighbourPlacement(0x1 | 0x8 | 0x40, plane));
        EXPECT_FALSE(product->GetAt(i)->ComputeNeighbourPlacement(0x1 | 0x4 | 0x80, plane));
        EXPECT_FALSE(product->GetAt(i)->HasTransitionPlane(0x9));
        // The result is true even without planes, so it must not be read as proof that planes
        // exist.
        EXPECT_TRUE(product->GetAt(i)->HasDistinctTransitionPlanes(0x9)) << "no planes count as distinct";
    }
}

TEST(PositionGeometry, StepsGiveTransitionPlanesThroughTheAxisDirection)
{
    CKaliberplan plan;
    CWalzprodukt* product = AddProduct(plan, 0, CS_CIRCLE, {500.0, 1500.0, 500.0}, 40.0);
    CWalzposition& middle = *product->GetAt(1);
    const double z = middle.params.productPosition;
    CPlane left, right;
    EXPECT_FALSE(middle.ComputeNeighbourPlacement(0x1 | 0x8 | 0x40, left)) << "a sharp product corner has no plane";

    // The fillet is what makes a plane possible: its tangent points on the two profiles define
    // where the plane goes.
    middle.params.filletTop = middle.params.filletBottom = 6.0;
    ASSERT_TRUE(middle.ComputeNeighbourPlacement(0x1 | 0x8 | 0x40, left));
    // Only the last bit differs between the calls and picks the side: 0x40 gives the plane before
    // the station, 0x80 the one behind it.
    ASSERT_TRUE(middle.ComputeNeighbourPlacement(0x1 | 0x8 | 0x80, right));
    // Each plane holds the axis direction and lies on its side of the station,
    // beyond the fillet's tangent point.
    EXPECT_NEAR(left.normal.x, 0.0, 1e-12);
    EXPECT_NEAR(right.normal.x, 0.0, 1e-12);
    EXPECT_NEAR(left.normal.Length(), 1.0, 1e-12);
    EXPECT_LT(left.point.z, z - 0.1);
    EXPECT_GT(right.point.z, z + 0.1);
    EXPECT_TRUE(middle.HasDistinctTransitionPlanes(0x9));

    // Round sections: both profiles turn alike, so the fillets' tangent
    // points lie at the same station and the planes stand square to the axis
    // there, 6 tan(turn / 2) along each 40 mm segment from the corner.
    const double r0 = std::sqrt(500.0 / std::numbers::pi), r1 = std::sqrt(1500.0 / std::numbers::pi);
    // The profile rises to the middle and falls again at the same slope, so the turn is twice the
    // slope angle. The radii are about 12.62 and 21.85, which gives a slope of about 13 degrees
    // and a turn of about 26.
    const double turn = 2.0 * std::atan2(r1 - r0, 40.0);
    // The tangent length 6 tan(turn / 2), about 1.385, runs along the sloped segment. The factor
    // 40 / hypot projects it onto the axis, leaving about 1.35 mm on either side of the station.
    const double along = 6.0 * std::tan(0.5 * turn) * 40.0 / std::hypot(r1 - r0, 40.0);
    EXPECT_NEAR(std::abs(left.normal.z), 1.0, 1e-12);
    EXPECT_NEAR(std::abs(right.normal.z), 1.0, 1e-12);
    EXPECT_NEAR(left.point.z, z - along, 1e-9);
    EXPECT_NEAR(right.point.z, z + along, 1e-9);
}

TEST(PositionGeometry, SetbackThatUsesUpTheSegmentLeavesNoRoom)
{
    CKaliberplan plan;
    CWalzprodukt* product = AddProduct(plan, 0, CS_CIRCLE, {500.0, 1500.0, 500.0}, 40.0);
    // The fillet is set so that a sharp corner cannot be the reason for the missing plane.
    product->GetAt(1)->params.filletTop = 6.0;
    // A setback of 1000 on the neighbour is far longer than the 40 mm between the two stations, so
    // nothing is left of the segment for the plane.
    product->GetAt(0)->params.heightSetback = 1000.0;
    CPlane plane;
    EXPECT_FALSE(product->GetAt(1)->ComputeNeighbourPlacement(0x1 | 0x8 | 0x40, plane));
}

TEST(PositionGeometry, CompletedContours)
{
    CKaliberplan plan;
    CWalzprodukt* product = AddProduct(plan, 0, CS_OVAL, {800.0, 800.0});
    CWalzposition& p = *product->GetAt(0);
    // Brings the product contour up to date before the section dimensions and contour copies below
    // are read.
    p.RefreshProductContour();
    const double w = p.GetSection()->GetRadius(0x1);
    const double h = p.GetSection()->GetDimension(0x9);

    std::unique_ptr<CCseg> upper = p.GetContourCseg(0x1 | 0x8);
    ASSERT_NE(upper, nullptr);
    // The open half runs from left to right with both ends at y = 0, so its width can be read from
    // the end points.
    ExpectPoint(upper->GetStartPoint(), -w, 0.0, 0.0, 1e-6);
    ExpectPoint(upper->GetEndPoint(), w, 0.0, 0.0, 1e-6);
    std::unique_ptr<CCseg> lower = p.GetContourCseg(0x1 | 0x4);
    ASSERT_NE(lower, nullptr);
    EXPECT_NEAR(lower->GetBoundingBox().ymin, -p.GetSection()->GetDimension(0x5), 1e-6);
    std::unique_ptr<CCseg> closed = p.GetContourCseg(0x1);
    ASSERT_NE(closed, nullptr);
    // The full contour has no free ends: its start and end meet, while its top still reaches the
    // section's height.
    EXPECT_NEAR((closed->GetStartPoint() - closed->GetEndPoint()).Length(), 0.0, 1e-6);
    EXPECT_NEAR(closed->GetBoundingBox().ymax, h, 1e-6);

    std::unique_ptr<CComposite> part = p.CopyContourPart(0x1 | 0x8);
    ASSERT_NE(part, nullptr);
    ExpectPoint(part->GetStartPoint(), -w, 0.0, 0.0, 1e-6);
    ExpectPoint(part->GetEndPoint(), w, 0.0, 0.0, 1e-6);
    std::unique_ptr<CComposite> whole = p.CopyContourPart(0x1);
    ASSERT_NE(whole, nullptr);
    // The whole is made of an upper and a lower part with equally many elements, hence twice the
    // count of the half.
    EXPECT_EQ(whole->GetSize(), 2 * part->GetSize());
}

TEST(PositionGeometry, ProductSurfaceRunsToTheNextPosition)
{
    CKaliberplan plan;
    CWalzprodukt* product = AddProduct(plan, 0, CS_OVAL, {800.0, 800.0, 800.0}, 25.0);
    // The piece starts at its own position, z = 25, and ends at the next one, z = 50. The end
    // value 0.0 has no effect here because a next position exists.
    std::unique_ptr<CBezSurf> piece = product->GetAt(1)->BuildProductSurface(0x1 | 0x8, 0.0);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->GetName(), "Product Surface no 0");
    // Surface parameters count patches, so the far corner lies at the number of columns and rows,
    // not at 1.
    const double nu = piece->patchNet.GetColumns(), nv = piece->patchNet.GetRows();
    EXPECT_NEAR(piece->PointAt(0.0, 0.0).z, 25.0, 1e-9);
    EXPECT_NEAR(piece->PointAt(nu, nv).z, 50.0, 1e-9);

    // The last position, at z = 50, has no next one to run to, so the piece ends at the given 80.
    std::unique_ptr<CBezSurf> last = product->GetAt(2)->BuildProductSurface(0x1 | 0x8, 80.0);
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(last->PointAt(0.0, double(last->patchNet.GetRows())).z, 80.0, 1e-9) << "zEnd closes the last piece";
}

TEST(PositionGeometry, SectionProxiesAreCached)
{
    CKaliberplan plan;
    CWalzprodukt* product = AddProduct(plan, 0, CS_OVAL, {800.0, 800.0, 800.0}, 25.0);
    CGeoProxy* first = product->GetAt(0)->GetSurfaceProxy(0x1);
    ASSERT_NE(first, nullptr);
    // A second request must return the very same object, not an equal one built again.
    EXPECT_EQ(product->GetAt(0)->GetSurfaceProxy(0x1), first);
    ASSERT_NE(first->GetTarget(), nullptr);
    // The proxy's target is a group of two elements, and the section itself comes first in it.
    CGroupArray* plane = dynamic_cast<CGroupArray*>(first->GetTarget());
    ASSERT_NE(plane, nullptr);
    ASSERT_EQ(plane->GetSize(), 2);
    EXPECT_EQ(plane->GetAt(0)->GetName(), "Crosssection");
    EXPECT_EQ(plane->GetAt(0)->GetIdent(), 27);
    EXPECT_EQ(plane->GetAt(0)->GetColor(), 0x980000ffu);

    EXPECT_NE(product->GetAt(1)->GetSurfaceProxy(0x1), nullptr) << "inner positions are cut from the body";
    EXPECT_EQ(product->GetAt(1)->GetSurfaceProxy(0x2 | 0x8), nullptr) << "the billet has no groove";
    product->DropPositionProxies(PS_PRODUCT);
    // Dropping clears the stored pointer, so the proxy fetched earlier in this test is not used
    // again after this step.
    EXPECT_EQ(product->GetAt(0)->productProxy, nullptr);
}
