// Second reading of the entity base: the neutral answers of CGeo, the
// conversions chosen by kind, draw styles from the drawing defaults, colour
// words and the transform pieces the renderer and importers build on.

#include "geometry/core/CConic.h"
#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CGeoPlane.h"
#include "geometry/core/CGeoProxy.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CMultiInstanceGeo.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CCseg.h"
#include "geometry/core/DrawDefaults.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CPlaneSurf.h"
#include "tests/support/VertexExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

namespace {

// Reports any type code and answers ToNurbs with a marker entity, so the
// default ToNurbsCurve shows which codes it hands on.
class CodedEntity : public CGeo {
public:
    // The code is kept as a plain int and cast only when reported, so a loop can run through
    // numbers without naming their enumerators.
    explicit CodedEntity(int code) : m_code(code) {}
    GeoType GetType() const override { return static_cast<GeoType>(m_code); }
    // Each call allocates a new entity that the caller owns. The base class answers null here, so
    // a non-null result from ToNurbsCurve shows that the call arrived at this override.
    CGeo* ToNurbs() const override { return new CGeo(); }

private:
    int m_code;
};

// A chain that also claims to be a power-basis and a NURBS curve: the kind
// asked first decides what a clone is.
class ChainOfManyKinds : public CCseg {
public:
    // Copies the segments of an existing chain, so the source may be released independently of
    // this object. IsCseg still comes from CCseg, which makes all three kind queries answer true
    // at once.
    explicit ChainOfManyKinds(const CCseg& chain) : CCseg(chain) {}
    bool IsCpoly() const override { return true; }
    bool IsNurbsCurve() const override { return true; }
};

// Has the signature SetDrawDefaultsHook expects and fills the attachment it is handed in place.
// The display kind 1 differs from the 0 that an attachment has without a hook, so a test can tell
// whether the hook ran.
void HatchedDefaults(CDrawAttachment& fresh)
{
    fresh.m_nDisplayKind = 1;
    fresh.m_hatch.spacing = 2.5;
    fresh.m_nPassOverride = 4;
}

}  // namespace

