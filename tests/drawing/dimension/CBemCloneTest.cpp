/*
 * Checks that the dimension kinds survive copying, creation by class name and transformation. The
 * copies are made through the base class and compared as their own class, so a field that a kind
 * adds to the base is seen as well. The transform test relies on an order of calls: points change
 * first, and the drawn items of a dimension follow only when RebuildGeometry runs.
 */
#include "drawing/dimension/CBemAngular.h"
#include "drawing/dimension/CBemFlag.h"
#include "drawing/dimension/CBemHorz.h"
#include "drawing/dimension/CBemParallel.h"
#include "drawing/dimension/CBemRadius.h"
#include "drawing/dimension/CBemRising.h"
#include "drawing/dimension/CBemText.h"
#include "drawing/dimension/CBemVert.h"

#include "BemTestHelpers.h"
#include "geometry/core/CTransform.h"

#include <memory>
#include <numbers>

namespace {

// Clones through the base pointer and checks the shared part, then hands the copy over as T. The
// runtime class is compared because a kind that merely inherited Clone from its base would come
// back as that base. The release passes ownership to the returned pointer.
template <class T>
std::unique_ptr<T> CloneAs(const CBem& bem)
{
    std::unique_ptr<CBem> copy(bem.Clone());
    EXPECT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetRuntimeClass(), bem.GetRuntimeClass());
    EXPECT_EQ(copy->kind, bem.kind);
    EXPECT_EQ(copy->id, bem.id);
    EXPECT_EQ(copy->items.size(), bem.items.size());
    return std::unique_ptr<T>(KsDynamicDowncast<T>(copy.release()));
}

} // namespace

TEST(CBemClone, EveryKindCopiesItsOwnDefinition)
{
    const SBemStyle s;
    const CBemHorz horz(s, CVertex(0, 0, 0), CVertex(20, 0, 0), CVertex(10, 10, 0));
    EXPECT_EQ(CloneAs<CBemHorz>(horz)->p3, horz.p3);

    CBemVert vert;
    vert.p1 = CVertex(1, 2, 3);
    EXPECT_EQ(CloneAs<CBemVert>(vert)->p1, vert.p1);

    const CBemRadius radius(s, CVertex(10, 0, 0), CVertex(0, 0, 0), CVertex(0, 1, 0));
    EXPECT_EQ(CloneAs<CBemRadius>(radius)->p3, radius.p3);

    // The angle 0.5 differs on purpose from the direction of p1 to p2, which is pi/4 or about
    // 0.785: a copy that derived its angle from the points would not pass.
    const CBemParallel parallel(s, CVertex(0, 0, 0), CVertex(10, 10, 0), CVertex(0, 5, 0), 0.5);
    const auto parallelCopy = CloneAs<CBemParallel>(parallel);
    EXPECT_EQ(parallelCopy->angle, 0.5);
    EXPECT_EQ(parallelCopy->p2, parallel.p2);

    SBemStyle degrees;
    // The flag has to be in the style before construction, since no rebuild follows and the value
    // is already expected in degrees.
    degrees.flags = BEM_ANGLE_DEGREES;
    const CBemRising rising(degrees, CVertex(0, 1, 0), CVertex(1, 0, 0), CVertex(0, 2, 0));
    const auto risingCopy = CloneAs<CBemRising>(rising);
    EXPECT_EQ(risingCopy->p3, rising.p3);
    EXPECT_EQ(risingCopy->value, 90.0);

    CBemAngular angular;
    angular.p4 = CVertex(4, 4, 0);
    angular.arcPoint = CVertex(5, 5, 0);
    const auto angularCopy = CloneAs<CBemAngular>(angular);
    EXPECT_EQ(angularCopy->p4, angular.p4);
    EXPECT_EQ(angularCopy->arcPoint, angular.arcPoint);

    CBemText text;
    text.position = CVertex(1, 1, 0);
    text.alignWord = 30;
    text.direction = 0.25;
    text.texts[0] = "A";
    // Rebuilding first gives the source one item, so the item count compared in CloneAs is not
    // just zero against zero.
    text.RebuildGeometry();
    const auto textCopy = CloneAs<CBemText>(text);
    EXPECT_EQ(textCopy->alignWord, 30);
    EXPECT_EQ(textCopy->direction, 0.25);
    EXPECT_EQ(textCopy->texts[0], "A");

    CBemFlag flag;
    flag.p2 = CVertex(0, 3, 0);
    EXPECT_EQ(CloneAs<CBemFlag>(flag)->p2, flag.p2);
}

