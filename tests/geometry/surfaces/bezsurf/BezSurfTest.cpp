/*
 * Checks how a surface is built, matched at its patch borders, stored, validated, transformed and
 * cloned. The construction tests fix the size limits and the error texts, and show how
 * neighbouring patches come to share their border points. The storage tests write a surface to an
 * archive and read it back, also from shortened records and from records with a zero span count.
 * After a failed load, the span counts and the patch net must still agree.
 */
#include "BezSurfTestUtil.h"

#include "Lumo_Basic/strings/StringTable.h"
#include "geometry/core/CGeoException.h"
#include "geometry/core/CKnots.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CVertexMatrix.h"
#include "platform/CObjectArchive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using namespace bezsurf_test;

namespace {

// The text of the exception the net constructor throws; empty when it builds.
std::string ConstructionError(std::size_t nU, std::size_t nV, std::uint32_t C, std::uint32_t R, int degree = 1)
{
    // All patches get the same degree, so the net needs nU * degree + 1 columns and nV * degree +
    // 1 rows.
    COrder ou, ov;
    ou.orders.assign(nU, std::uint8_t(degree));
    ov.orders.assign(nV, std::uint8_t(degree));
    try {
        // Only the size of the net matters here, so its points keep their default values.
        CBezSurf s(CMatrix2D<CVertex>(C, R), ou, ov, nullptr, "N");
        return {};
    } catch (const CGeoException& e) {
        EXPECT_EQ(e.GetGeo(), nullptr);  // the surface is gone: no pointer to it
        return e.GetMessageText();
    }
}

}  // namespace

TEST(BezSurfConstruction, PatchLimitAndDegreeMismatch)
{
    // The loaded texts are compared with literals first, so a changed string table shows up here
    // and not as a failure of the constructor below.
    const std::string limit = LoadResourceString(30503);
    const std::string mismatch = LoadResourceString(30504);
    EXPECT_EQ(limit, "Maximum number of patches exceeded.");
    EXPECT_EQ(mismatch, "Control points and polynom degree mismatch");

    // With degree 1, n patches need n + 1 points. 128 x 256 = 32768 patches still build, while 129
    // x 256 = 33024 are too many even though the net fits.
    EXPECT_EQ(ConstructionError(128, 256, 129, 257), "");
    EXPECT_EQ(ConstructionError(129, 256, 130, 257), limit);
    // No patches is the patch limit, even with a net too small.
    EXPECT_EQ(ConstructionError(0, 3, 0, 0), limit);
    EXPECT_EQ(ConstructionError(3, 0, 0, 0), limit);

    // Orders (3, 3) x (3) need 7 columns and 4 rows.
    EXPECT_EQ(ConstructionError(2, 1, 7, 3, 3), mismatch);
    EXPECT_EQ(ConstructionError(2, 1, 6, 4, 3), mismatch);
    EXPECT_EQ(ConstructionError(2, 1, 7, 4, 3), "");
}

TEST(BezSurfConstruction, LargerNetIgnoresExtraPoints)
{
    // The orders use only 7 x 4 of these 9 x 5 points. The last corner of the second patch is
    // therefore net point (6, 3).
    const CMatrix2D<CVertex> net = WavyNet(9, 5);
    CBezSurf s(net, Orders({3, 3}), Orders({3}), nullptr, "big");
    EXPECT_EQ(s.nu, 2);
    EXPECT_EQ(s.nv, 1);
    EXPECT_EQ(s.GetName(), "big");
    EXPECT_EQ(s.Patch(1, 0).GetColumns(), 4u);
    EXPECT_EQ(s.Patch(1, 0).GetRows(), 4u);
    EXPECT_EQ(s.Patch(1, 0).Point(3, 3), net(6, 3));
    EXPECT_TRUE(s.knotsU.uniform);
    EXPECT_EQ(s.knotsU.spans, 2);
    EXPECT_EQ(s.trimLoops, nullptr);
}

TEST(BezSurfConstruction, MixedOrdersShareTheBorderColumn)
{
    // Orders 1 and 3 need 1 + 3 + 1 = 5 columns. The first patch takes columns 0 and 1, the second
    // columns 1 to 4.
    const CMatrix2D<CVertex> net = WavyNet(5, 2);
    CBezSurf s(net, Orders({1, 3}), Orders({1}), nullptr, "mixed");
    ASSERT_EQ(s.Patch(0, 0).GetColumns(), 2u);
    ASSERT_EQ(s.Patch(1, 0).GetColumns(), 4u);
    for (std::uint32_t r = 0; r < 2; ++r)
        EXPECT_EQ(s.Patch(1, 0).Point(0, r), s.Patch(0, 0).Point(1, r));
    EXPECT_TRUE(s.CheckPatchMatch());
}

