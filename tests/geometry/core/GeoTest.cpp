/*
 * Checks the behaviour entities inherit from CGeo: neutral answers, identity by UID, attribute
 * copying, the flat record, selection, naming and the exception that carries an entity. A small
 * line class overrides a few virtual methods so that base methods built on them have something to
 * work with. Construction enters an entity in a global registry under a new UID and destruction
 * removes it. The UID and name counters are shared by the whole process, so tests compare with
 * values read at run time, and those expecting consecutive numbers must not create entities in
 * between.
 */
#include "geometry/core/CGeo.h"
#include "geometry/core/CGeoException.h"
#include "geometry/core/CTransform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <thread>

namespace {

// A named straight-line stand-in: overrides what the base defaults are
// tested against.
class TestLine : public CGeo {
public:
    TestLine() = default;
    TestLine(const CVertex& a, const CVertex& b) : m_a(a), m_b(b) {}
    GeoType GetType() const override { return GT_EDGE; }
    bool IsEdge() const override { return true; }
    std::string GetName() const override { return m_name; }
    void SetName(const std::string& name) override { m_name = name; }
    CVertex GetStartPoint() const override { return m_a; }
    CVertex GetEndPoint() const override { return m_b; }
    void SetStartPoint(const CVertex& p) override { m_a = p; }
    // Runs linearly from the start at t = 0 to the end at t = 1, matching the parameter range the
    // base class reports.
    CVertex PointAt(double t) const override { return LerpPoint(m_a, m_b, t); }
    // Volume of the cylinder of radius 1 between two x positions.
    double VolumeIntegral(double a, double b) const override { return M_PI * (b - a); }
    // Copy construction gives the result its own UID, so this doubles as a clone in the registry
    // test. The caller owns it.
    CGeo* ToNurbs() const override { return new TestLine(*this); }

    CVertex m_a, m_b{1, 0, 0};
    std::string m_name;
};

}  // namespace

TEST(CGeoTest, DefaultsOfThePlainEntity)
{
    CGeo g;
    EXPECT_NE(g.GetUID(), 0u);
    EXPECT_EQ(g.GetType(), GT_GEO);
    EXPECT_TRUE(g.IsType(GT_GEO));
    EXPECT_FALSE(g.IsType(GT_SPLINE_FAMILY));
    EXPECT_EQ(g.Count(GT_GEO), 1);
    EXPECT_EQ(g.Count(CGeo::GetThisClass()), 1);
    // Counting by class includes base classes: a CGeo also counts as one CObject.
    EXPECT_EQ(g.Count(CObject::GetThisClass()), 1);
    EXPECT_EQ(g.CountElements(), 1);
    EXPECT_TRUE(g.GetBoundingBox().IsEmpty());
    EXPECT_EQ(g.GetStartPoint(), kOrigin);
    EXPECT_EQ(g.GetStartTangent(), kZeroVector);
    EXPECT_EQ(g.GetEndParam(), 1.0);
    EXPECT_EQ(g.ParamOfPoint(CVertex(1, 2, 3)), -1.0);
    // Without extent the minimum lies above the maximum. Folding these two values into a running
    // minimum and maximum therefore leaves both unchanged.
    EXPECT_EQ(g.GetMinY(), DBL_MAX);
    EXPECT_EQ(g.GetMaxY(), -DBL_MAX);
    EXPECT_EQ(g.GetIdent(), 0);
    EXPECT_EQ(g.GetIdentIndex(), -1);
    EXPECT_EQ(g.GetColor(), 0x01000000u);
    EXPECT_EQ(g.GetColor2(), 0x01000000u);
    EXPECT_TRUE(g.IsVisible());
    EXPECT_FALSE(g.IsSelected());
    EXPECT_FALSE(g.IsCurve());
    EXPECT_EQ(g.ToBezier(0.01), nullptr);
    EXPECT_EQ(g.ToCseg(), nullptr);
    EXPECT_EQ(g.ToNurbsCurve(), nullptr);
    EXPECT_TRUE(g.Contains(&g));
    EXPECT_EQ(g.FindByUID(g.GetUID()), &g);
    EXPECT_EQ(g.FindByUID(g.GetUID() + 1), nullptr);

    std::vector<CGeo*> found;
    // The predicate accepts everything, so a single result shows that a plain entity offers only
    // itself.
    g.CollectInto([](const CGeo*) { return true; }, found);
    EXPECT_EQ(found, std::vector<CGeo*>{&g});
    EXPECT_EQ(g.FindIf([](const CGeo* e) { return e->GetType() == GT_EDGE; }), nullptr);
}