TEST(EntityBaseConformance, NeutralAnswersOfThePlainEntity)
{
    CGeo g;
    // The line and the plane are placed away from the origin, where the plain entity reports its
    // points: the line passes it at sqrt(5), the plane at 3. The 0 and -1 expected below are
    // therefore fixed answers and not measured distances.
    const Line3D line(CVertex(1, 2, 3), CVektor(0, 0, 1));
    const CPlane plane(CVertex(1, 2, 3), CVektor(0, 0, 1));
    CGeo other;

    struct Number {
        const char* name;
        double value;
        double expect;
    };
    // Two kinds of neutral value appear. Measures answer 0, while searches for a parameter answer
    // -1, which lies outside the range 0 to 1 given by GetStartParam and GetEndParam and so cannot
    // be mistaken for a hit.
    const Number numbers[] = {
        {"GetStartParam", g.GetStartParam(), 0.0},
        {"GetEndParam", g.GetEndParam(), 1.0},
        {"GetLength", g.GetLength(), 0.0},
        {"GetRadius", g.GetRadius(), 0.0},
        {"AreaIntegral()", g.AreaIntegral(), 0.0},
        {"AreaIntegral(a, b)", g.AreaIntegral(0.0, 5.0), 0.0},
        {"VolumeIntegral()", g.VolumeIntegral(), 0.0},
        {"VolumeIntegral(a, b)", g.VolumeIntegral(0.0, 5.0), 0.0},
        {"MaxDistanceToLine", g.MaxDistanceToLine(line), 0.0},
        {"DistanceTo", g.DistanceTo(CVertex(7, 8, 9)), 0.0},
        {"MatchCost", g.MatchCost(&other), 0.0},
        {"ParamOfPoint", g.ParamOfPoint(CVertex(1, 0, 0)), -1.0},
        {"PlaneIntersectParam", g.PlaneIntersectParam(plane), -1.0},
        {"RayIntersectParam", g.RayIntersectParam(line), -1.0},
        {"ChordHitParam", g.ChordHitParam(&other), -1.0},
        {"StartEndDistance", g.StartEndDistance(), 0.0},
        {"CountElements", double(g.CountElements()), 1.0},
        {"CountLeaves", double(g.CountLeaves()), 1.0},
        {"CountPatches", double(g.CountPatches()), 0.0},
        {"CountActiveTriangles", double(g.CountActiveTriangles()), 0.0},
    };
    // Exact comparison is right here because the answers are constants. The name is streamed
    // because every row fails at this same line.
    for (const Number& n : numbers)
        EXPECT_EQ(n.value, n.expect) << n.name;

    struct Point {
        const char* name;
        CVertex value;
    };
    // The last two rows are directions, not positions. They share the table because a zero vector
    // and the origin have the same three components.
    const Point origins[] = {
        {"GetEndPoint", g.GetEndPoint()},
        {"GetCenter", g.GetCenter()},
        {"GetCentroid", g.GetCentroid()},
        {"PointAt", g.PointAt(0.5)},
        {"NearestPointToLine", g.NearestPointToLine(line)},
        {"GetEndTangent", g.GetEndTangent()},
        {"DerivativeAt", g.DerivativeAt(0.5)},
    };
    for (const Point& p : origins)
        EXPECT_EQ(p.value, kOrigin) << p.name;

    EXPECT_TRUE(g.IsValid());
    EXPECT_FALSE(g.IsWeighted());
    EXPECT_FALSE(g.IsClosed(1e9));  // start and end coincide, still not closed
    EXPECT_FALSE(g.IsHitByChord(&other));
    EXPECT_EQ(g.GetName(), "");
    // Index 0 finds nothing even when asked for the entity's own class, so the lookups by class
    // and type do not return the entity itself.
    EXPECT_EQ(g.GetNthOfClass(CGeo::GetThisClass(), 0), nullptr);
    EXPECT_EQ(g.GetNthOfType(GT_GEO, 0), nullptr);
    EXPECT_FALSE(g.Contains(&other));
    EXPECT_EQ(g.FindByIdent(1), nullptr);
    // A new entity has ident 0, so searching for 0 finds the entity itself while 1 finds nothing.
    EXPECT_EQ(g.FindByIdent(0), &g);
    EXPECT_EQ(g.FindSelected(), nullptr);
    EXPECT_EQ(g.ToNurbs(), nullptr);
    EXPECT_EQ(g.ToPolyline(10, 0.0, 1.0), nullptr);
    EXPECT_EQ(g.ToPolylineSet(10, 0.0, 1.0), nullptr);
    EXPECT_EQ(g.SectionByPlane(0, 0.1), nullptr);
    EXPECT_EQ(g.ChainCopy(0, 0.1), nullptr);
    EXPECT_EQ(g.GetCutLines(0), nullptr);
    EXPECT_EQ(g.CollectCutLines(0.1), nullptr);
    EXPECT_EQ(g.Count(GT_EDGE), 0);
    EXPECT_EQ(g.Count(CGroupArray::GetThisClass()), 0);

    // Setting points or trimming a plain entity changes nothing it answers.
    g.SetStartPoint(CVertex(4, 5, 6));
    g.MoveEndTo(CVertex(4, 5, 6));
    g.TrimStart(0.5);
    g.Reverse();
    EXPECT_EQ(g.GetStartPoint(), kOrigin);
    EXPECT_EQ(g.GetEndPoint(), kOrigin);
}

TEST(EntityBaseConformance, ToNurbsCurveOnlyForCurveCodes)
{
    // Codes 3, 4, 6, 7, 9, 10, 11 and 12 convert through ToNurbs; 4 is
    // reported by no class but is treated like 3.
    for (int code = 0; code <= 22; ++code) {
        const bool curve = code == 3 || code == 4 || code == 6 || code == 7 || (code >= 9 && code <= 12);
        CodedEntity e(code);
        std::unique_ptr<CGeo> nurbs(e.ToNurbsCurve());
        // Comparing two booleans checks both directions: a listed code must yield an entity, and
        // any other code from 0 to 22 must yield null.
        EXPECT_EQ(nurbs != nullptr, curve) << "type code " << code;
    }
}

