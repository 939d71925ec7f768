#include "TestCurves.h"

#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoProxy.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CGroupList.h"
#include "geometry/core/JoinCurves.h"
#include "geometry/core/ParallelOnDemand.h"
#include "platform/CObjectArchive.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace grouptest;

namespace {

// [a, sub [b, c], d]: a and d lines, b and c lines inside a named sub-group.
struct Tree {
    std::unique_ptr<CGroupArray> root = std::make_unique<CGroupArray>("root");
    TestPolyline* a = Line(0, 0, 1, 0);
    TestPolyline* b = Line(1, 0, 2, 0);
    TestPolyline* c = Line(2, 0, 3, 0);
    TestPolyline* d = Line(3, 0, 4, 0);
    CGroupArray* sub = new CGroupArray("sub");
    Tree()
    {
        sub->Add(b);
        sub->Add(c);
        root->Add(a);
        root->Add(sub);
        root->Add(d);
    }
};

} // namespace

TEST(GroupOwnership, DeletingAGroupDeletesEveryMemberOnce)
{
    const int before = g_live;
    {
        Tree t;
        t.sub->Add(nullptr);  // null entries are skipped, never deleted
        EXPECT_EQ(g_live, before + 4);
    }
    EXPECT_EQ(g_live, before);
}

TEST(GroupOwnership, DeleteSelectedAndDeleteIf)
{
    const int before = g_live;
    Tree t;
    t.a->SetSelected(true);
    t.c->SetSelected(true);
    t.root->DeleteSelected();
    ASSERT_EQ(t.root->GetSize(), 2);
    EXPECT_EQ(t.root->GetAt(0), t.sub);
    EXPECT_EQ(t.sub->GetSize(), 1);
    EXPECT_EQ(t.sub->GetAt(0), t.b);
    EXPECT_EQ(g_live, before + 2);

    // A matching group goes whole.
    t.root->DeleteIf([&](const CGeo* e) { return e == t.sub; });
    EXPECT_EQ(t.root->GetSize(), 1);
    EXPECT_EQ(g_live, before + 1);
}

TEST(GroupOwnership, AssignmentFromOwnMemberAndSwap)
{
    const int before = g_live;
    Tree t;
    const UID bUid = t.b->GetUID();
    // The source lies below the target: it must be copied before the
    // target drops its members.
    *t.root = *t.sub;
    EXPECT_EQ(t.root->GetName(), "sub");
    EXPECT_EQ(t.root->GetSize(), 2);  // members without a copy leave null entries
    EXPECT_EQ(CGeo::FindByUIDGlobal(bUid), nullptr);
    EXPECT_EQ(g_live, before);

    // Swap hands members over as they are: nothing is lost or copied.
    CGroupArray x("x"), y("y");
    auto* p = Line(0, 0, 1, 1);
    x.Add(p);
    x.SetColor(0x123);
    x.Swap(y);
    EXPECT_EQ(x.GetName(), "y");
    EXPECT_TRUE(x.IsEmpty());
    ASSERT_EQ(y.GetSize(), 1);
    EXPECT_EQ(y.GetAt(0), p);
    EXPECT_EQ(y.GetColor(), 0x123u);
}

TEST(GroupStructure, SimplifyAddFlatRemoveNulls)
{
    const int before = g_live;
    auto* empty = new CGroupArray("empty");
    auto* inner = new CGroupArray("inner");
    auto* a = Line(0, 0, 1, 0);
    auto* b = Line(1, 0, 2, 0);
    inner->Add(a);
    inner->Add(b);
    CGroupArray outer("outer");
    outer.Add(empty);
    outer.Add(inner);
    outer.Simplify();
    EXPECT_EQ(outer.GetName(), "inner");
    ASSERT_EQ(outer.GetSize(), 2);
    EXPECT_EQ(outer.GetAt(0), a);  // taken over, not copied
    EXPECT_EQ(g_live, before + 2);

    // AddFlat descends into plain groups and takes their members over.
    CGroupArray flat;
    auto* holder = new CGroupArray;
    auto* nested = new CGroupArray;
    auto* c = Line(0, 0, 0, 1);
    nested->Add(c);
    holder->Add(nested);
    holder->Add(nullptr);
    flat.AddFlat(holder);
    ASSERT_EQ(flat.GetSize(), 1);
    EXPECT_EQ(flat.GetAt(0), c);
    nested->ReleaseAll();
    holder->DetachMembers();  // deletes the emptied sub-group, keeps c
    delete holder;
    EXPECT_EQ(g_live, before + 3);

    CGroupArray withNulls;
    auto* sub = new CGroupArray;
    sub->Add(nullptr);
    sub->Add(Line(0, 0, 1, 1));
    withNulls.Add(nullptr);
    withNulls.Add(sub);
    withNulls.RemoveNulls();
    EXPECT_EQ(withNulls.GetSize(), 1);
    EXPECT_EQ(sub->GetSize(), 1);
    EXPECT_EQ(withNulls.CountElements(), 3);
}