TEST(CGeoTest, CreatedByClassName)
{
    std::unique_ptr<CObject> obj(CRuntimeClass::CreateObject("CGeo"));
    ASSERT_NE(obj, nullptr);
    auto* geo = KsDynamicDowncast<CGeo>(obj.get());
    ASSERT_NE(geo, nullptr);
    // Finding the object in the registry shows that creation by class name registers it just as
    // direct construction does.
    EXPECT_EQ(CGeo::FindByUIDGlobal(geo->GetUID()), geo);
    EXPECT_STREQ(geo->GetRuntimeClass()->m_lpszClassName, "CGeo");
}

TEST(CGeoTest, UidsCopiesAndAssignment)
{
    CGeo a;
    CGeo b;
    // Holds only because nothing else creates an entity between the two declarations.
    EXPECT_EQ(b.GetUID(), a.GetUID() + 1);

    a.SetColor(0x01000018);
    a.SetColor2(0x00FF00);
    a.SetIdent(5);
    a.SetIdentIndex(3);
    a.SetSelected(true);
    a.SetHighlighted(true);
    a.SetVisible(0x1000);  // bit 0 clear: hidden

    CGeo copy(a);
    EXPECT_EQ(copy.GetUID(), b.GetUID() + 1);
    EXPECT_EQ(copy.GetColor(), 0x01000018u);
    EXPECT_EQ(copy.GetColor2(), 0x01000000u);  // never copied
    EXPECT_EQ(copy.GetIdent(), 5);
    EXPECT_EQ(copy.GetIdentIndex(), 3);
    EXPECT_TRUE(copy.IsSelected());
    EXPECT_TRUE(copy.IsHighlighted());
    EXPECT_FALSE(copy.IsVisible());
    EXPECT_EQ(CGeo::FindByUIDGlobal(copy.GetUID()), &copy);

    const UID bUid = b.GetUID();
    b.SetColor2(0x123456);
    // Assignment takes over the attributes but neither the UID nor the second colour. Keeping the
    // UID matters because the registry still knows b under it.
    b = a;
    EXPECT_EQ(b.GetUID(), bUid);
    EXPECT_EQ(b.GetColor2(), 0x123456u);
    EXPECT_EQ(b.GetColor(), 0x01000018u);
    EXPECT_EQ(b.GetIdentIndex(), 3);
    b = b;  // self-assignment changes nothing
    EXPECT_EQ(b.GetUID(), bUid);
}

TEST(CGeoTest, FindByUIDGlobalAfterCloneAndDelete)
{
    EXPECT_EQ(CGeo::FindByUIDGlobal(0), nullptr);
    // Held by a raw pointer because the test deletes it halfway, to see its UID vanish from the
    // registry while the clone stays registered.
    auto* line = new TestLine(CVertex(0, 0, 0), CVertex(2, 0, 0));
    const UID uid = line->GetUID();
    std::unique_ptr<CGeo> clone(line->ToNurbs());
    EXPECT_NE(clone->GetUID(), uid);
    EXPECT_EQ(CGeo::FindByUIDGlobal(clone->GetUID()), clone.get());
    EXPECT_EQ(CGeo::FindByUIDGlobal(uid), line);
    delete line;
    EXPECT_EQ(CGeo::FindByUIDGlobal(uid), nullptr);
    EXPECT_EQ(CGeo::FindByUIDGlobal(clone->GetUID()), clone.get());
    EXPECT_EQ(clone->ToNurbsCurve() != nullptr, true);  // edge code: ToNurbs
    delete clone->ToNurbsCurve();
}