TEST(BezSurfConstruction, GivenKnotsAndPatchNet)
{
    const CKnots ku({0.0, 2.0, 5.0}, {1, 1, 1}, 0);
    const CKnots kv({0.0, 1.0}, {1, 1}, 0);
    CBezSurf s(WavyNet(7, 4), Orders({3, 3}), Orders({3}), ku, kv, nullptr, "k");
    EXPECT_TRUE(s.knotsU.IsEqual(ku));
    EXPECT_DOUBLE_EQ(s.SpanBoundaryU(1), 2.0);

    // A patch net whose shared border points disagree is made to agree.
    CMatrix2D<CPatch> patches(2, 1);
    patches(0, 0) = CPatch(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(1, 1, 0));
    // This corner has z = 0.2 where its neighbour has 0. Both patches have the same size, so
    // neither wins and both get the mean, 0.1.
    patches(1, 0) = CPatch(CVertex(1, 0, 0.2), CVertex(2, 0, 0), CVertex(1, 1, 0), CVertex(2, 1, 0));
    CBezSurf fromPatches(patches, ku, kv, "p");
    EXPECT_EQ(fromPatches.nu, 2);
    EXPECT_EQ(fromPatches.nv, 1);
    ExpectNear(fromPatches.Patch(0, 0).Point(1, 0), CVertex(1, 0, 0.1), 1e-12);
    ExpectNear(fromPatches.Patch(1, 0).Point(0, 0), CVertex(1, 0, 0.1), 1e-12);
    EXPECT_TRUE(fromPatches.CheckPatchMatch());
}

TEST(BezSurfMatching, CheckPatchMatchTolerance)
{
    for (double offset : {5e-5, 2e-4}) {
        auto s = Bicubic(2, 2);
        // The moved point is an inner point of the border with patch (0, 1), so the check has to
        // look beyond the corners when the row counts agree. 5e-5 is within the tolerance of 1e-4,
        // 2e-4 is not.
        s->Patch(1, 1).Point(0, 2).z += offset;
        EXPECT_EQ(s->CheckPatchMatch(), offset < 1e-4) << offset;
    }
    // Patches of different row counts are compared at their corners only.
    CMatrix2D<CPatch> patches(2, 1);
    patches(0, 0) = CPatch(WavyNet(4, 4), 0, 0, 3, 3);
    patches(1, 0) = CPatch(CVertex(3, 0, patches(0, 0).Point(3, 0).z), CVertex(4, 0, 0),
                           CVertex(3, 3, patches(0, 0).Point(3, 3).z), CVertex(4, 3, 0));
    // The constructor that takes patches would match the borders itself. The surface is therefore
    // put together by hand, and nu and nv have to be set to fit the net.
    CBezSurf s;
    s.patchNet = patches;
    s.nu = 2;
    s.nv = 1;
    EXPECT_TRUE(s.CheckPatchMatch());
    // Matching copies the richer patch's corners into the poorer one.
    s.Patch(1, 0).Point(0, 1).x = 3.5;
    const CPatch before = s.Patch(0, 0);
    s.MatchPatchBoundaries();
    EXPECT_EQ(s.Patch(0, 0), before);
    EXPECT_DOUBLE_EQ(s.Patch(1, 0).Point(0, 1).x, 3.0);
}