TEST(GroupSearch, ByUidIdentPredicateAndPosition)
{
    Tree t;
    EXPECT_EQ(t.root->FindByUID(t.c->GetUID()), t.c);
    EXPECT_EQ(t.root->FindByUID(t.sub->GetUID()), t.sub);
    EXPECT_EQ(t.root->FindByUID(0), nullptr);

    // SetIdent passes on to the members only; the group can still match.
    t.sub->SetIdent(7);
    EXPECT_EQ(t.sub->GetIdent(), kGeoIdentNone);
    EXPECT_EQ(t.root->FindByIdent(7), t.b);
    t.root->SetIdent(0);
    EXPECT_EQ(t.root->FindByIdent(0), t.root.get());

    // Pre-order meets the container first, post-order its content.
    auto any = [](const CGeo* e) { return e != nullptr; };
    EXPECT_EQ(t.root->FindIf(any), t.root.get());
    EXPECT_EQ(t.root->FindIfPostOrder(any), t.a);
    auto inSub = [&](const CGeo* e) { return e == t.sub || e == t.c; };
    EXPECT_EQ(t.root->FindIf(inSub), t.sub);
    EXPECT_EQ(t.root->FindIfPostOrder(inSub), t.c);
    EXPECT_TRUE(t.root->Contains(t.c));
    EXPECT_FALSE(t.sub->Contains(t.a));

    // [a, group [b, c]]: the second spline is b.
    EXPECT_EQ(t.root->GetNthOfType(GT_CSEG, 1), t.b);
    EXPECT_EQ(t.root->GetNthOfType(GT_CSEG, 3), t.d);
    EXPECT_EQ(t.root->GetNthOfType(GT_CSEG, 4), nullptr);
    EXPECT_EQ(t.root->GetNthOfClass(KS_RUNTIME_CLASS(CGroupArray), 0), t.sub);
    EXPECT_EQ(t.root->FindByType(GT_GROUP), t.root.get());

    EXPECT_EQ(t.root->Count(GT_GROUP), 2);
    EXPECT_EQ(t.root->Count(GT_CSEG), 4);
    EXPECT_EQ(t.root->Count(KS_RUNTIME_CLASS(CGeo)), 6);
    EXPECT_EQ(t.root->CountLeaves(), 4);
    EXPECT_EQ(t.root->CountElements(), 6);
    CGroupArray empty;
    EXPECT_EQ(empty.CountLeaves(), 0);
    EXPECT_EQ(empty.CountElements(), 1);

    auto isLine = [](const CGeo* e) { return e && e->GetType() == GT_CSEG; };
    EXPECT_EQ(t.root->FindNextIf(-1, isLine), 0);
    EXPECT_EQ(t.root->FindNextIf(0, isLine), 2);
    EXPECT_EQ(t.root->FindNextIf(2, isLine), 3);  // end position
    EXPECT_EQ(t.root->FindPrevIf(2, isLine), 0);
    EXPECT_EQ(t.root->FindPrevIf(0, isLine), 3);
}