TEST(CGeoTest, RegistryUnderConcurrentConstructionAndDestruction)
{
    // Taken as a baseline, so the final check does not depend on the registry being empty at the
    // start.
    const std::size_t before = CGeo::CountRegistered();
    constexpr int kThreads = 8;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<UID>> uids(kThreads);
    std::atomic<bool> done{false};
    std::atomic<long> lookups{0};

    // A reader resolves UIDs while the workers create and destroy entities.
    std::thread reader([&] {
        UID probe = 1;
        while (!done.load()) {
            // The pointer is not dereferenced, because a worker may destroy the entity as soon as
            // the lookup returns.
            if (CGeo* g = CGeo::FindByUIDGlobal(probe))
                (void)g;
            // Cycles through 1 to 100000: after 100000 the remainder is 0 and the probe returns to
            // 1, so it is never 0, which names no entity.
            probe = probe % 100000 + 1;
            ++lookups;
        }
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            std::vector<std::unique_ptr<CGeo>> alive;
            for (int i = 0; i < kPerThread; ++i) {
                alive.push_back(std::make_unique<CGeo>());
                // Every third step adds a copy as well, so copy construction also competes for
                // UIDs. That makes 2000 + 667 = 2667 entities per worker.
                if (i % 3 == 0)
                    alive.push_back(std::make_unique<CGeo>(*alive.back()));
                // Each worker appends only to its own element of a vector sized beforehand, so no
                // lock is needed. When a copy was made, its UID is the one recorded.
                uids[t].push_back(alive.back()->GetUID());
                // Drops the oldest entity on every second step, so removals mix with insertions.
                // The rest go when the vector leaves the thread function.
                if (i % 2 == 1)
                    alive.erase(alive.begin());
            }
        });
    for (auto& w : workers)
        w.join();
    // Set only after all workers are joined, which keeps the reader busy during their whole run.
    done = true;
    reader.join();

    std::set<UID> all;
    for (const auto& v : uids)
        for (UID u : v) {
            EXPECT_TRUE(all.insert(u).second) << "UID handed out twice: " << u;
            // Every recorded entity was destroyed with its worker's vector, so none of the 16000
            // UIDs may still resolve.
            EXPECT_EQ(CGeo::FindByUIDGlobal(u), nullptr);
        }
    EXPECT_EQ(CGeo::CountRegistered(), before);
    EXPECT_GT(lookups.load(), 0);
}

TEST(CGeoTest, FlatRecord)
{
    CGeo plain;
    unsigned char buf[32] = {};
    EXPECT_EQ(plain.SaveFlat(sizeof buf, buf), 0u);  // type 0 writes nothing

    TestLine line;
    line.SetIdent(0x11223344);
    line.SetColor(0x00A0B0C0);
    line.SetColor2(0x01000005);
    line.SetSelected(true);
    line.SetIdentIndex(-2);
    // One byte less than the record needs. The 0xEE filling would reveal a partial write.
    unsigned char small[25];
    std::fill(std::begin(small), std::end(small), 0xEE);
    EXPECT_EQ(line.SaveFlat(sizeof small, small), 26u);
    EXPECT_EQ(small[0], 0xEE);  // too small: nothing written
    // A null buffer yields the required size too, so a caller can ask for it before allocating.
    EXPECT_EQ(line.SaveFlat(26, nullptr), 26u);

    ASSERT_EQ(line.SaveFlat(26, buf), 26u);
    const unsigned char expect[26] = {3,    0,    0,    0,    0x44, 0x33, 0x22, 0x11, 0xC0, 0xB0, 0xA0, 0x00, 5,
                                      0,    0,    1,    1,    0,    1,    0,    0,    0,    0xFE, 0xFF, 0xFF, 0xFF};
    // Comparing raw bytes pins the order and width of the fields. A layout change made to both
    // SaveFlat and LoadFlat would pass the round trip below but fail here.
    EXPECT_EQ(0, std::memcmp(buf, expect, 26));

    TestLine back;
    EXPECT_EQ(back.LoadFlat(buf, 25), 0u);  // short buffer: refused
    // The refusal comes before any field is set, so the target still has its initial ident.
    EXPECT_EQ(back.GetIdent(), 0);
    EXPECT_EQ(back.LoadFlat(buf, 26), 26u);
    EXPECT_EQ(back.GetIdent(), 0x11223344);
    EXPECT_EQ(back.GetColor(), 0x00A0B0C0u);
    EXPECT_EQ(back.GetColor2(), 0x01000005u);
    EXPECT_TRUE(back.IsSelected());
    EXPECT_FALSE(back.IsHighlighted());
    EXPECT_TRUE(back.IsVisible());
    EXPECT_EQ(back.GetIdentIndex(), -2);
}

