/*
 * Exercises what CSurface does without a concrete patch form: neutral defaults, copying, knot
 * domains, archive records, trim-loop classification and the cut-line cache. MakeTrimmed supplies
 * a common fixture, while Store and Load pass surfaces through a CObjectArchive. Several record
 * tests overwrite bytes of a stored buffer at computed or fixed offsets, so they depend on the
 * order and width of the stored fields. The loading document version is shared by the whole class,
 * and the test that changes it puts it back through a guard.
 */
#include "geometry/surfaces/CSurface.h"

#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTrirepAttachment.h"
#include "geometry/core/CVertexArray.h"
#include "platform/CObjectArchive.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <memory>

namespace {

// A surface with 3 x 2 uniform spans and one trimmed outer loop plus a hole.
CSurface MakeTrimmed()
{
    CSurface s("patch");
    s.nu = 3;
    s.nv = 2;
    s.ResetKnotsU();
    s.ResetKnotsV();
    s.trimLoops = std::make_unique<CVertexMatrix>();
    // Loops are closed by repeating the first point. This one stays off the border of the 3 x 2
    // domain, so the surface classifies as trimmed.
    s.trimLoops->Add(CVertexArray{{0.5, 0.5, 0}, {2.5, 0.5, 0}, {2.5, 1.5, 0}, {0.5, 0.5, 0}});
    s.trimLoops->Add(CVertexArray{{1, 0.8, 0}, {1.2, 0.8, 0}, {1.2, 1, 0}, {1, 0.8, 0}});
    return s;
}

std::vector<std::uint8_t> Store(CSurface& s)
{
    // Serialize works in both directions: an archive built empty is written to, one built over
    // bytes, as in Load, is read from.
    CObjectArchive ar;
    s.Serialize(ar);
    return ar.GetBuffer();
}

std::unique_ptr<CSurface> Load(const std::vector<std::uint8_t>& bytes)
{
    CObjectArchive ar(bytes.data(), bytes.size());
    auto s = std::make_unique<CSurface>();
    s->Serialize(ar);
    // Leftover bytes would mean that reading and writing disagree about the layout.
    EXPECT_EQ(ar.Remaining(), 0u);
    return s;
}

// Offset of the trim-state field: patch count, nv, nu, two flags, colour,
// the name (count + UTF-16 units) and the rational byte come before it.
std::size_t TrimStateOffset(const CSurface& s)
{
    // A five-character name gives 35. A field added or widened ahead of the trim state must be
    // reflected here, or the tests patch the wrong byte.
    return 4 + 4 + 4 + 2 + 2 + 4 + 4 + 2 * s.name.size() + 1;
}

// Restores the version in its destructor, so a failed ASSERT or an exception can't leave an old
// document version set for later tests.
struct VersionGuard {
    ~VersionGuard() { CSurface::SetLoadingDocumentVersion(0xFFFF); }
};

} // namespace

TEST(CSurfaceBase, DefaultSurfaceIsEmptyAndNeutral)
{
    CSurface s;
    EXPECT_EQ(s.CountPatches(), 0);
    // n spans have n + 1 boundaries, so even zero spans count one knot.
    EXPECT_EQ(s.GetKnotCountU(), 1);
    EXPECT_EQ(s.GetKnotCountV(), 1);
    EXPECT_TRUE(s.GetBoundingBox().IsEmpty());
    // The empty box is inverted, with minimum above maximum, so the first point merged in replaces
    // both limits.
    EXPECT_EQ(s.GetBoundingBox().xmin, DBL_MAX);
    EXPECT_EQ(s.GetBoundingBox().zmax, -DBL_MAX);
    EXPECT_EQ(s.PointAt(0.3, 0.4), kOrigin);
    EXPECT_EQ(s.DerivU(0.3, 0.4), kZeroVector);
    EXPECT_EQ(s.GetControlNet().elements.size(), 0u);
    EXPECT_EQ(s.BoundaryCurve(), nullptr);
    EXPECT_EQ(s.ClassifyTrimLoops(), TRIM_NONE);
    EXPECT_TRUE(s.IsSurface());
    // The family code is answered by the concrete patch surfaces only.
    EXPECT_FALSE(s.IsType(GT_SURFACE_FAMILY));

    auto created = std::unique_ptr<CObject>(CRuntimeClass::CreateObject("CSurface"));
    EXPECT_NE(KsDynamicDowncast<CSurface>(created.get()), nullptr);
}

