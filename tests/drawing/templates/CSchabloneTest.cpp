// The template drawing object: deep copies, scaling to a drawing scale or to
// a new size, bounds, parts shown by role and selection by role.

#include "drawing/dimension/CBemFlag.h"
#include "drawing/dimension/CBemHorz.h"
#include "drawing/templates/CMittelschnitt.h"
#include "drawing/templates/CSQuerschnitt.h"
#include "drawing/templates/CSchablone.h"
#include "drawing/templates/TemplateRoles.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

namespace {

// Returns a bare owning pointer. The default ident 0 leaves the edge without a role, and index -1
// without a station number.
CEdge* Edge(double x0, double y0, double x1, double y1, GeoIdent ident = 0, int index = -1)
{
    auto* edge = new CEdge(CVertex(x0, y0, 0.0), CVertex(x1, y1, 0.0));
    edge->SetIdent(ident);
    edge->SetIdentIndex(index);
    return edge;
}

// A 40 x 20 box with a horizontal dimension of its width above it.
std::unique_ptr<CSchablone> BoxTemplate()
{
    // The order of the calls below matters: later tests address the edges as GetAt(0) to GetAt(3)
    // and the annotations as [0] and [1]. The box is centred on the origin.
    auto t = std::make_unique<CSchablone>();
    t->kind = TEMPLATE_PRODUCT_CROSSSECTION;
    t->name = "Pass 1: 2";
    t->cold = false;
    t->AddGeometry(Edge(-20, -10, 20, -10));
    t->AddGeometry(Edge(20, -10, 20, 10, ROLE_PRODUCT));
    t->AddGeometry(Edge(20, 10, -20, 10, ROLE_PREVIOUS));
    t->AddGeometry(Edge(-20, 10, -20, -10, ROLE_STATION, 1));
    // It measures between the top corners at y 10, so its value is 20 - (-20) = 40. The third
    // point puts the dimension line at y 20.
    t->AddDimension(new CBemHorz(SBemStyle(), CVertex(-20, 10, 0), CVertex(20, 10, 0), CVertex(0, 20, 0)));
    t->AddDimension(new CBemFlag());
    return t;
}

// The cast is unchecked, so the first annotation must be a CBemHorz, as BoxTemplate ensures. An
// empty list makes at() throw.
const CBemHorz& Horz(const CSchablone& t)
{
    return static_cast<const CBemHorz&>(*t.annotations.at(0));
}

} // namespace

