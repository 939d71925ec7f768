// The dimensioning of roll-position drawings: hand-made contours whose
// every annotation is worked out by hand, and the drawings of a default
// plan as the pass design's caches get them.

#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/SToolDimensions.h"
#include "drawing/dimension/CBemFlag.h"
#include "drawing/dimension/CBemHorz.h"
#include "drawing/dimension/CBemParallel.h"
#include "drawing/dimension/CBemRadius.h"
#include "drawing/dimension/CBemText.h"
#include "drawing/dimension/CBemVert.h"
#include "drawing/layout/TemplateLayout.h"
#include "drawing/templates/CPassTemplateBuilder.h"
#include "drawing/templates/CSchablone.h"
#include "drawing/templates/TemplateRoles.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

CCircle* Arc(double cx, double cy, double r, double fromDeg, double toDeg)
{
    return new CCircle(CVertex(cx, cy, 0.0), r, fromDeg * kDeg, toDeg * kDeg);
}

CVertex OnArc(double cx, double cy, double r, double deg)
{
    return CVertex(cx + std::fabs(r) * std::cos(deg * kDeg), cy + std::fabs(r) * std::sin(deg * kDeg), 0.0);
}

CEdge* Line(double x0, double y0, double x1, double y1)
{
    return new CEdge(CVertex(x0, y0, 0.0), CVertex(x1, y1, 0.0));
}

CComposite* Contour(GeoIdent role, std::vector<CGeo*> elements)
{
    auto* c = new CComposite;
    for (CGeo* e : elements)
        c->Add(e);
    c->CGeo::SetIdent(role);
    return c;
}

CComposite* Mirrored(const CComposite& c, GeoIdent role)
{
    auto* m = new CComposite(c);
    m->Mirror(CPlane(CVertex(0.0, 0.0, 0.0), CVektor(0.0, 1.0, 0.0)));
    m->CGeo::SetIdent(role);
    return m;
}

// A drawing of a section that the test shapes by hand: the contours it is
// given and two centre lines that fix its box at x -30 .. 30, y -20 .. 20.
struct HandDrawing {
    CWalzposition position;
    CQuerschnitt* section = new CQuerschnitt;
    CSchablone t;
    TemplateLayout layout;

    HandDrawing(TemplateKind kind, std::uint32_t type)
    {
        position.SetSection(section);
        section->data.type = type;
        section->data.halfWidth = 25.0;
        section->data.productContourValid = true;
        section->data.grooveContourValid = true;
        t.kind = kind;
        t.position = &position;
        t.name = "P: 1";
        layout.values[TLV_ARROW_LENGTH] = 3.5;
        layout.values[TLV_DIM_TEXT_HEIGHT] = 2.5;
        layout.switches[TLS_MARK_ARC_CENTER] = false;
    }
    void Frame()
    {
        t.AddGeometry(Line(-30, 0, 30, 0));
        t.AddGeometry(Line(0, -20, 0, 20));
    }
};

template <class T>
const T& As(const std::unique_ptr<CBem>& a)
{
    const T* d = dynamic_cast<const T*>(a.get());
    EXPECT_NE(d, nullptr) << "annotation of kind " << int(a->kind);
    static const T empty;
    return d ? *d : empty;
}

void ExpectPoint(const CVertex& p, double x, double y, const char* what)
{
    EXPECT_NEAR(p.x, x, 1e-9) << what;
    EXPECT_NEAR(p.y, y, 1e-9) << what;
}

void ExpectRadius(const CBem& a, const CVertex& P, const CVertex& C, double r)
{
    const auto& d = dynamic_cast<const CBemRadius&>(a);
    ExpectPoint(d.p1, P.x, P.y, "arc point");
    ExpectPoint(d.p3, C.x, C.y, "centre");
    const double L = Distance(P, C);
    const double lead = std::min(std::fabs(r), 15.0);
    ExpectPoint(d.p2, P.x + lead * (C.x - P.x) / L, P.y + lead * (C.y - P.y) / L, "leader end");
    EXPECT_NEAR(d.value, L, 1e-9);
    EXPECT_DOUBLE_EQ(d.style.markSize, 0.5);
}