TEST(EntityBaseConformance, ChainFormsOfPowerBasisAndNurbsCurves)
{
    // Degrees 2 and 3 need 3 + 4 = 7 coefficients, which is the number of rows passed below. Read
    // as rising powers with a local parameter from 0 to 1, the first span ends at (0+1+1, 0+2-1,
    // 0) = (2, 1, 0), the constant term of the second, so the spans join.
    COrder degrees;
    degrees.orders = {2, 3};
    CKnots breaks;
    breaks.uniform = false;
    breaks.order = 0;
    // Three break values bound two spans, so count is always one more than spans. The inner break
    // at 0.4 makes the spans unequal in length, which is why uniform is false.
    breaks.count = 3;
    breaks.spans = 2;
    breaks.values = {0.0, 0.4, 1.0};
    std::unique_ptr<CCpoly> poly(CCpoly::FromCoefficients(
        {{0, 0, 0}, {1, 2, 0}, {1, -1, 0}, {2, 1, 0}, {1, 0, 1}, {0, 1, 0}, {0.5, 0, 0}}, degrees, breaks));
    ASSERT_TRUE(poly && poly->IsValid());
    // The colour has to be set before the conversion, since the check on the chain below expects
    // ToCseg to carry it over.
    poly->SetColor(0x000000FF);

    std::unique_ptr<CCseg> chain(poly->ToCseg());
    ASSERT_NE(chain, nullptr);
    EXPECT_TRUE(chain->IsCseg());
    EXPECT_EQ(chain->GetColor(), 0x000000FFu);
    // The two curves need not share a parameter range, so both are sampled at the same fraction f
    // of their own range. This also demands that the relative span lengths survive: i = 4 gives f
    // = 0.4, the inner break, while a chain with equal spans would have its joint at 0.5.
    const double s0 = chain->GetStartParam(), s1 = chain->GetEndParam();
    const double t0 = poly->GetStartParam(), t1 = poly->GetEndParam();
    for (int i = 0; i <= 10; ++i) {
        const double f = i / 10.0;
        ExpectNear(chain->PointAt(s0 + f * (s1 - s0)), poly->PointAt(t0 + f * (t1 - t0)), 1e-12);
    }

    // A NURBS curve goes through its Bezier form; the chain keeps its shape
    // and has a working segment index.
    std::unique_ptr<CCnurb> nurbs(CCnurb::FromCseg(*chain));
    ASSERT_NE(nurbs, nullptr);
    std::unique_ptr<CCseg> back(nurbs->ToCseg());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsValid());
    const double u0 = back->GetStartParam(), u1 = back->GetEndParam();
    for (int i = 0; i <= 10; ++i) {
        const double f = i / 10.0;
        // The reference is the original power-basis curve, not the chain, so the rounding of all
        // three conversions adds up. The bound is 1e-9, where the single conversion above is held
        // to 1e-12.
        ExpectNear(back->PointAt(u0 + f * (u1 - u0)), poly->PointAt(t0 + f * (t1 - t0)), 1e-9);
    }
}

TEST(EntityBaseConformance, CloneAsksTheChainKindBeforeTheOtherSplines)
{
    std::unique_ptr<CCseg> line(CCseg::FromLine(CVertex(0, 0, 0), CVertex(2, 1, 0)));
    ChainOfManyKinds chain(*line);
    // Clone is called on an object that answers yes to the chain, power-basis and NURBS queries,
    // so the result depends on which query comes first.
    std::unique_ptr<CGeo> copy(chain.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsCseg());
    // A different UID shows that a new entity was made, and the end point checked next shows that
    // it took the geometry along.
    EXPECT_NE(copy->GetUID(), chain.GetUID());
    ExpectNear(copy->GetEndPoint(), CVertex(2, 1, 0), 1e-12);
}

