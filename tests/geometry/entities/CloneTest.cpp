/*
 * Checks how entities are copied, searched for in groups and turned into chains of curve segments.
 * Clone has to return a new entity of the same class with its own UID, or null where the class has
 * no copy. The group tests share the Tree fixture, whose fixed layout supplies the expected
 * positions and counts. Copies own their members, whereas collected groups only borrow them and
 * must be detached before they are destroyed.
 */
#include "geometry/core/CConic.h"
#include "geometry/core/CConical.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoPlane.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CMultiInstanceGeo.h"
#include "geometry/core/CWireframeAttachment.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CPlaneSurf.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(GeoCloneTest, CopiesAttributesExceptSecondColour)
{
    CEdge e(CVertex(1, 2, 3), CVertex(4, 5, 6));
    e.SetSelected(true);
    e.SetHighlighted(true);
    e.SetIdent(5);
    e.SetColor(0x01000018u);
    e.SetColor2(0x00123456u);
    e.AddAttachment(new CWireframeAttachment());

    std::unique_ptr<CGeo> c(e.Clone());
    auto* copy = dynamic_cast<CEdge*>(c.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetUID(), e.GetUID());
    // The copy is entered in the global registry under its own UID, so a lookup finds the copy and
    // not its source.
    EXPECT_EQ(CGeo::FindByUIDGlobal(copy->GetUID()), copy);
    EXPECT_TRUE(copy->IsSelected());
    EXPECT_TRUE(copy->IsHighlighted());
    EXPECT_EQ(copy->GetIdent(), 5);
    EXPECT_EQ(copy->GetColor(), 0x01000018u);
    // The second colour was set on the source, yet the copy reports none.
    EXPECT_EQ(copy->GetColor2(), kColorNone);
    EXPECT_EQ(copy->start, e.start);
    EXPECT_EQ(copy->end, e.end);
    // Its own copy of the copyable attachment, not the source's.
    ASSERT_NE(copy->GetAttachment<CWireframeAttachment>(), nullptr);
    // Two separate objects, so deleting one entity can't leave the other with a dangling
    // attachment.
    EXPECT_NE(copy->GetAttachment<CWireframeAttachment>(), e.GetAttachment<CWireframeAttachment>());

    // Independent of its source.
    copy->SetStartPoint(CVertex(9, 9, 9));
    EXPECT_EQ(e.start, CVertex(1, 2, 3));
}

TEST(GeoCloneTest, VertexAndKindsWithoutCopy)
{
    const CGeoVertex v(7, 8, 9);
    std::unique_ptr<CGeo> c(v.Clone(0));
    auto* copy = dynamic_cast<CGeoVertex*>(c.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPoint(), CVertex(7, 8, 9));

    const CGeo plain;
    EXPECT_EQ(plain.Clone(), nullptr);
}

TEST(GeoCloneTest, HasTypeAboveVertex)
{
    const CGeoVertex v;
    const CEdge e;
    const CGeo g;
    // Null is allowed and answers false, as does a plain CGeo, so callers need no check of their
    // own.
    EXPECT_FALSE(HasTypeAboveVertex(nullptr));
    EXPECT_FALSE(HasTypeAboveVertex(&v));
    EXPECT_FALSE(HasTypeAboveVertex(&g));
    EXPECT_TRUE(HasTypeAboveVertex(&e));
}

// ---- groups: clone, collection, selection and owner search --------------------

namespace {

// root: [edge e1, sub: [vertex v, edge e2, conical], plane]
struct Tree {
    // Only root is held by value. The members are raw pointers that Tree never deletes: Add hands
    // them to their group, and destroying root takes the whole tree with it. Deleting one of them
    // in a test would free it twice.
    CGroupArray root{"root"};
    CEdge* e1 = new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0));
    CGroupArray* sub = new CGroupArray("sub");
    CGeoVertex* v = new CGeoVertex(1, 2, 3);
    CEdge* e2 = new CEdge(CVertex(5, 0, 0), CVertex(6, 0, 0));
    CConical* cone = new CConical();
    CGeoPlane* plane = new CGeoPlane(kOrigin, kAxisZ);

    Tree()
    {
        // The order of the Add calls fixes the positions the tests rely on: sub is at 1 and plane
        // at 2 in root, while v, e2 and cone are at 0, 1 and 2 in sub.
        root.Add(e1);
        sub->Add(v);
        sub->Add(e2);
        sub->Add(cone);
        root.Add(sub);
        root.Add(plane);
    }
};

}  // namespace