// Left half: a corner arc, a flat piece, a wide arc whose centre lies far
// below, a small arc just off the axis; the right half plain lines.
CComposite* SymmetricUpper()
{
    return Contour(ROLE_TOP_LEFT, {Line(-25, 0, -25, 5), Arc(-21, 5, -4, 180, 120), Line(-17, 7, -14, 7),
                                   Arc(6, -22, -40, 120, 105), Arc(0.005, 16, -2, 180, 135), Line(0, 18, 10, 16),
                                   Line(10, 16, 20, 10), Line(20, 10, 25, 5), Line(25, 5, 25, 2), Line(25, 2, 25, 0)});
}

std::vector<std::string> FlagTexts(const CSchablone& t)
{
    std::vector<std::string> texts;
    for (const auto& a : t.annotations)
        if (a->kind == BEM_KIND_FLAG)
            texts.push_back(a->texts[0]);
    return texts;
}

} // namespace

TEST(RollPositionDimensions, SymmetricSectionByHand)
{
    HandDrawing d(TEMPLATE_PRODUCT_CROSSSECTION, CS_OVAL);
    auto* upper = SymmetricUpper();
    d.t.AddGeometry(upper);
    d.t.AddGeometry(Mirrored(*upper, ROLE_BOTTOM_LEFT));
    d.Frame();
    d.t.AddRollPositionDimensions(d.layout);

    // Box x -30 .. 30, y -20 .. 20; yT = 18 (the start of element 5 of 10); e5 = 1.5.
    const auto& a = d.t.annotations;
    ASSERT_EQ(a.size(), 8u + 9u);

    const auto& caption = As<CBemText>(a[0]);
    ExpectPoint(caption.position, -30, -20, "caption");
    EXPECT_EQ(caption.texts[0], "P: 1");
    EXPECT_DOUBLE_EQ(caption.style.textHeight, 1.666 * 2.5);
    EXPECT_EQ(caption.style.textAlign, 0u);
    EXPECT_EQ(caption.style.color, 0x01000017u);

    const auto& width = As<CBemHorz>(a[1]);
    EXPECT_DOUBLE_EQ(width.value, 50.0);
    ExpectPoint(width.p3, 0, 18, "width line");
    EXPECT_DOUBLE_EQ(width.style.textOffset, 3.5);
    EXPECT_DOUBLE_EQ(width.style.arrowLength, 3.5);

    const auto& height = As<CBemVert>(a[2]);
    EXPECT_DOUBLE_EQ(height.value, 18.0);
    ExpectPoint(height.p1, 30, 0, "height from");
    ExpectPoint(height.p2, 0, 18, "height to");
    ExpectPoint(height.p3, 30, 18, "height line");
    EXPECT_EQ(height.style.flags, static_cast<std::uint32_t>(BEM_NO_WITNESS1));
    EXPECT_FALSE(height.items.empty()) << "appended with its geometry built";

    // The first off-axis concave arc points sideways (60 degrees from +y):
    // drawn in the image that brings its centre below the axis, right.
    const CVertex m1 = OnArc(-21, 5, 4, 150);
    ExpectRadius(*a[3], CVertex(-m1.x, -m1.y, 0), CVertex(21, -5, 0), -4);
    EXPECT_FALSE(a[3]->style.HasFlag(BEM_CENTER_MARK));
    // The second takes the other mode: centre above the axis, right, and its
    // position from the axis dimensioned in the plain default style.
    const auto& centre = As<CBemHorz>(a[4]);
    EXPECT_DOUBLE_EQ(centre.value, 6.0);
    ExpectPoint(centre.p1, 0, 19.5, "from the axis");
    ExpectPoint(centre.p2, 6, 23.5, "to the centre");
    ExpectPoint(centre.p3, 6, 18, "line");
    EXPECT_DOUBLE_EQ(centre.style.arrowLength, 3.0);
    EXPECT_DOUBLE_EQ(centre.style.textHeight, 3.0);
    EXPECT_DOUBLE_EQ(centre.style.textOffset, 1.5);
    const CVertex m2 = OnArc(6, -22, 40, 112.5);
    ExpectRadius(*a[5], CVertex(m2.x, -m2.y, 0), CVertex(6, 22, 0), -40);
    // Image 1 is taken now: the small arc stays as it is, its centre put on the axis.
    ExpectRadius(*a[6], OnArc(0.005, 16, 2, 157.5), CVertex(0, 16, 0), -2);

    const auto& flat = As<CBemVert>(a[7]);
    EXPECT_DOUBLE_EQ(flat.value, 7.0);
    ExpectPoint(flat.p1, 15.5, 7, "flat piece, mirrored");
    ExpectPoint(flat.p2, 30, 0, "axis");
    EXPECT_DOUBLE_EQ(flat.style.textOffset, -2.0);

    EXPECT_EQ(FlagTexts(d.t), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    const auto& flag = As<CBemFlag>(a[9]); // on the flat piece, against its direction
    ExpectPoint(flag.p1, -17, 7, "flag point");
    ExpectPoint(flag.p2, -20, 7, "flag direction");
    EXPECT_EQ(flag.style.color, 0x01000016u);
    EXPECT_DOUBLE_EQ(flag.style.markSize, 1.2 * 3.5);
    EXPECT_DOUBLE_EQ(flag.style.textOffset, -0.15);
    EXPECT_EQ(flag.style.flags, 0u);

    // A second call replaces the first one's annotations; the centre mark follows the layout.
    d.layout.switches[TLS_MARK_ARC_CENTER] = true;
    d.t.AddRollPositionDimensions(d.layout);
    EXPECT_EQ(d.t.annotations.size(), 17u);
    EXPECT_TRUE(d.t.annotations[3]->style.HasFlag(BEM_CENTER_MARK));
}

TEST(RollPositionDimensions, AsymmetricSectionDimensionsItsLowerHalf)
{
    HandDrawing d(TEMPLATE_PRODUCT_CROSSSECTION, CS_OVAL | CS_ASYMMETRIC_BOTTOM);
    d.section->data.halfHeightBottom = 12.0;
    d.t.AddGeometry(SymmetricUpper());
    // Lower left half: a convex corner, a flat bottom, a concave arc.
    d.t.AddGeometry(Contour(ROLE_BOTTOM_LEFT, {Arc(-14, -2, 6, 180, 270), Line(-14, -8, -6, -8),
                                               Arc(-6, -5, -3, 270, 225), Line(0, -12, 25, 0), Line(25, 0, 25, 0.5),
                                               Line(25, 0.5, 25, 1)}));
    d.Frame();
    d.t.AddRollPositionDimensions(d.layout);
    const auto& a = d.t.annotations;

    const auto& lower = As<CBemVert>(a[3]);
    EXPECT_DOUBLE_EQ(lower.value, 12.0);
    ExpectPoint(lower.p1, 0, -12, "lower from");
    ExpectPoint(lower.p2, 30, 0, "lower to");
    ExpectPoint(lower.p3, 30, -12, "lower line");
    EXPECT_EQ(lower.style.flags, static_cast<std::uint32_t>(BEM_NO_WITNESS2));

    // No special arcs: upper concave arcs stay in the image as drawn (images
    // 1 and 2 would show the other half), so no centre position either.
    ExpectRadius(*a[4], OnArc(-21, 5, 4, 150), CVertex(-21, 5, 0), -4);
    ExpectRadius(*a[5], OnArc(6, -22, 40, 112.5), CVertex(6, -22, 0), -40);
    ExpectRadius(*a[6], OnArc(0.005, 16, 2, 157.5), CVertex(0, 16, 0), -2);
    EXPECT_EQ(a[7]->kind, BEM_KIND_VERT) << "the upper flat piece";
    // Lower arcs: the first convex one takes image 1 (kept as it is); the
    // concave one then finds image 0 unused, kept as well.
    ExpectRadius(*a[8], OnArc(-14, -2, 6, 225), CVertex(-14, -2, 0), 6);
    ExpectRadius(*a[9], OnArc(-6, -5, 3, 247.5), CVertex(-6, -5, 0), -3);
    const auto& flat = As<CBemVert>(a[10]);
    EXPECT_DOUBLE_EQ(flat.value, 8.0);
    ExpectPoint(flat.p1, 10, -8, "lower flat piece, mirrored");
    EXPECT_EQ(flat.style.flags, static_cast<std::uint32_t>(BEM_NO_WITNESS2));

    // Flags 1..9 on the upper contour, then 1..5 on the lower one, turned outwards.
    EXPECT_EQ(FlagTexts(d.t),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(a.back()->style.flags, static_cast<std::uint32_t>(BEM_OUTSIDE));
}

TEST(RollPositionDimensions, GrooveByHand)
{
    struct Case {
        double flankRadius;
        bool rightSide;
    };
    for (const Case c : {Case{5.0, false}, Case{5.0, true}, Case{1500.0, false}}) {
        SCOPED_TRACE(testing::Message() << c.flankRadius << " " << c.rightSide);
        HandDrawing d(TEMPLATE_GROOVE, CS_CIRCLE);
        // Land, flank corner (quarter arc, corner at (-15, 1.5)), groove
        // bottom; the right half mirrored by hand.
        const double r = c.flankRadius;
        auto* upper = Contour(ROLE_TOP_LEFT, {Line(-16, 1.5, -15 - r, 1.5), Arc(-15 - r, 1.5 + r, r, 270, 360),
                                              Arc(0, 0, -15, 180, 90), Arc(0, 0, -15, 90, 0),
                                              Arc(15 + r, 1.5 + r, r, 180, 270), Line(15 + r, 1.5, 16, 1.5)});
        d.t.AddGeometry(upper);
        auto* lower = Mirrored(*upper, ROLE_BOTTOM_LEFT);
        for (CGeo* edge : {Line(20, -1.5, 20, -20), Line(20, -20, -20, -20), Line(-20, -20, -20, -1.5)})
            lower->Add(edge);
        d.t.AddGeometry(lower);
        if (c.rightSide)
            d.t.AddGeometry(Contour(ROLE_TOP_RIGHT, {Line(-16, 1.5, -15, 1.5), Arc(-15, 6.5, 5, 270, 360),
                                                     Arc(0, 0, -15, 180, 90), Arc(0, 0, -15, 90, 0),
                                                     Arc(17, 1.5 + 3, 3, 180, 270), Line(17, 1.5, 18, 1.5)}));
        d.Frame();
        d.t.AddRollPositionDimensions(d.layout);
        const auto& a = d.t.annotations;
        size_t k = 3; // caption, width, upper height
        if (r < 1000) {
            ExpectRadius(*a[k++], OnArc(-15 - r, 1.5 + r, r, 337.5), CVertex(-15 - r, 1.5 + r, 0), r);
            const auto& centre = As<CBemHorz>(a[k++]);
            EXPECT_DOUBLE_EQ(centre.value, 15 + r);
            ExpectPoint(centre.p1, -15 - r, 1.5 + r + 2.5, "flank centre, a text height up");
            ExpectPoint(centre.p2, 0, 1.5 + 15, "axis"); // e5 = 1.5, yT = 15
            EXPECT_EQ(centre.style.flags, static_cast<std::uint32_t>(BEM_NO_WITNESS2));
        }
        if (c.rightSide) // the right flank's arc: the mirror of the left one's point
            ExpectRadius(*a[k++], OnArc(17, 4.5, 3, 202.5), CVertex(17, 4.5, 0), 3);
        const auto& reference = As<CBemHorz>(a[k++]);
        EXPECT_EQ(reference.GetDisplayText().front(), '(');
        EXPECT_EQ(reference.style.flags, static_cast<std::uint32_t>(BEM_SHORT_WITNESS | BEM_PARENTHESES));
        // Between the sharp corners the flank arcs round, also when the
        // flank is too wide for a radius of its own.
        EXPECT_NEAR(reference.value, c.rightSide ? 15 + 14 : 30, 1e-9);
        const auto& gap = As<CBemVert>(a[k++]);
        EXPECT_DOUBLE_EQ(gap.value, 3.0);
        ExpectPoint(gap.p1, 15.5 + r / 2, -1.5, "roll gap");
        // Elements 0 and 1 skipped: the groove bottom's left arc, drawn in the
        // image below the axis, then flags 1..5.
        const CVertex bottom = OnArc(0, 0, 15, 135);
        ExpectRadius(*a[k++], CVertex(bottom.x, -bottom.y, 0), CVertex(0, 0, 0), -15);
        EXPECT_EQ(a[k]->kind, BEM_KIND_FLAG);
        EXPECT_EQ(a.size(), k + (c.rightSide ? 10u : 5u)) << "no lower flags on a symmetric groove";
    }
}

TEST(RollPositionDimensions, EmptyOrForeignTemplatesLoseTheirAnnotations)
{
    HandDrawing d(TEMPLATE_PRODUCT_SIDE_VIEW, CS_OVAL);
    d.Frame();
    d.t.AddDimension(new CBemText);
    d.t.AddRollPositionDimensions(d.layout);
    EXPECT_TRUE(d.t.annotations.empty());

    // A cross-section without contours keeps only its caption.
    d.t.kind = TEMPLATE_PRODUCT_CROSSSECTION;
    d.t.AddRollPositionDimensions(d.layout);
    ASSERT_EQ(d.t.annotations.size(), 1u);
    EXPECT_EQ(d.t.annotations[0]->kind, BEM_KIND_TEXT);
}

namespace {

class PlanPositionDimensions : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        plan = new CKaliberplan;
        plan->BuildDefaultPlan();
        InstallPassTemplateBuilder();
    }
    static void TearDownTestSuite()
    {
        SetPassTemplateBuilder(nullptr);
        delete plan;
        plan = nullptr;
    }
    static CKaliberplan* plan;
    TemplateLayout layout;
};

CKaliberplan* PlanPositionDimensions::plan = nullptr;

const CBem* FirstOfKind(const CSchablone& t, std::uint8_t kind, size_t skip = 0)
{
    for (const auto& a : t.annotations)
        if (a->kind == kind && skip-- == 0)
            return a.get();
    return nullptr;
}

} // namespace