TEST(CSurfaceBase, ChordMissesEmptyBox)
{
    CSurface s;
    // The chord runs through the origin, so an empty box mistaken for a point there would be
    // reported as hit.
    CEdge chord(CVertex(-10, -10, -10), CVertex(10, 10, 10));
    EXPECT_FALSE(s.IsHitByChord(&chord));
    EXPECT_EQ(s.ChordHitParam(&chord), -1.0);
}

TEST(CSurfaceBase, CopyHasNewUidAndIndependentLoops)
{
    CSurface a = MakeTrimmed();
    CSurface b(a);
    EXPECT_NE(a.GetUID(), b.GetUID());
    EXPECT_EQ(b.GetName(), "patch");
    EXPECT_EQ(b.nu, 3);
    // The copy must own its loops: the write below goes into b and must not show in a.
    ASSERT_TRUE(b.trimLoops);
    (*b.trimLoops)[0][0] = CVertex(9, 9, 0);
    EXPECT_EQ((*a.trimLoops)[0][0], CVertex(0.5, 0.5, 0));

    CSurface c;
    c = a;
    EXPECT_NE(c.GetUID(), a.GetUID());
    ASSERT_TRUE(c.trimLoops);
    EXPECT_EQ(c.trimLoops->GetSize(), 2);
    // Assigning from a surface without loops has to clear the existing ones, not just skip the
    // copy.
    c = CSurface();
    EXPECT_FALSE(c.trimLoops);
}

TEST(CSurfaceBase, SelfAssignmentKeepsMesh)
{
    CSurface s = MakeTrimmed();
    s.AddAttachment(new CTrirepAttachment());
    const std::size_t before = s.GetAttachments().size();
    CSurface& ref = s;
    // An assignment that clears its own members before copying would lose the attachment and the
    // loops here.
    s = ref;
    EXPECT_EQ(s.GetAttachments().size(), before);
    EXPECT_EQ(s.trimLoops->GetSize(), 2);
}

TEST(CSurfaceBase, ResetKnotsGivesPatchIndexDomain)
{
    CSurface s;
    s.nu = 3;
    s.nv = 1;
    // Three uneven spans ending at 35. After the reset the range must end at 3, one unit per span,
    // whatever the old values were.
    s.knotsU = CKnots({0.0, 10.0, 30.0, 35.0}, {1, 1, 1, 1}, 0);
    s.ResetKnotsU();
    const BoundingRect r = s.GetParamRange();
    EXPECT_EQ(r.xmin, 0.0);
    EXPECT_EQ(r.xmax, 3.0);
    EXPECT_TRUE(s.knotsU.uniform);
    EXPECT_EQ(s.knotsU.spans, 3);
}

TEST(CSurfaceBase, ArchiveRoundTrip)
{
    CSurface s = MakeTrimmed();
    s.closedU = 1;
    s.rational = true;
    s.SetName("Fläche");
    // Uneven knots, so that a reader falling back to uniform ones would be noticed.
    s.knotsV = CKnots({0.0, 0.25, 2.0}, {1, 1, 1}, 0);
    auto back = Load(Store(s));
    EXPECT_EQ(back->nu, 3);
    EXPECT_EQ(back->nv, 2);
    EXPECT_EQ(back->closedU, 1);
    EXPECT_TRUE(back->IsWeighted());
    EXPECT_EQ(back->GetName(), "Fläche");
    EXPECT_TRUE(back->knotsV.IsEqual(s.knotsV));
    ASSERT_TRUE(back->trimLoops);
    EXPECT_EQ(back->trimLoops->GetSize(), 2);
    EXPECT_EQ((*back->trimLoops)[1][2], CVertex(1.2, 1, 0));
}

TEST(CSurfaceBase, UntrimmedStoresNoLoops)
{
    CSurface s;
    s.nu = s.nv = 1;
    s.ResetKnotsU();
    s.ResetKnotsV();
    const auto bytes = Store(s);
    auto back = Load(bytes);
    // No loops must come back as a null pointer, not as an empty matrix.
    EXPECT_FALSE(back->trimLoops);
}

