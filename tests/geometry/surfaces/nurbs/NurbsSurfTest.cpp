// NURBS surface data model: construction, flags, validity, repair of
// coincident control points and the archive record.

#include "NurbsSurfTestUtil.h"

#include "geometry/core/CVertexMatrix.h"
#include "platform/CObjectArchive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <cstring>
#include <memory>

using namespace nurbssurftest;

TEST(NurbsSurf, BilinearSurfaceKindsAndPlanarity)
{
    const CNurbsSurf flat(CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(0, 3, 0), CVertex(2, 3, 0), "quad");
    EXPECT_EQ(flat.GetName(), "quad");
    EXPECT_EQ(flat.GetType(), GT_NURBSSURF);
    EXPECT_TRUE(flat.IsType(GT_SURFACE_FAMILY));
    // A polynomial surface also answers to the rational type, so IsType cannot tell the two apart.
    // GetType can, as the next test shows.
    EXPECT_TRUE(flat.IsType(GT_NURBSSURF_RATIONAL));
    EXPECT_FALSE(flat.IsType(GT_BEZSURF));
    EXPECT_EQ(flat.GetKnotCountU(), 4);
    const BoundingRect r = flat.GetParamRange();
    EXPECT_EQ(r, BoundingRect(0, 1, 0, 1));
    ExpectNear(flat.PointAt(1, 0), CVertex(2, 0, 0), 1e-10);
    ExpectNear(flat.PointAt(0, 1), CVertex(0, 3, 0), 1e-10);
    EXPECT_TRUE(flat.IsPlanar());

    const CNurbsSurf twisted(CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(0, 3, 0), CVertex(2, 3, 1e-3), "");
    EXPECT_FALSE(twisted.IsPlanar());
    // Collinear corners give no normal and count as planar.
    EXPECT_TRUE(CNurbsSurf(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(2, 0, 0), CVertex(5, 5, 5), "").IsPlanar());
    EXPECT_FALSE(CubicQuadratic(false).IsPlanar());

    std::unique_ptr<CObject> created(CRuntimeClass::CreateObject("CNurbsSurf"));
    ASSERT_TRUE(created);
    EXPECT_TRUE(dynamic_cast<CNurbsSurf*>(created.get()));
}

TEST(NurbsSurf, EqualWeightsAreDroppedAndWrongShapesIgnored)
{
    CNurbsSurf s = CubicQuadratic(false);
    const CVertex before = s.PointAt(0.7, 2.2);
    CMatrix2D<double> twos(s.controlPoints.GetColumns(), s.controlPoints.GetRows());
    twos.Fill(2.0);
    // A common factor cancels in the rational form, so equal weights carry no information. The
    // matrix is emptied and the surface stays polynomial, which is why the point has to match with
    // tolerance 0.
    s.SetWeights(twos);
    EXPECT_FALSE(s.rational);
    EXPECT_TRUE(s.weights.IsEmpty());
    EXPECT_EQ(s.GetType(), GT_NURBSSURF);
    ExpectNear(s.PointAt(0.7, 2.2), before, 0.0);

    CMatrix2D<double> varying = twos;
    varying(1, 1) = 3.0;
    CMatrix2D<double> oneShort(s.controlPoints.GetColumns() - 1, s.controlPoints.GetRows());
    oneShort.Fill(3.0);
    s.SetWeights(oneShort);
    EXPECT_FALSE(s.rational);
    s.SetWeights(varying);
    EXPECT_TRUE(s.rational);
    EXPECT_EQ(s.GetType(), GT_NURBSSURF_RATIONAL);
    // At (0.7, 2.2) columns 1 to 4 and rows 1 to 3 have influence, so the single heavier weight at
    // (1, 1) does move the point.
    EXPECT_FALSE(s.PointAt(0.7, 2.2) == before);
}

TEST(NurbsSurf, ClosedFlagsCompareEndLinesWithWeights)
{
    const CKnots k3 = Knots(3, {0, 0, 0, 1, 2, 2, 2});
    // Columns 0 and 3 coincide in every row.
    auto ring = [](int i, int j) { return i == 3 ? CVertex(0, j, 0) : CVertex(i, j, i * (3 - i)); };
    CNurbsSurf s = MakeSurf(3, 3, k3, k3, ring);
    s.UpdateClosedU();
    s.UpdateClosedV();
    EXPECT_TRUE(s.closedU);
    EXPECT_FALSE(s.closedV);
    // The end columns hold the same points but carry the weights 1 and 2. Such lines describe
    // different rational data, so the surface must not be flagged as closed.
    CNurbsSurf w = MakeSurf(3, 3, k3, k3, ring, [](int i, int) { return i == 3 ? 2.0 : 1.0; });
    w.UpdateClosedU();
    EXPECT_FALSE(w.closedU);

    // With a single column the first and the last line are the same one, so the direction counts
    // as closed.
    CNurbsSurf column;
    column.controlPoints = CMatrix2D<CVertex>(1, 3);
    column.controlPoints(0, 2) = CVertex(1, 0, 0);
    column.UpdateClosedU();
    EXPECT_TRUE(column.closedU);
}

