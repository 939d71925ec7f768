/*
 * Checks entities that stand in for another entity: proxies with a placement of their own, and a
 * multi-instance. The tests contrast a non-owning proxy, which may outlive its target and then
 * answers with null and defaults, with an owning one, whose clone and deletion take the target
 * along. Predicate searches follow the same split, while lookups by identity also reach a target
 * that is not owned. The live-instance counter shows that ownership handed through a group ends
 * with the curves freed.
 */
#include "TestCurves.h"

#include "geometry/core/CGeoProxy.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CMultiInstanceGeo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace grouptest;

namespace {

// The caller owns the returned group and the group owns its line, so the pointer needs exactly one
// owner: a unique_ptr, an owning proxy or a manual delete.
CGroupArray* NamedGroupWithLine(const std::string& name)
{
    auto* g = new CGroupArray(name);
    g->Add(Line(1, 0, 2, 0));
    return g;
}

} // namespace

TEST(Proxy, PlacementComposesWithTheTargetsGeometry)
{
    std::unique_ptr<CGroupArray> target(NamedGroupWithLine("roll"));
    target->SetColor(0x00ABCDEF);
    CGeoProxy proxy(*target, false);
    EXPECT_EQ(proxy.GetColor(), 0x00ABCDEFu);
    EXPECT_EQ(proxy.GetType(), GT_PROXY);

    CTransform shift, turn;
    shift.Translate(CVektor(10, 0, 0));
    turn.RotateAboutAxis(CVektor(0, 0, 1), std::numbers::pi / 2);
    proxy.Transform(shift);
    proxy.Transform(turn);
    CTransform expected;
    expected.Multiply(shift);
    expected.Multiply(turn);
    EXPECT_EQ(proxy.GetTransform(), expected);

    // Applied to a point the rotation acts first: (1..2, 0) -> (10, 1..2).
    const BoundingBox box = proxy.GetBoundingBox();
    // pi / 2 is rounded, so its cosine comes out near 6e-17 instead of 0, and the box needs a
    // tolerance.
    EXPECT_NEAR(box.xmin, 10, 1e-12);
    EXPECT_NEAR(box.xmax, 10, 1e-12);
    EXPECT_NEAR(box.ymin, 1, 1e-12);
    EXPECT_NEAR(box.ymax, 2, 1e-12);
    EXPECT_EQ(target->GetAt(0)->GetStartPoint(), CVertex(1, 0, 0));  // the target does not move
    EXPECT_EQ(proxy.GetName(), "roll");

    // A group holding the proxy moves the placement only.
    auto* holder = new CGroupArray;
    holder->Add(new CGeoProxy(*target, false));
    CGroupArray root;
    root.Add(holder);
    root.Transform(shift);
    auto* inner = dynamic_cast<CGeoProxy*>(holder->GetAt(0));
    EXPECT_EQ(inner->GetTransform(), shift);
}

TEST(Proxy, DanglingTargetAndNonOwningSearches)
{
    // Kept as a raw pointer because the test deletes the target itself below; line belongs to the
    // target and dangles from that point too.
    auto* target = NamedGroupWithLine("gone");
    auto* line = target->GetAt(0);
    line->SetIdent(42);
    CGeoProxy proxy(*target, false);
    // FindByIdent looks into any target, FindIf only into an owned one.
    EXPECT_EQ(proxy.FindByIdent(42), line);
    EXPECT_EQ(proxy.FindByUID(line->GetUID()), line);
    EXPECT_EQ(proxy.FindIf([&](const CGeo* e) { return e == line; }), nullptr);
    // The proxy offers itself to the predicate even though its unowned target stays closed to it.
    EXPECT_EQ(proxy.FindIf([](const CGeo* e) { return e && e->IsProxy(); }), &proxy);

    delete target;
    EXPECT_EQ(proxy.GetTarget(), nullptr);
    EXPECT_TRUE(proxy.GetBoundingBox().IsEmpty());
    EXPECT_EQ(proxy.GetName(), "Proxy");
    EXPECT_EQ(proxy.FindByIdent(42), nullptr);
    // A clone of a non-owning proxy keeps the target's UID even when the target is gone, whereas
    // an owning proxy's clone gets a target with a new UID.
    std::unique_ptr<CGeo> copy(proxy.Clone());
    EXPECT_EQ(dynamic_cast<CGeoProxy&>(*copy).GetTargetUID(), proxy.GetTargetUID());

    // An empty target gives the empty box, not infinities.
    CGroupArray empty;
    CGeoProxy onEmpty(empty, false);
    EXPECT_TRUE(onEmpty.GetBoundingBox().IsEmpty());
}