TEST(GroupRecursion, AttributesPassOnByTheirRules)
{
    Tree t;
    t.root->SetVisible(0);
    EXPECT_FALSE(t.root->IsVisible());
    EXPECT_TRUE(t.c->IsVisible());
    t.root->SetVisible(0x1000);
    EXPECT_FALSE(t.sub->IsVisible());
    EXPECT_FALSE(t.c->IsVisible());

    t.root->SetColor(0x0000FF);
    EXPECT_EQ(t.root->GetColor(), 0x0000FFu);
    EXPECT_EQ(t.c->GetColor(), 0x0000FFu);
    t.root->SetColor2(0x00FF00);
    EXPECT_EQ(t.c->GetColor2(), kColorNone);

    t.root->SetHighlighted(true);
    EXPECT_FALSE(t.root->IsHighlighted());
    EXPECT_TRUE(t.c->IsHighlighted());

    t.root->SetSelected(true);
    EXPECT_TRUE(t.root->IsSelected());
    std::vector<CGeo*> sel;
    t.root->GetSelected(sel);
    EXPECT_EQ(sel, (std::vector<CGeo*>{t.a, t.b, t.c, t.d}));
}

TEST(GroupGeometry, TransformReverseEndsAndBox)
{
    Tree t;
    CTransform move;
    move.Translate(CVektor(0, 5, 0));
    t.root->Transform(move);
    EXPECT_EQ(t.c->GetEndPoint(), CVertex(3, 5, 0));
    EXPECT_EQ(t.root->GetBoundingBox(), BoundingBox(0, 4, 5, 5, 0, 0));

    // A group of curves starts where its first leaf starts and ends where
    // its last leaf ends.
    EXPECT_EQ(t.root->GetStartPoint(), CVertex(0, 5, 0));
    EXPECT_EQ(t.root->GetEndPoint(), CVertex(4, 5, 0));
    t.root->SetEndPoint(CVertex(9, 9, 0));
    EXPECT_EQ(t.d->GetEndPoint(), CVertex(9, 9, 0));

    t.root->Reverse();
    EXPECT_EQ(t.root->GetAt(0), t.d);
    EXPECT_EQ(t.sub->GetAt(0), t.c);
    EXPECT_EQ(t.root->GetStartPoint(), CVertex(9, 9, 0));
    EXPECT_EQ(t.root->GetEndPoint(), CVertex(0, 5, 0));

    CGroupArray empty;
    EXPECT_EQ(empty.GetStartPoint(), CVertex());
    EXPECT_EQ(empty.GetEndPoint(), CVertex());
    EXPECT_TRUE(empty.GetBoundingBox().IsEmpty());
}

TEST(GroupConversion, ConvertMembersAndPolylines)
{
    Tree t;
    std::unique_ptr<CGroupArray> conv(t.root->ConvertMembers([](const CGeo* e) -> CGeo* {
        return e->GetEndPoint().x > 2.5 ? new TestPolyline(*dynamic_cast<const TestPolyline*>(e)) : nullptr;
    }));
    EXPECT_EQ(conv->GetName(), "root");
    ASSERT_EQ(conv->GetSize(), 2);  // the converted sub-group and d
    EXPECT_EQ(dynamic_cast<CGroupArray*>(conv->GetAt(0))->GetSize(), 1);

    std::unique_ptr<CVertexMatrix> lines(t.root->ToPolylineSet(0, 0.1, 1000));
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->GetSize(), 2);  // only direct members that answer
    CGroupArray empty;
    EXPECT_EQ(empty.ToPolylineSet(0, 0.1, 1000), nullptr);

    EXPECT_EQ(t.root->SumOver([](const CGeo* e) { return e->IsGroup() ? 0 : 1; }), 2);
}