TEST(GeoCloneTest, GroupCopyHoldsNullWhereAMemberHasNoCopy)
{
    Tree t;
    // Counted after the tree is built, so the difference seen later comes from the copy alone.
    const std::size_t live = CGeo::CountRegistered();
    {
        std::unique_ptr<CGeo> c(t.root.Clone());
        auto* g = dynamic_cast<CGroupArray*>(c.get());
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetName(), "root");
        ASSERT_EQ(g->GetSize(), 3);
        auto* s = dynamic_cast<CGroupArray*>(g->GetAt(1));
        ASSERT_NE(s, nullptr);
        EXPECT_NE(s, t.sub);
        ASSERT_EQ(s->GetSize(), 3);
        // The slot is kept as null instead of being dropped, so the copy has the same size and
        // positions as its source. Whoever walks a copied group has to check its members for null.
        EXPECT_EQ(s->GetAt(2), nullptr);  // the cone
        EXPECT_NE(dynamic_cast<CEdge*>(s->GetAt(1)), nullptr);
        EXPECT_NE(s->GetAt(1), t.e2);
        EXPECT_NE(dynamic_cast<CGeoPlane*>(g->GetAt(2)), nullptr);
    }
    // The copy was destroyed at the end of the inner block. An equal count shows that its members,
    // down to those of the nested group, went with it.
    EXPECT_EQ(CGeo::CountRegistered(), live);
}

TEST(GeoCloneTest, MultiInstanceCopy)
{
    CMultiInstanceGeo mi;
    std::unique_ptr<CGeo> c(mi.Clone());
    EXPECT_NE(dynamic_cast<CMultiInstanceGeo*>(c.get()), nullptr);
}

TEST(GeoCollectTest, CollectIfBorrowsMatchesInSearchOrder)
{
    Tree t;
    std::unique_ptr<CGroupArray> edges(t.root.CollectIf([](const CGeo* g) { return g && g->IsEdge(); }));
    ASSERT_TRUE(edges);
    // e1 comes before e2 because the search goes through root in order and enters sub where it
    // meets it.
    ASSERT_EQ(edges->GetSize(), 2);
    EXPECT_EQ(edges->GetAt(0), t.e1);
    EXPECT_EQ(edges->GetAt(1), t.e2);
    EXPECT_EQ(edges->GetName(), "");
    // Borrowed: emptied before it goes, the tree keeps its members.
    edges->DetachMembers();
    edges.reset();
    EXPECT_EQ(t.sub->GetAt(1), t.e2);
    EXPECT_EQ(t.e2->GetEndPoint(), CVertex(6, 0, 0));

    // No match gives null, not an empty group, so the result must be checked before use.
    EXPECT_EQ(t.root.CollectIf([](const CGeo* g) { return g && g->IsCircle(); }), nullptr);

    // A leaf collects itself.
    std::unique_ptr<CGroupArray> self(t.v->CollectIf([](const CGeo*) { return true; }));
    ASSERT_TRUE(self);
    EXPECT_EQ(self->GetSize(), 1);
    // Detaching comes first here too: the group would otherwise delete v on its way out, and the
    // tree would delete it again.
    self->DetachMembers();
}