TEST(Proxy, OwningProxyCopiesAndDeletesItsTarget)
{
    // Counts test curves, not groups or proxies, and is read outside the inner scope so that
    // root's destructor has run before the comparison.
    const int before = g_live;
    {
        auto* target = NamedGroupWithLine("owned");
        auto* proxy = new CGeoProxy(*target, true);
        const UID targetUid = target->GetUID();
        std::unique_ptr<CGeo> clone(proxy->Clone());
        auto& copy = dynamic_cast<CGeoProxy&>(*clone);
        EXPECT_NE(copy.GetUID(), proxy->GetUID());
        EXPECT_NE(copy.GetTargetUID(), targetUid);
        ASSERT_TRUE(copy.OwnsTarget());
        EXPECT_EQ(copy.GetTarget()->GetName(), "owned");
        // Deletes the clone together with its own target, so copy must not be used from here on.
        clone.reset();
        EXPECT_EQ(CGeo::FindByUIDGlobal(targetUid), target);  // the first target survives

        // Collecting through a group finds the owned target's content, not
        // the proxy.
        CGroupArray root;
        // root now owns the proxy, which owns the target; leaving the scope deletes the whole
        // chain down to the line.
        root.Add(proxy);
        std::vector<CGeo*> all;
        root.CollectInto([](const CGeo* e) { return e != nullptr; }, all);
        EXPECT_EQ(all, (std::vector<CGeo*>{target->GetAt(0)}));
        EXPECT_EQ(root.FindIf([&](const CGeo* e) { return e == target->GetAt(0); }), target->GetAt(0));
    }
    EXPECT_EQ(g_live, before);
}

TEST(MultiInstance, CopyClonesTheTargetAndSearchesGoThrough)
{
    CTransform step;
    step.Translate(CVektor(0, 0, 5));
    auto* target = NamedGroupWithLine("pass");
    CMultiInstanceGeo multi(target, 7, CVektor(0.5, 0.25, 0), step);
    EXPECT_EQ(multi.GetType(), GT_MULTIINSTANCE);
    EXPECT_EQ(multi.FindIf([&](const CGeo* e) { return e == target->GetAt(0); }), target->GetAt(0));
    std::vector<CGeo*> all;
    multi.CollectInto([](const CGeo* e) { return e != nullptr; }, all);
    // The predicate accepts every non-null entity, yet the 7 instances do not multiply the result:
    // the target's content is collected once.
    EXPECT_EQ(all.size(), 1u);

    std::unique_ptr<CGeo> clone(multi.Clone());
    auto& copy = dynamic_cast<CMultiInstanceGeo&>(*clone);
    EXPECT_EQ(copy.GetInstanceCount(), 7u);
    EXPECT_EQ(copy.GetInstanceVector(), CVektor(0.5, 0.25, 0));
    EXPECT_EQ(copy.GetTransform(), step);
    ASSERT_NE(copy.GetTarget(), nullptr);
    // A different pointer with the same name shows a deep copy rather than a shared target.
    EXPECT_NE(copy.GetTarget(), target);
    EXPECT_EQ(copy.GetTarget()->GetName(), "pass");
}