TEST(GroupArchive, RoundTripAndHostileBytes)
{
    CGroupArray g("outer");
    auto* inner = new CGroupArray("inner");
    inner->Add(new CGroupArray("leaf"));
    g.Add(inner);
    g.Add(nullptr);
    CObjectArchive out;
    g.Serialize(out);

    CObjectArchive in(out.GetBuffer().data(), out.GetBuffer().size());
    CGroupArray back;
    back.Serialize(in);
    EXPECT_EQ(back.GetName(), "outer");
    ASSERT_EQ(back.GetSize(), 2);
    auto* backInner = dynamic_cast<CGroupArray*>(back.GetAt(0));
    ASSERT_TRUE(backInner);
    EXPECT_EQ(backInner->GetName(), "inner");
    EXPECT_EQ(backInner->GetSize(), 1);
    EXPECT_EQ(back.GetAt(1), nullptr);

    // Every truncation fails cleanly and leaves the group as it was.
    const auto& bytes = out.GetBuffer();
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        CObjectArchive cut(bytes.data(), n);
        CGroupArray target("kept");
        EXPECT_THROW(target.Serialize(cut), CObjectArchiveException) << n;
        EXPECT_EQ(target.GetName(), "kept");
    }

    // A class name that is no entity is refused.
    CObjectArchive bad;
    bad << std::string("x");
    bad.WriteCount(1);
    bad << std::string("CObject");
    CObjectArchive badIn(bad.GetBuffer().data(), bad.GetBuffer().size());
    EXPECT_THROW(back.Serialize(badIn), CObjectArchiveException);
}

TEST(GroupList, OwnsItsEntriesAndAnswersDefaults)
{
    const int before = g_live;
    {
        CGroupList list;
        list.GetList().push_back(Line(0, 0, 1, 1));
        list.GetList().push_back(Line(1, 1, 2, 2));
        EXPECT_EQ(list.GetType(), GT_GEO);
        EXPECT_EQ(list.FindIf([](const CGeo* e) { return e && e->IsCurve(); }), nullptr);
        EXPECT_EQ(list.CountElements(), 1);
    }
    EXPECT_EQ(g_live, before);
}

TEST(GroupCopy, ClonesMembersInOrderWithNullsForUncopyable)
{
    CGroupArray g("src");
    auto* e = new CEdge(CVertex(0, 0, 0), CVertex(1, 2, 3));
    e->SetIdent(5);
    auto* sub = new CGroupArray("sub");
    sub->Add(new CGeoVertex(4, 5, 6));
    g.Add(e);
    g.Add(Line(0, 0, 1, 1));  // no copy: leaves a null entry
    g.Add(sub);
    g.Add(nullptr);           // dropped by the copy
    g.SetColor2(0x77);

    CGroupArray copy(g);
    EXPECT_EQ(copy.GetName(), "src");
    EXPECT_NE(copy.GetUID(), g.GetUID());
    EXPECT_EQ(copy.GetColor2(), kColorNone);
    ASSERT_EQ(copy.GetSize(), 3);
    auto* ce = dynamic_cast<CEdge*>(copy.GetAt(0));
    ASSERT_TRUE(ce);
    EXPECT_NE(ce, e);
    EXPECT_EQ(ce->GetEndPoint(), CVertex(1, 2, 3));
    EXPECT_EQ(ce->GetIdent(), 5);
    EXPECT_EQ(copy.GetAt(1), nullptr);
    auto* csub = dynamic_cast<CGroupArray*>(copy.GetAt(2));
    ASSERT_TRUE(csub);
    EXPECT_NE(csub, sub);
    EXPECT_EQ(csub->GetAt(0)->GetStartPoint(), CVertex(4, 5, 6));
    EXPECT_EQ(copy.CountElements(), 4);
    copy.RemoveNulls();
    EXPECT_EQ(copy.GetSize(), 2);

    // Flat copies of the leaves only.
    CGroupArray flat;
    flat.AddFlatCopies(&g);
    ASSERT_EQ(flat.GetSize(), 3);
    EXPECT_TRUE(flat.GetAt(0)->IsEdge());
    EXPECT_EQ(flat.GetAt(1), nullptr);
    EXPECT_TRUE(flat.GetAt(2)->IsVertex());
}

namespace {

// Stands in for the surface code: wall, bottom and top of one contour.
void LetterContour(CGroupArray& letter, const CVertexArray& contour, const std::string& name)
{
    for (double z : {-0.2, -0.2, 0.2}) {
        auto* part = new TestPolyline(contour.Points());
        CTransform lift;
        lift.Translate(CVektor(0, 0, z));
        part->Transform(lift);
        part->SetName(name);
        letter.Add(part);
    }
}

} // namespace

