#include "TestCurves.h"

#include "geometry/core/CGroupArray.h"
#include "geometry/core/JoinCurves.h"

#include <gtest/gtest.h>

#include <memory>

using namespace grouptest;

namespace {

// Gives the highest cached plane number plus one, not the number of entries: a map holding only
// plane 3 yields 4. The map is ordered, so its last key is the highest. Anything that is not a
// test polyline, or has no cuts, yields 0.
int CacheSize(const CGeo* e)
{
    auto* p = dynamic_cast<const TestPolyline*>(e);
    return p && !p->cuts.empty() ? p->cuts.rbegin()->first + 1 : 0;
}

CGeo* PolylineCurve(const CVertexArray& pts) { return new TestPolyline(pts.Points()); }

// A stand-in surface with cached section polylines per plane.
TestPolyline* Surface(std::map<int, CVertexMatrix> cuts)
{
    // The line from (0, 0) to (1, 1) is only a carrier for the cuts. IsCurve still answers true
    // for it, alongside IsSurface.
    auto* s = Line(0, 0, 1, 1);
    s->surface = true;
    s->cuts = std::move(cuts);
    return s;
}

class Sections : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = GetCurveServices();
        // Starts from a copy of the current services, so entries not replaced here stay as they
        // were.
        SCurveServices s = m_saved;
        s.join = &JoinPolylines;
        s.polylineToCurve = &PolylineCurve;
        s.cutLineCount = &CacheSize;
        SetCurveServices(s);
    }
    // Runs after a failed ASSERT as well, so the replaced services do not leak into later tests.
    void TearDown() override { SetCurveServices(m_saved); }

private:
    SCurveServices m_saved;
};

} // namespace

TEST_F(Sections, GetCutLinesGathersMembersInOrder)
{
    CGroupArray g;
    g.Add(Surface({{0, {{{0, 0, 0}, {1, 0, 0}}}}, {1, {{{5, 5, 0}, {6, 5, 0}}}}}));
    auto* sub = new CGroupArray;
    sub->Add(Surface({{0, {{{1, 0, 0}, {1, 1, 0}}, {{9, 9, 0}, {9, 8, 0}}}}}));
    g.Add(sub);
    // One line from the first surface plus two from the nested one make 3, and index 2 is the
    // nested surface's second line. The plane 1 line stays out.
    std::unique_ptr<CVertexMatrix> m(g.GetCutLines(0));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetSize(), 3);
    EXPECT_EQ((*m)[2][0], CVertex(9, 9, 0));
    // No member has plane 2, and the answer is null rather than an empty matrix.
    EXPECT_EQ(g.GetCutLines(2), nullptr);
}

TEST_F(Sections, CollectCutLinesJoinsPerPlaneNewestFirst)
{
    CGroupArray g;
    g.Add(Surface({{0, {{{0, 0, 0}, {1, 0, 0}}}}}));
    g.Add(Surface({{0, {{{1, 0, 0}, {1, 1, 0}}}}, {1, {{{5, 5, 0}, {6, 5, 0}}, {{7, 7, 0}}}}}));
    std::unique_ptr<CGroupArray> cut(g.CollectCutLines(0.01));
    EXPECT_EQ(cut->GetName(), "Cutlines");
    // Plane 0 joins into one curve, plane 1 gives one (the one-point line
    // is dropped); plane 1's curve stands first.
    ASSERT_EQ(cut->GetSize(), 2);
    EXPECT_EQ(cut->GetAt(0)->GetStartPoint(), CVertex(5, 5, 0));
    // Two lines of two points share the joint (1, 0, 0), which is stored once: 2 + 2 - 1 = 3.
    EXPECT_EQ(PointsOf(cut->GetAt(1)).size(), 3u);

    CGroupArray none;
    // A member without cuts reports a line count of 0; the result is still a named, empty group
    // and not null.
    none.Add(Line(0, 0, 1, 1));
    std::unique_ptr<CGroupArray> empty(none.CollectCutLines(0.01));
    EXPECT_EQ(empty->GetName(), "Cutlines");
    EXPECT_TRUE(empty->IsEmpty());
}

TEST_F(Sections, SectionByPlaneChainsOnePlane)
{
    CGroupArray g("part");
    // This piece starts where the nested one ends, so the chain has to run against member order
    // and across the group boundary.
    g.Add(Surface({{3, {{{1, 0, 0}, {1, 1, 0}}}}}));
    auto* sub = new CGroupArray;
    sub->Add(Surface({{3, {{{0, 0, 0}, {1, 0, 0}}}}}));
    g.Add(sub);
    std::unique_ptr<CGroupArray> s(g.SectionByPlane(3, 0.01));
    EXPECT_EQ(s->GetName(), "part");
    ASSERT_EQ(s->GetSize(), 1);
    EXPECT_EQ(PointsOf(s->GetAt(0)), (std::vector<CVertex>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
}

namespace {

// The tree as text: a group is its name and its members in braces; a leaf is
// "*".
std::string Shape(const CGeo* e)
{
    auto* g = dynamic_cast<const CGroupArray*>(e);
    // A null entity fails the cast too and reads as "*".
    if (!g)
        return "*";
    std::string text = g->GetName() + "{";
    for (int i = 0; i < g->GetSize(); ++i)
        text += Shape(g->GetAt(i));
    return text + "}";
}

// The new group takes over the members, so nested calls build a whole tree with a single owner.
CGroupArray* Group(const std::string& name, std::initializer_list<CGeo*> members)
{
    auto* g = new CGroupArray(name);
    for (CGeo* m : members)
        g->Add(m);
    return g;
}

} // namespace

// Leaves answer null, whatever cut lines they hold: the copy has the tree's
// groups, each with its own name, and nothing else.
TEST_F(Sections, ChainCopyKeepsOnlyTheGroups)
{
    const CVertexMatrix cut{{{0, 0, 0}, {1, 0, 0}}};
    // The unique_ptr makes the rows move-only, so the loop below must take them by reference.
    const struct {
        const char* what;
        std::unique_ptr<CGroupArray> tree;
        const char* shape;
    } cases[] = {
        {"curves", std::unique_ptr<CGroupArray>(Group("part", {Line(0, 0, 1, 0), Line(1, 0, 1, 1)})), "part{}"},
        {"leaves with cut lines", std::unique_ptr<CGroupArray>(Group("part", {Surface({{3, cut}}), Surface({{3, cut}})})),
         "part{}"},
        {"groups of leaves",
         std::unique_ptr<CGroupArray>(Group(
             "part", {Surface({{3, cut}}), Group("a", {Surface({{3, cut}})}), Group("b", {Group("c", {}), Line(0, 0, 1, 1)})})),
         "part{a{}b{c{}}}"},
        {"empty", std::make_unique<CGroupArray>("none"), "none{}"},
    };
    for (const auto& c : cases) {
        // Plane 3 is the one the surfaces have lines for, so the empty braces show leaves being
        // left out, not a plane without lines.
        std::unique_ptr<CGroupArray> copy(c.tree->ChainCopy(3, 0.01));
        ASSERT_TRUE(copy) << c.what;
        EXPECT_EQ(Shape(copy.get()), c.shape) << c.what;
    }
    // The plane's section lines are SectionByPlane's.
    std::unique_ptr<CGroupArray> one(Group("part", {Surface({{3, cut}})}));
    std::unique_ptr<CGroupArray> section(one->SectionByPlane(3, 0.01));
    EXPECT_EQ(Shape(section.get()), "part{*}");
}