TEST(GeoCollectTest, CollectByClass)
{
    Tree t;
    std::unique_ptr<CGroupArray> geos(t.root.CollectByClass(KS_RUNTIME_CLASS(CEdge)));
    ASSERT_TRUE(geos);
    // Both edges are found although one lies in the nested group.
    EXPECT_EQ(geos->GetSize(), 2);
    geos->DetachMembers();

    std::unique_ptr<CGroupArray> all(t.root.CollectByClass(KS_RUNTIME_CLASS(CGeo)));
    ASSERT_TRUE(all);
    // Groups add their members, never themselves.
    EXPECT_EQ(all->GetSize(), 5);
    all->DetachMembers();

    // A class without matches and a null class both answer null, so the result doesn't tell them
    // apart.
    EXPECT_EQ(t.root.CollectByClass(KS_RUNTIME_CLASS(CConic)), nullptr);
    EXPECT_EQ(t.root.CollectByClass(nullptr), nullptr);
}

TEST(GeoCollectTest, SelectedUIDsStopAtASelectedGroup)
{
    Tree t;
    EXPECT_TRUE(t.root.GetSelectedUIDs().empty());
    t.e1->SetSelected(true);
    t.e2->SetSelected(true);
    // UIDs come in tree order, e1 before e2, whatever the order of selection.
    EXPECT_EQ(t.root.GetSelectedUIDs(), (std::vector<UID>{t.e1->GetUID(), t.e2->GetUID()}));

    // A selected sub-group stands for its content.
    t.sub->CGeo::SetSelected(true);
    // The qualified CGeo:: call sets the flag of the group alone, bypassing any override. e2 is
    // still selected but no longer listed, since the search doesn't go below a selected group.
    EXPECT_EQ(t.root.GetSelectedUIDs(), (std::vector<UID>{t.e1->GetUID(), t.sub->GetUID()}));
    t.root.CGeo::SetSelected(true);
    // With root itself selected the search ends at once, and the selected e1 and sub are left out.
    EXPECT_EQ(t.root.GetSelectedUIDs(), (std::vector<UID>{t.root.GetUID()}));
}

TEST(GeoCollectTest, FindOwnerGroup)
{
    Tree t;
    int pos = -1;
    EXPECT_EQ(FindOwnerGroup(t.e2, &t.root, &pos), t.sub);
    // The position counts within the group that directly holds the entity: e2 is at 1 in sub, not
    // at a running index over the whole tree.
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(FindOwnerGroup(t.plane, &t.root, &pos), &t.root);
    EXPECT_EQ(pos, 2);
    // The position is optional; null may be passed when only the owner is wanted.
    EXPECT_EQ(FindOwnerGroup(t.sub, &t.root, nullptr), &t.root);
    const CEdge stranger;
    EXPECT_EQ(FindOwnerGroup(&stranger, &t.root, &pos), nullptr);
    // A search that starts at something other than a group finds no owner, even for that very
    // entity.
    EXPECT_EQ(FindOwnerGroup(t.e1, t.e1, &pos), nullptr);
}

// ---- chain conversions -----------------------------------------------------------