TEST(GroupLetter, SolidLetterIsScaledPerContour)
{
    const SCurveServices saved = GetCurveServices();
    SCurveServices s = saved;
    s.solidContour = &LetterContour;
    SetCurveServices(s);
    CGroupArray x('X', 10.0);
    CGroupArray y('Y' + 128, 1.0);  // the code counts modulo 128
    CGroupArray none('?', 1.0);
    SetCurveServices(saved);

    ASSERT_EQ(x.GetSize(), 3);
    EXPECT_EQ(x.GetAt(0)->GetName(), "X");
    const BoundingBox box = x.GetAt(0)->GetBoundingBox();
    EXPECT_NEAR(box.xmin, 0.0, 1e-12);
    EXPECT_NEAR(box.xmax, 9.35, 1e-12);
    EXPECT_NEAR(box.ymax, 10.0, 1e-12);
    EXPECT_NEAR(x.GetAt(2)->GetStartPoint().z, 2.0, 1e-12);
    EXPECT_EQ(y.GetSize(), 3);
    EXPECT_TRUE(none.IsEmpty());
}

namespace {

// A loop over a group's members that goes parallel on demand runs every
// item once, whether its work ends within the budget on the calling thread
// or the rest is shared out to a team (where an item runs is left
// untested: a busy machine may hold the calling thread past the budget).
struct SOnDemandCase {
    const char* name;
    long count;
    long slowItems; // items that each outlast the budget
};

class GroupParallelOnDemand : public ::testing::TestWithParam<SOnDemandCase> {};

TEST_P(GroupParallelOnDemand, RunsEveryItemOnce)
{
    const SOnDemandCase c = GetParam();
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(c.count));
    ForEachIndexOnDemand(c.count, [&](long k) {
        if (k < c.slowItems)
            std::this_thread::sleep_for(kSerialBudget + std::chrono::milliseconds(1));
        ++runs[static_cast<std::size_t>(k)];
    });
    for (long k = 0; k < c.count; ++k)
        EXPECT_EQ(runs[static_cast<std::size_t>(k)].load(), 1) << "item " << k;
}

INSTANTIATE_TEST_SUITE_P(Loops, GroupParallelOnDemand,
                         ::testing::Values(SOnDemandCase{"Empty", 0, 0}, SOnDemandCase{"One", 1, 0},
                                           SOnDemandCase{"QuickItems", 1000, 0},
                                           SOnDemandCase{"FirstOutlastsTheBudget", 50, 1},
                                           SOnDemandCase{"SeveralSlow", 12, 4}),
                         [](const ::testing::TestParamInfo<SOnDemandCase>& info) { return info.param.name; });

// Items that outlast the budget, so that the loop is shared out past the first.
void OutlastBudget()
{
    std::this_thread::sleep_for(kSerialBudget + std::chrono::milliseconds(1));
}

// Loops started within shared items, and loops shared out by two threads at
// once, run every item once and return: the helpers serve one loop at a
// time, and a loop that finds them taken must neither wait for them nor
// lose items.
TEST(GroupParallelOnDemandLoops, LoopsWithinItemsAndSideBySideRunEveryItemOnce)
{
    constexpr long kOuter = 6, kInner = 5;
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(kOuter * kInner));
    ForEachIndexOnDemand(kOuter, [&](long outer) {
        ForEachIndexOnDemand(kInner, [&](long inner) {
            OutlastBudget();
            ++runs[static_cast<std::size_t>(outer * kInner + inner)];
        });
    });
    for (std::size_t k = 0; k < runs.size(); ++k)
        EXPECT_EQ(runs[k].load(), 1) << "nested item " << k;

    constexpr long kEach = 12;
    std::vector<std::atomic<int>> sideBySide(static_cast<std::size_t>(2 * kEach));
    const auto loop = [&](long offset) {
        ForEachIndexOnDemand(kEach, [&](long k) {
            OutlastBudget();
            ++sideBySide[static_cast<std::size_t>(offset + k)];
        });
    };
    std::thread other(loop, kEach);
    loop(0);
    other.join();
    for (std::size_t k = 0; k < sideBySide.size(); ++k)
        EXPECT_EQ(sideBySide[k].load(), 1) << "side-by-side item " << k;
}