TEST(CBemClone, CreatedByNameEveryKindHasItsCode)
{
    const std::pair<const char*, std::uint8_t> kinds[] = {
        {"CBemText", 1},   {"CBemHorz", 2},  {"CBemVert", 3}, {"CBemRadius", 4},
        {"CBemAngular", 6}, {"CBemRising", 8}, {"CBemFlag", 9}, {"CBemParallel", 10}};
    for (const auto& [name, code] : kinds) {
        SCOPED_TRACE(name);
        std::unique_ptr<CObject> obj(CRuntimeClass::CreateObject(name));
        // This pointer only looks into the object; obj keeps the ownership and frees it at the end
        // of each round.
        const CBem* bem = KsDynamicDowncast<CBem>(obj.get());
        ASSERT_NE(bem, nullptr);
        EXPECT_EQ(bem->kind, code);
        EXPECT_TRUE(bem->items.empty());
    }
}

TEST(CBemTransform, PointsMoveAtOnceAndTheGeometryFollowsAtTheRebuild)
{
    CBemHorz dim(SBemStyle{}, CVertex(0, 0, 0), CVertex(20, 0, 0), CVertex(10, 10, 0));
    CTransform t;
    t.Translate(CVektor(5, -5, 0));
    dim.Transform(t);
    EXPECT_EQ(dim.p1, CVertex(5, -5, 0));
    EXPECT_EQ(dim.p3, CVertex(15, 5, 0));
    // The dimension line still lies at its old height y 10 although p3 has moved to y 5. The
    // rebuild below brings it to p3 and spans it from x 0 + 5 to 20 + 5.
    ExpectLineItem(dim, 3, BEM_ITEM_TERMINATED_LINE, 0, 10, 20, 10);
    dim.RebuildGeometry();
    ExpectLineItem(dim, 3, BEM_ITEM_TERMINATED_LINE, 5, 5, 25, 5);

    // A drawing scale of 1:2: the value shown follows only when asked to.
    dim.Scale(0.5, false);
    EXPECT_EQ(dim.value, 20.0);
    // Doubling undoes the halving of the points, so the next call starts from the translated ones
    // again. Halved once, p1.x 5 becomes 2.5, p2.x 25 becomes 12.5 and p3.y 5 becomes 2.5, while
    // the value goes from 20 to 10.
    dim.Scale(2.0, false);
    dim.Scale(0.5, true);
    dim.RebuildGeometry();
    EXPECT_EQ(dim.value, 10.0);
    EXPECT_EQ(dim.GetDisplayText(), "10");
    EXPECT_EQ(dim.style.textHeight, 3.0);
    EXPECT_EQ(dim.style.arrowLength, 3.0);
    ExpectLineItem(dim, 3, BEM_ITEM_TERMINATED_LINE, 2.5, 2.5, 12.5, 2.5);

    // The parallel kind keeps its direction under a rotation.
    CBemParallel par(SBemStyle{}, CVertex(0, 0, 0), CVertex(10, 0, 0), CVertex(5, 5, 0), 0.0);
    CTransform r;
    r.RotateAboutAxis(kAxisZ, std::numbers::pi / 2);
    par.Transform(r);
    // The quarter turn takes p2 from (10, 0) to (0, 10), yet the stored angle is left as it was
    // given.
    EXPECT_EQ(par.angle, 0.0);
    EXPECT_POINT_NEAR(par.p2, 0, 10);
}