TEST(GeoConvertTest, ChainFormsOfPointsLinesAndChains)
{
    CEdge e(CVertex(1, 2, 3), CVertex(4, 5, 6));
    e.SetColor(0x00112233u);
    e.SetIdent(7);
    std::unique_ptr<CGeo> b(e.ToBezier(0.01));
    auto* chain = dynamic_cast<CCseg*>(b.get());
    ASSERT_NE(chain, nullptr);
    ASSERT_TRUE(chain->IsValid());
    EXPECT_EQ(chain->segmentCount, 1);
    EXPECT_EQ(chain->GetStartPoint(), e.start);
    EXPECT_EQ(chain->GetEndPoint(), e.end);
    // Only the colour word is taken over.
    EXPECT_EQ(chain->GetColor(), 0x00112233u);
    // The source had 7; the chain keeps its default of 0, so a caller that needs the ident must
    // copy it over itself.
    EXPECT_EQ(chain->GetIdent(), 0);

    const CGeoVertex v(1, 1, 1);
    std::unique_ptr<CGeo> vb(v.ToBezier(0.01));
    auto* vc = dynamic_cast<CCseg*>(vb.get());
    ASSERT_NE(vc, nullptr);
    // A single point becomes a valid object whose two ends coincide, not null.
    EXPECT_EQ(vc->GetStartPoint(), CVertex(1, 1, 1));
    EXPECT_EQ(vc->GetEndPoint(), CVertex(1, 1, 1));

    // A chain's chain form and clone are copies.
    std::unique_ptr<CCseg> copy(chain->ToCseg());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), chain);
    // Equal control points in a different object: the caller owns the result even when the source
    // already was a chain.
    EXPECT_EQ(copy->controlPoints.elements, chain->controlPoints.elements);
    std::unique_ptr<CGeo> clone(chain->Clone());
    auto* cc = dynamic_cast<CCseg*>(clone.get());
    ASSERT_NE(cc, nullptr);
    EXPECT_NE(cc->GetUID(), chain->GetUID());
    EXPECT_EQ(cc->order, chain->order);

    // Kinds with no chain form answer null.
    EXPECT_EQ(CGeoPlane().ToCseg(), nullptr);
    EXPECT_EQ(CGeo().ToCseg(), nullptr);
}

TEST(GeoCloneTest, CircleCopy)
{
    const CCircle c(CVertex(1, 2, 0), -3.0);
    std::unique_ptr<CGeo> copy(c.Clone());
    auto* k = dynamic_cast<CCircle*>(copy.get());
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->GetCenter(), CVertex(1, 2, 0));
    // The sign has to survive the copy; a radius copied by its size alone would come back as 3.
    EXPECT_EQ(k->GetRadius(), -3.0);
}

// ---- copy by kind -----------------------------------------------------------------

namespace {

// Answers the circle kind without being a circle.
class CircleLookalike : public CGeo {
public:
    // Only the answer about the kind changes. The object has none of a circle's data, so treating
    // it as a CCircle on the strength of this answer would read members that don't exist.
    bool IsCircle() const override { return true; }
};

}  // namespace

TEST(GeoCloneTest, EveryCopyableKindClonesAsItsOwnClass)
{
    // Several entries are default-built and hold no geometry, so this also shows that empty
    // entities can be copied. A kind that gains a Clone should be added to the list.
    std::vector<std::unique_ptr<CGeo>> sources;
    sources.emplace_back(new CGeoVertex(1, 2, 3));
    sources.emplace_back(new CEdge(CVertex(0, 0, 0), CVertex(1, 1, 0)));
    sources.emplace_back(new CGeoPlane());
    sources.emplace_back(new CCircle(CVertex(0, 0, 0), 2.0));
    sources.emplace_back(new CConic({1, 0, 1, 0, 0, -1}, CVertex(1, 0, 0), CVertex(0, 1, 0)));
    sources.emplace_back(CCseg::FromLine(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    sources.emplace_back(new CCpoly());
    sources.emplace_back(new CCnurb());
    sources.emplace_back(new CBezSurf());
    sources.emplace_back(new CNurbsSurf());
    sources.emplace_back(new CPlaneSurf());
    sources.emplace_back(new CComposite());
    sources.emplace_back(new CGroupArray("g"));
    for (const auto& src : sources) {
        const char* name = src->GetRuntimeClass()->m_lpszClassName;
        std::unique_ptr<CGeo> copy(src->Clone());
        ASSERT_NE(copy, nullptr) << name;
        // Comparing the runtime class catches a copy made as a base class, which a shared type
        // code could hide.
        EXPECT_EQ(copy->GetRuntimeClass(), src->GetRuntimeClass()) << name;
        EXPECT_EQ(copy->GetType(), src->GetType()) << name;
        EXPECT_NE(copy->GetUID(), src->GetUID()) << name;
    }
}

TEST(GeoCloneTest, KindWithoutItsClassHasNoCopy)
{
    // The kind picks the class; an entity of another class gets no copy
    // rather than a sliced one.
    EXPECT_EQ(CircleLookalike().Clone(), nullptr);
}