TEST_F(PlanPositionDimensions, CachedDrawingsCarryTheirDimensions)
{
    CWalzposition& position = *plan->GetPosition(1, 1);
    position.DropTemplates();
    auto* product = dynamic_cast<CSchablone*>(position.GetProductTemplate(layout, false));
    ASSERT_NE(product, nullptr);
    ASSERT_FALSE(product->annotations.empty());
    EXPECT_EQ(product->annotations[0]->texts[0], product->name);
    const CQuerschnitt& q = *position.GetSection();
    EXPECT_NEAR(FirstOfKind(*product, BEM_KIND_HORZ)->value, 2 * q.GetRadius(CF_PRODUCT), 1e-9);

    // The cold copy shrinks the numbers with the drawing.
    auto* cold = dynamic_cast<CSchablone*>(position.GetProductTemplate(layout, true));
    ASSERT_NE(cold, nullptr);
    const double factor = cold->GetBoundingBox(false).Width() / product->GetBoundingBox(false).Width();
    EXPECT_LT(factor, 1.0);
    EXPECT_NEAR(FirstOfKind(*cold, BEM_KIND_HORZ)->value, factor * 2 * q.GetRadius(CF_PRODUCT), 1e-9);

    auto* groove = dynamic_cast<CSchablone*>(position.GetGrooveTemplate(layout));
    ASSERT_NE(groove, nullptr);
    // Width, flank centre, reference width; the roll gap is the flash.
    EXPECT_NE(FirstOfKind(*groove, BEM_KIND_HORZ, 2), nullptr);
    const CBem* gap = FirstOfKind(*groove, BEM_KIND_VERT, 1);
    ASSERT_NE(gap, nullptr);
    const SToolDimensions* tools = position.GetToolDimensions();
    EXPECT_NEAR(gap->value, tools ? tools->flashSize : SToolDimensions().flashSize, 1e-9);
    // Flags are hidden on the sheet (part mask 2), the other annotations shown.
    groove->SetVisibleParts(PART_ANNOTATIONS);
    for (const auto& a : groove->annotations)
        EXPECT_EQ(a->visible, a->kind != BEM_KIND_FLAG);
}

TEST_F(PlanPositionDimensions, SquareShowsItsSideAcrossTheFlats)
{
    CWalzposition& position = *plan->GetPosition(1, 1);
    ASSERT_EQ(position.ChangeCrossSectionType(CS_SQUARE), 0);
    position.RefreshProductContour();
    CSchablone t(position, 1, layout);
    t.AddRollPositionDimensions(layout);
    const auto* side = dynamic_cast<const CBemParallel*>(FirstOfKind(t, BEM_KIND_PARALLEL));
    ASSERT_NE(side, nullptr);
    const double a = position.GetSection()->data.halfSide;
    EXPECT_GT(a, 0.0);
    EXPECT_NEAR(side->value, 2 * a, 1e-9);
    EXPECT_DOUBLE_EQ(side->angle, std::numbers::pi / 4);
    EXPECT_EQ(FirstOfKind(t, BEM_KIND_VERT, 1), nullptr) << "a symmetric section has no lower height";
    ASSERT_EQ(position.ChangeCrossSectionType(CS_CIRCLE), 0);
}