// The stored trim state is read by the version of the document.
TEST(CSurfaceBase, TrimStateMappedByDocumentVersion)
{
    VersionGuard guard;
    CSurface full;
    full.nu = full.nv = 1;
    full.ResetKnotsU();
    full.ResetKnotsV();
    // Needs the knots set first, because the rectangle is built from the parameter range.
    full.ResetTrim();
    ASSERT_EQ(full.ClassifyTrimLoops(), TRIM_FULL_RECT);
    const auto withLoops = Store(full);

    CSurface plain;
    const auto noLoops = Store(plain);

    // Version 279: a stored 1 still carries a loop record.
    {
        auto bytes = withLoops;
        bytes[TrimStateOffset(full)] = 1;
        CSurface::SetLoadingDocumentVersion(279);
        EXPECT_TRUE(Load(bytes)->trimLoops);
        // Without a loop record behind it the read fails instead of running on.
        CSurface::SetLoadingDocumentVersion(279);
        CObjectArchive ar(noLoops.data(), noLoops.size());
        CSurface t;
        EXPECT_THROW(t.Serialize(ar), CObjectArchiveException);
    }
    // The same stored byte can mean different states: 2 maps to 4 in version 281 but to 2 in
    // version 282. The state also picks the buffer, since 1 goes with a record without loops and
    // the others with one that has them.
    struct Case { std::uint16_t version; std::uint8_t stored; std::int32_t state; } cases[] = {
        {281, 2, 4}, {281, 0, 1}, {280, 3, 8}, {282, 2, 2}, {282, 1, 1},
    };
    for (const Case& c : cases) {
        auto bytes = c.state == 1 ? noLoops : withLoops;
        // The offset must come from the surface whose buffer was chosen, as it depends on the name
        // length.
        const std::size_t at = TrimStateOffset(c.state == 1 ? plain : full);
        bytes[at] = c.stored;
        CSurface::SetLoadingDocumentVersion(c.version);
        CObjectArchive ar(bytes.data(), bytes.size());
        CSurface t;
        t.Serialize(ar);
        EXPECT_EQ(ar.Remaining(), 0u) << c.version << " " << int(c.stored);
        EXPECT_EQ(t.trimLoops != nullptr, c.state != 1) << c.version << " " << int(c.stored);
    }
}

TEST(CSurfaceBase, DamagedRecordLeavesSurfaceUnchanged)
{
    CSurface s = MakeTrimmed();
    auto bytes = Store(s);
    CSurface target = MakeTrimmed();
    target.SetName("keep");
    // Each cut is shorter than the full record, so every read must throw. The same target is
    // reused throughout, so a partial write from any attempt would remain visible afterwards.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 3) {
        CObjectArchive ar(bytes.data(), cut);
        EXPECT_THROW(target.Serialize(ar), CObjectArchiveException);
    }
    EXPECT_EQ(target.GetName(), "keep");
    // Negative span counts are refused.
    bytes[8] = 0xFF; bytes[9] = 0xFF; bytes[10] = 0xFF; bytes[11] = 0xFF;
    // The four bytes just overwritten hold nu, which now reads as -1.
    CObjectArchive ar(bytes.data(), bytes.size());
    EXPECT_THROW(target.Serialize(ar), CObjectArchiveException);
    EXPECT_EQ(target.nu, 3);
}

TEST(CSurfaceBase, SpanCountsMustFitTheirKnotVectors)
{
    // Explicit knots of 2 spans in each direction; the counts are patched.
    CSurface s("k");
    s.nu = 2;
    s.nv = 2;
    s.knotsU = CKnots({0, 0.5, 2}, {1, 1, 1}, 0);
    s.knotsV = s.knotsU;
    const auto good = Store(s);
    // The unpatched record loads, so the exceptions below come from the changed counts.
    EXPECT_EQ(Load(good)->nv, 2);
    // nu sits at offset 8, nv at offset 4.
    const struct {
        std::int32_t nu, nv;
    } cases[] = {{0, 0x7fffffff}, {3, 2}, {2, 1}, {0x7fffffff, 0}};
    // Each count has to match its own knot vector. Checking the product would not do: 0 times
    // 0x7fffffff is 0 and looks harmless. The pairs (3, 2) and (2, 1) are off by one in a single
    // direction.
    for (const auto& c : cases) {
        auto bytes = good;
        std::memcpy(&bytes[4], &c.nv, 4);
        std::memcpy(&bytes[8], &c.nu, 4);
        CObjectArchive ar(bytes.data(), bytes.size());
        CSurface t;
        EXPECT_THROW(t.Serialize(ar), CObjectArchiveException) << c.nu << " " << c.nv;
        // A refused record must leave the fresh surface at its default count.
        EXPECT_EQ(t.nu, 0);
    }
    // Empty knot vectors stand for the uniform boundaries of any count.
    CSurface u("u");
    u.nu = 4;
    u.nv = 1;
    EXPECT_EQ(Load(Store(u))->nu, 4);
}