TEST(CSchablone, StartsEmptyAndColdAndIsCreatableByClassName)
{
    const CSchablone t;
    EXPECT_EQ(t.kind, TEMPLATE_NONE);
    EXPECT_TRUE(t.cold);
    EXPECT_TRUE(t.name.empty());
    EXPECT_EQ(t.geometry, nullptr);
    EXPECT_TRUE(t.annotations.empty());
    // Each object is created from its class name alone, and both derived classes must also report
    // themselves as a CSchablone.
    for (const char* name : {"CSchablone", "CMittelschnitt", "CSQuerschnitt"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<CObject> obj(CRuntimeClass::CreateObject(name));
        ASSERT_NE(obj, nullptr);
        EXPECT_TRUE(obj->IsKindOf(KS_RUNTIME_CLASS(CSchablone)));
    }
}

TEST(CSchablone, CopyIsDeepAndOutlivesItsSource)
{
    auto source = BoxTemplate();
    // An origin other than the default is needed here, otherwise the check that it stays behind
    // would pass even if it were copied.
    source->origin = CVertex(5, 6, 0);
    const BoundingBox2D before = source->GetBoundingBox(true);

    std::unique_ptr<IPassTemplate> copied = source->Copy();
    // The reference points into the object that copied owns, so it stays valid after the source is
    // deleted further down.
    auto& copy = static_cast<CSchablone&>(*copied);
    EXPECT_EQ(copy.kind, source->kind);
    EXPECT_EQ(copy.name, source->name);
    EXPECT_EQ(copy.cold, source->cold);
    EXPECT_EQ(copy.product, source->product);
    EXPECT_EQ(copy.position, source->position);
    EXPECT_EQ(copy.origin, CVertex()) << "the origin is not copied";
    ASSERT_NE(copy.geometry, nullptr);
    ASSERT_NE(copy.geometry.get(), source->geometry.get());
    // This has to stop the test on a mismatch, because the loop indexes both groups with the
    // copy's size.
    ASSERT_EQ(copy.geometry->GetSize(), source->geometry->GetSize());
    for (int i = 0; i < copy.geometry->GetSize(); ++i) {
        EXPECT_NE(copy.geometry->GetAt(i), source->geometry->GetAt(i));
        // Each copied member gets a UID of its own but keeps its ident, so lookup by role works in
        // the copy too.
        EXPECT_NE(copy.geometry->GetAt(i)->GetUID(), source->geometry->GetAt(i)->GetUID());
        EXPECT_EQ(copy.geometry->GetAt(i)->GetIdent(), source->geometry->GetAt(i)->GetIdent());
    }
    ASSERT_EQ(copy.annotations.size(), 2u);
    EXPECT_NE(copy.annotations[0].get(), source->annotations[0].get());
    EXPECT_EQ(copy.annotations[0]->kind, BEM_KIND_HORZ);
    EXPECT_EQ(copy.annotations[1]->kind, BEM_KIND_FLAG);
    EXPECT_EQ(copy.annotations[0]->value, source->annotations[0]->value);

    // Changing or deleting the source leaves the copy as it was.
    source->Scale(3.0, true);
    EXPECT_EQ(copy.GetBoundingBox(true), before);
    source.reset();
    EXPECT_EQ(copy.GetBoundingBox(true), before);
    EXPECT_DOUBLE_EQ(Horz(copy).value, 40.0);
}

TEST(CSchablone, BoundsOfGeometryAndAnnotations)
{
    CSchablone bare;
    bare.AddDimension(new CBemHorz(SBemStyle(), CVertex(0, 0, 0), CVertex(10, 0, 0), CVertex(5, 5, 0)));
    // The result is an inverted box whose lower limit lies above its upper one, so it must not be
    // read as a size.
    const BoundingBox2D empty = bare.GetBoundingBox(true);
    EXPECT_EQ(empty.xmin, DBL_MAX) << "no geometry group: the empty box, annotations unseen";
    EXPECT_EQ(empty.ymax, -DBL_MAX);

    // A group without members differs from a missing group: it gives a box of zeros instead of the
    // inverted one.
    CSchablone emptyGroup;
    emptyGroup.geometry = std::make_unique<CGroupArray>();
    EXPECT_EQ(emptyGroup.GetBoundingBox(false), (BoundingBox2D{0, 0, 0, 0}));

    auto t = BoxTemplate();
    // The initialiser order is xmin, xmax, ymin, ymax.
    EXPECT_EQ(t->GetBoundingBox(false), (BoundingBox2D{-20, 20, -10, 10}));
    const BoundingBox2D withText = t->GetBoundingBox(true);
    EXPECT_LE(withText.xmin, -20);
    EXPECT_GE(withText.xmax, 20);
    EXPECT_GT(withText.ymax, 20) << "the dimension text stands above its line at y 20";
}

TEST(CSchablone, ScaleToADrawingScaleOrToANewSize)
{
    // With scaleValues false only the drawing grows and the dimension keeps its number; with true
    // the object itself gets a new size. width is the expected drawn width, shown the expected
    // dimension value.
    struct Case {
        double factor;
        bool scaleValues;
        double width;
        double shown;
    };
    // A factor this close to 1 must change nothing: applied, it would give 40.00002, which
    // EXPECT_DOUBLE_EQ rejects. Factor 2 moves the sides from ±20 to ±40, hence width 80, while
    // the value reads 40 or 80 depending on scaleValues.
    for (const Case& c : {Case{1.0000005, true, 40, 40}, Case{2, false, 80, 40}, Case{2, true, 80, 80},
                          Case{0.5, true, 20, 20}}) {
        SCOPED_TRACE(c.factor);
        auto t = BoxTemplate();
        t->Scale(c.factor, c.scaleValues);
        EXPECT_DOUBLE_EQ(t->GetBoundingBox(false).Width(), c.width);
        const CBemHorz& dim = Horz(*t);
        EXPECT_DOUBLE_EQ(dim.value, c.shown);
        EXPECT_DOUBLE_EQ(dim.p2.x - dim.p1.x, c.width) << "dimension points follow the geometry";
        EXPECT_DOUBLE_EQ(dim.style.textHeight, SBemStyle().textHeight) << "text height is paper size";
        EXPECT_FALSE(dim.items.empty()) << "rebuilt after scaling";
    }
}

TEST(CSchablone, VisiblePartsByMask)
{
    struct Case {
        int mask;
        bool product, previous, dimension, flag;
    };
    // Bit 2 shows the dimension. The flag needs bits 1 and 2 together, since neither mask 1 nor
    // mask 2 shows it. Mask 12 shows the product and previous edges but no annotations.
    for (const Case& c : {Case{3, false, false, true, true}, Case{2, false, false, true, false},
                          Case{0, false, false, false, false}, Case{1, false, false, false, false},
                          Case{12, true, true, false, false}}) {
        SCOPED_TRACE(c.mask);
        // A fresh template for each mask keeps one case's visibility from leaking into the next.
        auto t = BoxTemplate();
        t->SetVisibleParts(c.mask);
        // The edge without a role and the station edge stay visible under every mask tested, even
        // 0.
        EXPECT_TRUE(t->geometry->GetAt(0)->IsVisible());
        EXPECT_EQ(t->geometry->GetAt(1)->IsVisible(), c.product);
        EXPECT_EQ(t->geometry->GetAt(2)->IsVisible(), c.previous);
        EXPECT_TRUE(t->geometry->GetAt(3)->IsVisible());
        EXPECT_EQ(t->annotations[0]->visible, c.dimension);
        EXPECT_EQ(t->annotations[1]->visible, c.flag);
    }
}

TEST(CSchablone, SelectionByRole)
{
    // The steps below share this template, and each starts from the selection the one before left.
    auto t = BoxTemplate();
    CGroupArray& g = *t->geometry;
    // Role and index must both match. Edge 3 has the role but index 1, so the call returns false
    // and leaves it unselected.
    EXPECT_FALSE(t->SetSelection(ROLE_STATION, 7, true)) << "no station 7";
    EXPECT_FALSE(g.GetAt(3)->IsSelected());

    // An unselected member becomes the only selected one.
    g.GetAt(0)->SetSelected(true);
    EXPECT_TRUE(t->SetSelection(ROLE_STATION, 1, true));
    EXPECT_FALSE(g.GetAt(0)->IsSelected());
    EXPECT_TRUE(g.GetAt(3)->IsSelected());

    // An already selected member keeps the others' selection.
    g.GetAt(1)->SetSelected(true);
    // Edge 3 is still selected from the previous call, so this one leaves edge 1 selected as well.
    EXPECT_TRUE(t->SetSelection(ROLE_STATION, 1, true));
    EXPECT_TRUE(g.GetAt(1)->IsSelected());
    EXPECT_TRUE(g.GetAt(3)->IsSelected());

    // A template without a geometry group reports no match instead of failing.
    CSchablone empty;
    EXPECT_FALSE(empty.SetSelection(ROLE_STATION, 0, true));
}

TEST(CSchablone, CopyMarkIsTheColdFlag)
{
    CSchablone t;
    // A new template starts with cold true, so false is the value that proves the setter writes
    // the field. The getter is then checked the other way round, by setting the field directly.
    t.SetCopyMark(false);
    EXPECT_FALSE(t.cold);
    t.cold = true;
    EXPECT_TRUE(t.GetCopyMark());
}