TEST(EntityBaseConformance, EveryCloneableKindCopiesTheAttributesButColor2)
{
    // The proxy row captures this edge by reference. It is declared before the table and so
    // outlives every proxy made in the loop.
    const CEdge proxyTarget(CVertex(0, 0, 0), CVertex(1, 1, 1));
    struct Kind {
        const char* name;
        // A std::function is needed because the proxy row captures a variable, which a plain
        // function pointer cannot hold. It also converts the differing pointer types the lambdas
        // return to CGeo*.
        std::function<CGeo*()> make;
    };
    const Kind kinds[] = {
        {"vertex", [] { return new CGeoVertex(1, 2, 3); }},
        {"edge", [] { return new CEdge(CVertex(1, 2, 3), CVertex(4, 5, 6)); }},
        {"plane", [] { return new CGeoPlane(CVertex(1, 2, 3), CVektor(0, 0, 1)); }},
        {"circle", [] { return new CCircle(CVertex(1, 2, 3), 4.0, 0.0, 1.0); }},
        {"conic", [] { return new CConic(); }},
        {"chain", [] { return CCseg::FromLine(CVertex(0, 0, 0), CVertex(3, 0, 0)); }},
        {"power basis", [] { return new CCpoly(); }},
        {"nurbs curve", [] { return new CCnurb(); }},
        {"bezier surface", [] { return new CBezSurf(); }},
        {"nurbs surface", [] { return new CNurbsSurf(); }},
        {"plane surface", [] { return new CPlaneSurf(); }},
        {"composite", [] { return new CComposite(); }},
        {"group", [] { return new CGroupArray("g"); }},
        {"multi-instance", [] { return new CMultiInstanceGeo(); }},
        {"proxy", [&] { return new CGeoProxy(proxyTarget, false); }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<CGeo> src(k.make());
        ASSERT_NE(src, nullptr);
        // The fields themselves: groups would pass the setters on.
        src->CGeo::SetSelected(true);
        src->CGeo::SetHighlighted(true);
        // Ident 5, index 3 and both colours differ from the starting values 0, -1 and 0x01000000,
        // so a clone that skipped one of the copied fields would be noticed.
        src->CGeo::SetIdent(5);
        src->CGeo::SetColor(0x01000018u);
        src->CGeo::SetColor2(0x00123456u);
        src->CGeo::SetVisible(0);
        src->SetIdentIndex(3);

        std::unique_ptr<CGeo> copy(src->Clone());
        ASSERT_NE(copy, nullptr);
        // Applied to the dereferenced pointers, typeid compares the dynamic classes. A clone cut
        // down to a base class would fail here even if its attributes matched.
        EXPECT_EQ(typeid(*copy), typeid(*src));
        EXPECT_NE(copy->GetUID(), src->GetUID());
        EXPECT_EQ(CGeo::FindByUIDGlobal(copy->GetUID()), copy.get());
        EXPECT_TRUE(copy->IsSelected());
        EXPECT_TRUE(copy->IsHighlighted());
        EXPECT_EQ(copy->GetIdent(), 5);
        EXPECT_EQ(copy->GetIdentIndex(), 3);
        EXPECT_EQ(copy->GetColor(), 0x01000018u);
        // The source holds 0x00123456, yet the clone is back at the unassigned colour. The second
        // colour is the one attribute set above that is not carried over.
        EXPECT_EQ(copy->GetColor2(), kColorNone);
        EXPECT_FALSE(copy->IsVisible());
    }
}

TEST(EntityBaseConformance, LineStyleStartsFromTheDrawingDefaults)
{
    SetDrawDefaultsHook(&HatchedDefaults);
    CGeo g;
    CDrawAttachment* draw = g.SetLineStyle(3);
    // The hook is removed before the first check. An ASSERT that fails leaves the test at once,
    // and an installed hook would then change the attachments made by later tests.
    SetDrawDefaultsHook(nullptr);

    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(g.GetAttachment<CDrawAttachment>(), draw);
    EXPECT_EQ(draw->m_nLineType, 3);
    EXPECT_EQ(draw->m_nDisplayKind, 1);
    EXPECT_EQ(draw->m_hatch.spacing, 2.5);
    EXPECT_EQ(draw->m_nPassOverride, 4);

    // An existing attachment keeps its properties; only the style changes.
    draw->m_nDisplayKind = 2;
    // Getting the same pointer back shows that no second attachment is made, and also that style 0
    // does not remove the existing one.
    EXPECT_EQ(g.SetLineStyle(0), draw);
    EXPECT_EQ(draw->m_nDisplayKind, 2);
    EXPECT_EQ(draw->m_nLineType, 0);

    // Without installed defaults a new attachment keeps its own initial state.
    CGeo plain;
    CDrawAttachment* own = plain.SetLineStyle(5);
    EXPECT_EQ(own->m_nLineType, 5);
    EXPECT_EQ(own->m_nDisplayKind, 0);
}

TEST(EntityBaseConformance, ColourWords)
{
    struct Case {
        std::uint32_t word;
        bool value;
        bool entry;
        int index;
    };
    // The top byte 0x01 marks a word that is not a colour value. With that mark, low 16 bits of 0
    // mean nothing is assigned, so entry 0 cannot be named; 0x18 names entry 24.
    const Case cases[] = {
        {0x00000000u, true, false, 0},       // black
        {0x00FF8040u, true, false, 0x8040},  // a colour value: red in the lowest byte
        {0x01000000u, false, false, 0},      // nothing assigned
        {0x01000018u, false, true, 24},      // entry 24 of the colour setup
        {0x01FF0018u, false, true, 24},      // only the low 16 bits name the entry
    };
    for (const Case& c : cases) {
        // The trace prints the word in decimal, so a failure for 0x01000018 is reported as
        // 16777240.
        SCOPED_TRACE(c.word);
        EXPECT_EQ(IsColorValue(c.word), c.value);
        EXPECT_EQ(IsColorSetupEntry(c.word), c.entry);
        // ColorSetupEntry is asked only for words that name an entry; for the other rows the index
        // column is not compared.
        if (c.entry) {
            EXPECT_EQ(ColorSetupEntry(c.word), c.index);
        }
    }
    EXPECT_EQ(MakeColorSetupWord(24), 0x01000018u);

    CGeo g;
    EXPECT_EQ(g.GetColor(), kColorNone);
    EXPECT_EQ(g.GetColor2(), kColorNone);
}

TEST(EntityBaseConformance, RotationRowsMinorsAndViewAngles)
{
    // Right-handed rows; the translation column is left as it was.
    CTransform r;
    r(0, 3) = 7.0;
    r(1, 3) = 8.0;
    // The axis has length 2, so the values -1 and 1 come out only if it is normalised first. A
    // quarter turn about Z has sine 1, which puts -1 in row 0 and +1 in row 1.
    r.SetRotation(CVektor(0, 0, 2), M_PI / 2);
    EXPECT_NEAR(r(0, 1), -1.0, 1e-15);
    EXPECT_NEAR(r(1, 0), 1.0, 1e-15);
    EXPECT_EQ(r(0, 3), 7.0);
    EXPECT_EQ(r(1, 3), 8.0);
    EXPECT_EQ(r(3, 3), 1.0);

    // Minor(column, row) removes that column and that row.
    CTransform m;
    // For example m(0, 2) = 4 + 0 - 2 = 2 while m(2, 0) = 1 + 6 - 0 = 7, so exchanging row and
    // column gives other numbers.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m(i, j) = std::pow(i + 2.0, j) + 3.0 * i - j;  // no symmetry between rows and columns
    // An independent reference: it copies the nine remaining elements to a 3x3 array and expands
    // the determinant along its first row. For minor(0, 3) those are rows 0 to 2 and columns 1 to
    // 3.
    auto minor = [&](int col, int row) {
        double e[3][3];
        for (int i = 0, a = 0; i < 4; ++i) {
            if (i == row)
                continue;
            for (int j = 0, b = 0; j < 4; ++j)
                if (j != col)
                    e[a][b++] = m(i, j);
            // The target row advances only for rows that were kept, because the continue above
            // skips this step for the removed one.
            ++a;
        }
        return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
               e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
    };
    // The pairs (0, 3) and (3, 0) differ only in the order of the arguments, so an exchange of
    // column and row shows up.
    EXPECT_DOUBLE_EQ(m.Minor(0, 3), minor(0, 3));
    EXPECT_DOUBLE_EQ(m.Minor(3, 0), minor(3, 0));
    EXPECT_DOUBLE_EQ(m.Minor(1, 2), minor(1, 2));

    // The angle about a turns by its negative and comes before the one about b.
    const CTransform view = CTransform::FromAxisCodes(1, 2, 0.4, 0.3);
    // Starts from the same axes without angles and adds the turns by hand: the fourth argument 0.3
    // becomes -0.3 about X, the third stays 0.4 about Y. Turns about different axes do not
    // commute, so exchanging the two calls would give another matrix.
    CTransform expect = CTransform::FromAxisCodes(1, 2, 0.0, 0.0);
    expect.RotateAboutAxis(kAxisX, -0.3);
    expect.RotateAboutAxis(kAxisY, 0.4);
    EXPECT_EQ(view, expect);
}