TEST(BezSurfStorage, ArchiveRoundTrip)
{
    // The mixed orders give four patches of different sizes, 2 x 3, 4 x 3, 2 x 2 and 4 x 2, so a
    // mix-up of patches or of rows and columns would show.
    CBezSurf s(WavyNet(5, 4), Orders({1, 3}), Orders({2, 1}), nullptr, "stored");
    CObjectArchive out;
    s.Serialize(out);

    CObjectArchive in(out.GetBuffer().data(), out.GetBuffer().size());
    CBezSurf back;
    back.Serialize(in);
    EXPECT_EQ(back.nu, 2);
    EXPECT_EQ(back.nv, 2);
    EXPECT_EQ(back.GetName(), "stored");
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(back.Patch(i, j), s.Patch(i, j)) << i << "," << j;
    // Nothing may be left over: reading has to consume exactly the bytes that storing wrote.
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(BezSurfStorage, DamagedRecordsThrowAndLeaveAnEmptySurface)
{
    CBezSurf s(WavyNet(4, 4), Orders({3}), Orders({3}), nullptr, "x");
    CObjectArchive out;
    s.Serialize(out);
    const auto& bytes = out.GetBuffer();
    // Every truncation fails cleanly: either the base record or the patches.
    for (std::size_t n = 0; n < bytes.size(); n += 7) {
        CObjectArchive in(bytes.data(), n);
        // The target starts as a full copy, so patches left behind by a failed load would be
        // noticed. Depending on where the record ends, they may stay or be gone, but their number
        // must be nu * nv in both cases.
        CBezSurf back(s);
        EXPECT_THROW(back.Serialize(in), CObjectArchiveException) << n;
        if (back.nu == 0)
            EXPECT_TRUE(back.patchNet.IsEmpty());
        else
            EXPECT_EQ(back.patchNet.GetSize(), std::size_t(back.nu) * std::size_t(back.nv));
    }
}

TEST(BezSurfStorage, OneEmptyDirectionCannotClaimAnyCountInTheOther)
{
    // A span count of 0 leaves no patch, and storing writes none: whatever
    // the other count says (also with bytes to spare after the record), the
    // record loads as the empty surface, which stores a record that loads
    // back the same. Loading once required each count to fit the bytes
    // left, so such a record stored but did not load.
    for (const auto& [nu, nv] : {std::pair{0, 0x7fffffff}, std::pair{0, 3}, std::pair{5, 0}}) {
        // The counts are set by hand while the patch net stays empty, so the stored record claims
        // up to 0x7fffffff spans without any patch behind them.
        CBezSurf empty;
        empty.nu = nu;
        empty.nv = nv;
        CObjectArchive out;
        empty.Serialize(out);
        std::vector<std::uint8_t> bytes = out.GetBuffer();
        for (const std::size_t spare : {0, 16}) {
            // The size is always taken from the original record, so the second pass adds 16 filler
            // bytes to it.
            bytes.resize(out.GetBuffer().size() + spare, 0xAB);
            CObjectArchive in(bytes.data(), bytes.size());
            CBezSurf back;
            ASSERT_NO_THROW(back.Serialize(in)) << nu << " x " << nv << " + " << spare;
            EXPECT_EQ(back.nu, 0);
            EXPECT_EQ(back.nv, 0);
            EXPECT_TRUE(back.patchNet.IsEmpty());

            // The loaded surface has both counts at 0 whatever the record said, and this second
            // round trip shows that its own record can be read to the end.
            CObjectArchive again;
            back.Serialize(again);
            CObjectArchive reread(again.GetBuffer().data(), again.GetBuffer().size());
            CBezSurf third;
            ASSERT_NO_THROW(third.Serialize(reread));
            EXPECT_EQ(reread.Remaining(), 0u);
        }
    }
}

TEST(BezSurfValidity, NonFiniteControlPointsAreInvalid)
{
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        CBezSurf s(WavyNet(4, 4), Orders({3}), Orders({3}), nullptr, "x");
        // The surface has to be valid first, so that the failure below can only come from the
        // changed value.
        ASSERT_TRUE(s.IsValid());
        // One bad coordinate is enough. Index 5 of the 4 x 4 net is the inner point (1, 1), which
        // is on no border, so every point has to be examined and not just the edges.
        s.patchNet.elements[0].net.elements[5].y = bad;
        EXPECT_FALSE(s.IsValid()) << bad;
    }
}

TEST(BezSurfConstruction, PatchesWithoutPointsInADirectionBuild)
{
    // Columns x rows of every patch; the closedness check used to index the
    // missing row or column and throw.
    for (const auto& [columns, rows] : {std::pair{4u, 0u}, std::pair{0u, 4u}, std::pair{1u, 0u}}) {
        // A 2 x 2 arrangement gives the patches neighbours in both directions, so border matching
        // also meets the missing rows and columns.
        CMatrix2D<CPatch> patches(2, 2);
        for (CPatch& p : patches.elements)
            p.net = CMatrix2D<CVertex>(columns, rows);
        const CKnots spans({0.0, 1.0, 2.0}, {1, 1, 1}, 0);
        std::unique_ptr<CBezSurf> s;
        ASSERT_NO_THROW(s = std::make_unique<CBezSurf>(patches, spans, spans, "d")) << columns << " x " << rows;
        if (columns > 0) {
            EXPECT_FALSE(s->IsValid()) << columns << " x " << rows;
        }
    }
}

TEST(BezSurfEntity, TransformCloneAndCreation)
{
    auto s = Bicubic(2, 1);
    const CBezSurf before(*s);
    // Cached cut lines would no longer fit the moved surface, so Transform has to drop them.
    s->cutLineCache = std::make_unique<SectionLineCache>();
    CTransform t;
    t.Translate(CVektor(1, 2, 3));
    s->Transform(t);
    EXPECT_EQ(s->cutLineCache, nullptr);
    for (int i = 0; i < 2; ++i)
        for (std::size_t k = 0; k < s->Patch(i, 0).net.elements.size(); ++k)
            ExpectNear(s->Patch(i, 0).net.elements[k], before.Patch(i, 0).net.elements[k] + CVektor(1, 2, 3), 1e-12);

    // The caller owns the clone. It has equal control points but a UID of its own, so the two
    // remain separate entities.
    std::unique_ptr<CGeo> copy(s->Clone());
    ASSERT_NE(dynamic_cast<CBezSurf*>(copy.get()), nullptr);
    EXPECT_NE(copy->GetUID(), s->GetUID());
    EXPECT_EQ(static_cast<CBezSurf*>(copy.get())->patchNet.elements, s->patchNet.elements);

    // The class is created from its name alone, which gives a surface without patches that already
    // reports its type. created owns the object, and empty only points to it.
    std::unique_ptr<CObject> created(CRuntimeClass::CreateObject("CBezSurf"));
    auto* empty = dynamic_cast<CBezSurf*>(created.get());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetType(), GT_BEZSURF);
    EXPECT_TRUE(empty->IsType(GT_SURFACE_FAMILY));
    EXPECT_TRUE(empty->IsBezSurf());
    EXPECT_EQ(empty->CountPatches(), 0);
}