TEST(CGeoTest, SelectionAndVisibilitySetters)
{
    CGeo g;
    EXPECT_TRUE(g.ToggleSelected());
    EXPECT_TRUE(g.IsSelected());
    EXPECT_FALSE(g.ToggleSelected());

    g.SetIdent(7);
    g.SetSelected(true);
    g.SelectByIdent(8);  // other ident: the selection stays
    EXPECT_TRUE(g.IsSelected());
    g.SetSelected(false);
    g.SelectByIdent(7);
    EXPECT_TRUE(g.IsSelected());
    EXPECT_EQ(g.FindSelected(), &g);
    EXPECT_EQ(g.FindByIdent(7), &g);
    std::vector<CGeo*> sel;
    EXPECT_EQ(g.GetSelected(sel).size(), 1u);

    g.SetVisible(0x1003);
    EXPECT_EQ(g.GetVisibleWord(), 1u);  // only bit 0 is kept
    // Makes the selection follow the hidden state: the entity is visible, so its earlier selection
    // is cleared. ShowSelectedOnly then hides it because it is no longer selected, so the order of
    // the two calls matters.
    g.SelectHidden();
    EXPECT_FALSE(g.IsSelected());
    g.ShowSelectedOnly();
    EXPECT_FALSE(g.IsVisible());
}

TEST(CGeoTest, CurveDefaultsBuiltOnTheOverrides)
{
    TestLine line(CVertex(0, 0, 0), CVertex(3, 4, 0));
    EXPECT_DOUBLE_EQ(line.StartEndDistance(), 5.0);
    // The ends are 5 apart and the tolerance is 10, yet the base class does not call the line
    // closed.
    EXPECT_FALSE(line.IsClosed(10.0));
    line.MoveStartTo(CVertex(3, 0, 0));  // goes through SetStartPoint
    EXPECT_EQ(line.GetStartPoint(), CVertex(3, 0, 0));

    // Bisection for the parameter at which the cylinder volume is reached.
    TestLine axis(CVertex(0, 1, 0), CVertex(10, 1, 0));
    // The cylinder volume is pi times the distance along x, so pi * 2.5 is reached at x = 2.5, a
    // quarter of the way from 0 to 10. A volume beyond the total of 10 pi ends up at parameter 1.
    EXPECT_NEAR(axis.ParamAtVolume(M_PI * 2.5), 0.25, 1e-4);
    EXPECT_NEAR(axis.ParamAtVolume(1e9), 1.0, 1e-4);
    // Degenerate and non-finite extents still terminate.
    TestLine back(CVertex(5, 0, 0), CVertex(1, 0, 0));
    // The line runs towards smaller x, and the answer is the middle of the range 0 to 1.
    EXPECT_EQ(back.ParamAtVolume(1.0), 0.5);
    // The x extent overflows to infinity here. The check mainly demands that the call returns.
    TestLine huge(CVertex(-DBL_MAX, 0, 0), CVertex(DBL_MAX, 0, 0));
    EXPECT_GE(huge.ParamAtVolume(0.0), 0.0);
}

TEST(CGeoTest, MakeUniqueNameUsesOneCounter)
{
    TestLine unnamed;
    // The counter may already have advanced elsewhere, so later numbers are expected relative to
    // n. With n = 1 the names below become Edge_2 and then Edge_2_3.
    const int n = unnamed.MakeUniqueName("");
    EXPECT_GT(n, 0);
    EXPECT_EQ(unnamed.GetName(), "Id_" + std::to_string(n));

    TestLine prefixed;
    EXPECT_EQ(prefixed.MakeUniqueName("Edge"), n + 1);
    EXPECT_EQ(prefixed.GetName(), "Edge_" + std::to_string(n + 1));
    EXPECT_EQ(prefixed.MakeUniqueName("Other"), n + 2);  // the name wins over the prefix
    EXPECT_EQ(prefixed.GetName(), "Edge_" + std::to_string(n + 1) + "_" + std::to_string(n + 2));

    CGeo plain;  // no name to set: the counter still advances
    EXPECT_EQ(plain.MakeUniqueName("X"), n + 3);
    EXPECT_EQ(plain.GetName(), "");
}

TEST(CGeoTest, ExceptionCarriesTheEntity)
{
    CGeo g;
    try {
        // Caught by reference to the base class, which keeps the full object and lets the
        // dynamic_cast below reach the entity.
        throw CGeoException(&g, "Maximum number of patches exceeded.");
    } catch (const CExceptionBase& e) {
        const auto* ge = dynamic_cast<const CGeoException*>(&e);
        ASSERT_NE(ge, nullptr);
        EXPECT_EQ(ge->GetGeo(), &g);
        EXPECT_STREQ(e.what(), "Maximum number of patches exceeded.");
        EXPECT_EQ(e.GetMessage(), "Maximum number of patches exceeded.");
        EXPECT_EQ(e.GetLine(), -1);
        EXPECT_STREQ(e.GetSourceFile(), "???");
        CGeoException copy(*ge);
        EXPECT_EQ(copy.GetGeo(), &g);
    }
}