// A loop shared out over the threads its caller asks for runs no more items
// at once than that, whether the helpers take it or (while another loop has
// them) a team does.
TEST(GroupParallelOnDemandLoops, LoopsKeepToTheThreadsAskedFor)
{
    if (omp_get_max_threads() < 3)
        GTEST_SKIP() << "needs three threads or more";
    constexpr int kAskedFor = 2;
    std::atomic<int> running{0}, widest{0};
    const auto item = [&](long) {
        const int now = ++running;
        int seen = widest.load();
        while (now > seen && !widest.compare_exchange_weak(seen, now)) {
        }
        OutlastBudget();
        --running;
    };
    const auto shareOut = [&] {
        auto body = item;
        ShareOutIndices(0, 12, [](void* context, long k) { (*static_cast<decltype(body)*>(context))(k); }, &body,
                        kAskedFor);
    };
    shareOut();
    EXPECT_LE(widest.load(), kAskedFor) << "helpers";

    // A second thread holds the helpers with a loop of its own meanwhile.
    std::atomic<bool> holding{false}, done{false};
    auto hold = [&](long) {
        holding = true;
        while (!done)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    };
    std::thread other([&] {
        ShareOutIndices(0, 64, [](void* context, long k) { (*static_cast<decltype(hold)*>(context))(k); }, &hold);
    });
    while (!holding)
        std::this_thread::yield();
    widest = 0;
    shareOut();
    done = true;
    other.join();
    EXPECT_LE(widest.load(), kAskedFor) << "a team of the caller's own";
}

// A shared item's OpenMP regions get one thread, as a nested region in a
// team did: an item that sized its work by the team would otherwise start
// a full team on every helper.
TEST(GroupParallelOnDemandLoops, RegionsWithinSharedItemsGetOneThread)
{
    std::atomic<int> widest{0};
    ForEachIndexOnDemand(8, [&](long k) {
        if (k == 0) {
            OutlastBudget();
            return;
        }
        int threads = 0;
#pragma omp parallel
        {
#pragma omp single
            threads = omp_get_num_threads();
        }
        int seen = widest.load();
        while (threads > seen && !widest.compare_exchange_weak(seen, threads)) {
        }
    });
    EXPECT_EQ(widest.load(), 1);
}

// A loop whose helpers the system refuses to start runs its items on the
// threads there are and returns; afterwards the helpers still serve loops.
// (Thread creation fails in a fresh process whose threads' default stack
// cannot be mapped.)
TEST(GroupParallelOnDemandLoops, HelpersThatCannotStartLeaveTheItemsToTheCaller)
{
    // A fresh process: this one's helpers are already running.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto loopWithoutThreads = [] {
        pthread_attr_t attr;
        if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, std::size_t{1} << 50) != 0 ||
            pthread_setattr_default_np(&attr) != 0)
            std::exit(2);
        omp_set_num_threads(4);
        bool allOnce = true;
        for (int loop = 0; loop < 2; ++loop) {
            std::vector<std::atomic<int>> runs(8);
            ForEachIndexOnDemand(8, [&](long k) {
                OutlastBudget();
                ++runs[static_cast<std::size_t>(k)];
            });
            for (const std::atomic<int>& r : runs)
                allOnce = allOnce && r.load() == 1;
        }
        std::exit(allOnce ? 0 : 1);
    };
    EXPECT_EXIT(loopWithoutThreads(), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

// The guarded loop raises a body's exception after every other item ran.
TEST(GroupParallelOnDemandLoops, GuardedLoopRaisesAfterTheOthersRan)
{
    std::vector<std::atomic<int>> runs(10);
    EXPECT_THROW(ForEachIndexOnDemandGuarded(10,
                                             [&](long k) {
                                                 OutlastBudget();
                                                 ++runs[static_cast<std::size_t>(k)];
                                                 if (k == 4)
                                                     throw std::runtime_error("item 4");
                                             }),
                 std::runtime_error);
    for (std::size_t k = 0; k < runs.size(); ++k)
        EXPECT_EQ(runs[k].load(), 1) << "item " << k;
}

} // namespace