TEST(NurbsSurf, ValidityLimits)
{
    struct Case {
        double weight;
        double coordinate;
        bool valid;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Weights must lie above 0 and at most at 1e6, which is itself allowed; coordinates must lie
    // strictly between -1e20 and 1e20. NaN makes each ordered comparison false, so it is caught by
    // demanding that a value lies in the range, not by looking for one outside it.
    const Case cases[] = {
        {1.0, 0.0, true},  {0.0, 0.0, false}, {-1.0, 0.0, false}, {1e6, 0.0, true},   {1.000001e6, 0.0, false},
        {nan, 0.0, false}, {1.0, 1e20, false}, {1.0, -1e20, false}, {1.0, 9.9e19, true}, {1.0, nan, false},
    };
    for (const Case& c : cases) {
        CNurbsSurf s = CubicQuadratic(true);
        s.weights(2, 1) = c.weight;
        s.controlPoints(1, 2).y = c.coordinate;
        EXPECT_EQ(s.IsValid(), c.valid) << c.weight << " " << c.coordinate;
    }
}

TEST(NurbsSurf, RepairSeparatesOneCoincidentPairRigidly)
{
    const CKnots k2 = Knots(2, {0, 0, 1, 2, 3, 3});
    CNurbsSurf s = MakeSurf(2, 2, k2, k2, [](int i, int j) { return CVertex(i, j, 0.1 * i * i); });
    // Columns 1 and 2 of row 0 coincide.
    s.controlPoints(2, 0) = s.controlPoints(1, 0);
    const CNurbsSurf before = s;
    ASSERT_TRUE(s.RepairCoincidentControlPoints());
    const CVertex gap = s.controlPoints(2, 0) - s.controlPoints(1, 0);
    // The nearest open gap is (0, 0) -> (1, 0), running along (1, 0, 0.1).
    const CVektor e = Normalized(CVertex(1, 0, 0.1));
    EXPECT_NEAR(Dot(gap, e), 1.01e-4, 1e-12);
    // Both sides take half of the new gap, 0.505e-4: columns 0 and 1 shift back, columns 2 and 3
    // shift forward. Moving whole sides keeps the other distances within the row, and row 1 must
    // not move at all.
    for (int i = 0; i < 4; ++i) {
        const CVektor moved = s.controlPoints(i, 0) - before.controlPoints(i, 0);
        ExpectNear(moved, (i <= 1 ? -0.505e-4 : 0.505e-4) * e, 1e-15);
        ExpectNear(s.controlPoints(i, 1), before.controlPoints(i, 1), 0.0);
    }
    // A clean net stays untouched.
    CNurbsSurf clean = before;
    // Puts back the value the builder gave this point, z = 0.1 * 2 * 2 = 0.4. The result is true
    // for a net that needs no repair as well.
    clean.controlPoints(2, 0) = CVertex(2, 0, 0.4);
    const CMatrix2D<CVertex> net = clean.controlPoints;
    EXPECT_TRUE(clean.RepairCoincidentControlPoints());
    EXPECT_EQ(clean.controlPoints.elements, net.elements);
}

TEST(NurbsSurf, RepairRefusesCollapsedNets)
{
    // One column: no u gaps, so any short v gap means a collapsed net.
    CNurbsSurf column;
    column.controlPoints = CMatrix2D<CVertex>(1, 3);
    column.controlPoints(0, 1) = CVertex(0, 1, 0);
    column.controlPoints(0, 2) = CVertex(0, 2, 0);
    EXPECT_TRUE(column.RepairCoincidentControlPoints());
    column.controlPoints(0, 2) = column.controlPoints(0, 1);
    EXPECT_FALSE(column.RepairCoincidentControlPoints());

    // Every v gap closed: the net is a curve.
    const CKnots k2 = Knots(2, {0, 0, 1, 1});
    // The builder ignores j, so both rows hold the same points. That leaves no open v gap whose
    // direction a repair could follow.
    CNurbsSurf curve = MakeSurf(2, 2, k2, k2, [](int i, int) { return CVertex(i, 0, 0); });
    EXPECT_FALSE(curve.RepairCoincidentControlPoints());
}

TEST(NurbsSurf, ArchiveRecordRoundTrip)
{
    CNurbsSurf s = CubicQuadratic(true);
    s.SetName("Fläche");
    s.periodicU = 1;
    s.trimLoops = std::make_unique<CVertexMatrix>();
    s.trimLoops->Add(CVertexArray{CVertex(0.2, 1.2, 0), CVertex(1.8, 1.2, 0), CVertex(1.8, 3.5, 0),
                                  CVertex(0.2, 1.2, 0)});
    CObjectArchive out;
    s.Serialize(out);

    CObjectArchive in(out.GetBuffer().data(), out.GetBuffer().size());
    CNurbsSurf t;
    t.Serialize(in);
    // The reader has to consume exactly what the writer produced; otherwise whatever follows in an
    // archive would be read from the wrong byte.
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(t.GetName(), "Fläche");
    EXPECT_EQ(t.orderU, 4);
    EXPECT_EQ(t.orderV, 3);
    EXPECT_EQ(t.periodicU, 1);
    EXPECT_TRUE(t.rational);
    EXPECT_EQ(t.controlPoints.elements, s.controlPoints.elements);
    EXPECT_EQ(t.weights.elements, s.weights.elements);
    ASSERT_TRUE(t.trimLoops);
    ExpectNear(t.PointAt(0.7, 2.2), s.PointAt(0.7, 2.2), 0.0);

    // Polynomial surfaces store no weights.
    CNurbsSurf p = CubicQuadratic(false);
    CObjectArchive pout;
    p.Serialize(pout);
    // The weights alone take 6 * 5 * 8 = 240 bytes. The first record also holds a name and a trim
    // loop that this surface lacks, hence a comparison with "greater" instead of an exact
    // difference.
    EXPECT_EQ(out.GetBuffer().size() - pout.GetBuffer().size() > 8 * s.weights.GetSize(), true);
}

TEST(NurbsSurf, DamagedRecordsThrowWithoutHugeAllocations)
{
    CNurbsSurf s = CubicQuadratic(true);
    CObjectArchive out;
    s.Serialize(out);
    const std::vector<std::uint8_t>& bytes = out.GetBuffer();
    // Cuts the record at each seventh length, starting with no bytes at all. n stays below the
    // full size, so some data is missing in each round and reading has to end in the archive's own
    // exception.
    for (std::size_t n = 0; n < bytes.size(); n += 7) {
        CObjectArchive in(bytes.data(), n);
        CNurbsSurf t;
        EXPECT_THROW(t.Serialize(in), CObjectArchiveException) << n;
    }
    // Span counts of 2^30 in the surface record: the net cannot fit the bytes.
    std::vector<std::uint8_t> big = bytes;
    // Two span counts of 2^30 ask for about 2^60 control points. At three doubles each the byte
    // count no longer fits 64 bits, so the counts must be checked against the remaining bytes
    // before anything is multiplied out or allocated.
    const std::int32_t huge = 1 << 30;
    std::memcpy(big.data() + 4, &huge, 4);  // nv
    std::memcpy(big.data() + 8, &huge, 4);  // nu
    CObjectArchive in(big.data(), big.size());
    CNurbsSurf t;
    EXPECT_THROW(t.Serialize(in), CObjectArchiveException);
}

TEST(NurbsSurf, CopiesAreIndependent)
{
    CNurbsSurf s = CubicQuadratic(true);
    s.periodicV = 1;
    s.trimLoops = std::make_unique<CVertexMatrix>();
    s.trimLoops->Add(CVertexArray{CVertex(0, 1, 0), CVertex(2, 1, 0), CVertex(0, 4, 0)});
    // trimLoops is a unique_ptr, so copying has to clone the loops. The test changes net and loop
    // through the copy and then reads the source, where shared data would show.
    CNurbsSurf c(s);
    EXPECT_NE(c.GetUID(), s.GetUID());
    EXPECT_EQ(c.periodicV, 1);
    c.controlPoints(0, 0) = CVertex(9, 9, 9);
    (*c.trimLoops)[0][0] = CVertex(5, 5, 0);
    EXPECT_EQ(s.controlPoints(0, 0), Wavy(0, 0));
    EXPECT_EQ((*s.trimLoops)[0][0], CVertex(0, 1, 0));
    CNurbsSurf a;
    a = s;
    EXPECT_EQ(a.controlPoints.elements, s.controlPoints.elements);
    EXPECT_EQ(a.weights.elements, s.weights.elements);
    EXPECT_EQ(a.orderU, 4);
}