TEST(CSurfaceBase, ResetTrimIsFullRectangle)
{
    CSurface s = MakeTrimmed();
    EXPECT_EQ(s.ClassifyTrimLoops(), TRIM_TRIMMED);
    s.ResetTrim();
    ASSERT_EQ(s.trimLoops->GetSize(), 1);
    // Four corners plus the repeated first one.
    EXPECT_EQ((*s.trimLoops)[0].GetSize(), 5);
    EXPECT_EQ(s.ClassifyTrimLoops(), TRIM_FULL_RECT);
    // The outer loop still follows the border, so a second loop turns the result into a rectangle
    // with holes.
    s.trimLoops->Add(CVertexArray{{1, 1, 0}, {1.5, 1, 0}, {1, 1.5, 0}, {1, 1, 0}});
    EXPECT_EQ(s.ClassifyTrimLoops(), TRIM_FULL_RECT_HOLES);
}

TEST(CSurfaceBase, LoopsThroughTheCornersThatCutAcrossAreTrimmed)
{
    CSurface s = MakeTrimmed();
    s.ResetTrim();
    const BoundingRect r = s.GetParamRange();
    const CVertex c00(r.xmin, r.ymin, 0), c10(r.xmax, r.ymin, 0), c11(r.xmax, r.ymax, 0), c01(r.xmin, r.ymax, 0);
    const CVertex bottom((r.xmin + r.xmax) / 2, r.ymin, 0);
    struct SCase {
        CVertexArray loop;
        TrimState state;
    };
    // Visiting all corners is not enough, as every segment must run along the border: in the third
    // loop the step from c01 to c10 crosses the interior. Extra points on a side, such as bottom
    // at (1.5, 0), and the choice of starting point don't matter.
    const SCase cases[] = {
        {CVertexArray{c00, bottom, c10, c11, c01, c00}, TRIM_FULL_RECT},   // along the border
        {CVertexArray{c00, c10, c01, c00}, TRIM_TRIMMED},                   // triangle through three corners
        {CVertexArray{c00, c10, c11, c01, c10, c00}, TRIM_TRIMMED},         // all corners, one diagonal
        {CVertexArray{bottom, c10, c11, c01, c00, bottom}, TRIM_FULL_RECT}, // starting inside a side
    };
    for (const SCase& c : cases) {
        (*s.trimLoops)[0] = c.loop;
        EXPECT_EQ(s.ClassifyTrimLoops(), c.state) << c.loop.GetSize();
    }
}

TEST(CSurfaceBase, SectionCacheAnswersNullOutsideAndDrops)
{
    CSurface s = MakeTrimmed();
    EXPECT_EQ(s.GetCutLines(0), nullptr);
    s.cutLineCache = std::make_unique<SectionLineCache>();
    // Slot 0 stays null and slot 1 gets the lines, so the queries below cover a negative index, an
    // empty slot and one past the end.
    s.cutLineCache->resize(2);
    auto lines = std::make_unique<SectionPlaneLines>();
    lines->polylines.push_back(std::make_unique<SectionPolyline>(2));
    (*s.cutLineCache)[1] = std::move(lines);
    EXPECT_EQ(s.GetCutLines(-1), nullptr);
    EXPECT_EQ(s.GetCutLines(0), nullptr);
    EXPECT_EQ(s.GetCutLines(2), nullptr);
    // The caller owns the returned matrix, and likewise the group from CollectCutLines, so both go
    // into a unique_ptr.
    std::unique_ptr<CVertexMatrix> m(s.GetCutLines(1));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetSize(), 1);
    std::unique_ptr<CGroupArray> g(s.CollectCutLines(1e-6));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GetName(), "Cutlines");
    CSurface copy(s);
    // The cache is derived data and is not copied with the surface.
    EXPECT_FALSE(copy.cutLineCache);
    s.ResetCaches();
    EXPECT_FALSE(s.cutLineCache);
}
