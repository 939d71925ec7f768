/*
 * Sends curves through WriteText, a file form and ReadText, and compares what comes back with what
 * was appended. The node tree is turned into bytes in between, so losses of the text form are
 * covered along with the node layout. The last test fills a node by hand instead, to see what
 * ReadText makes of missing or mistyped values. ReadText appends to the curves already there, so
 * each round trip reads into a new object.
 */
#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "MassDisTestUtil.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <set>

using massdis_test::MakeCurve;

namespace {

// The project root after a trip through a file form.
CArchiveNode ThroughFile(const CArchiveNode& root, int mode)
{
    const std::string bytes = CArchive2::SaveToString(root, mode);
    CArchiveNode loaded;
    // The loader is not told the mode and has to recognise text or binary from the bytes.
    CArchive2("project").LoadFromMemory(bytes.data(), bytes.size(), loaded);
    return loaded;
}

} // namespace

TEST(CurveNode, StoredCurvesComeBackInNameOrderWithTheirValues)
{
    CMassenverteilung md;
    md.SetPosLaengen({0, 10, 20});
    // These values strain the text form: DBL_MAX, 1.7976931348623157e308, cut to 13 digits becomes
    // 1.797693134862e308, which rounds down and so stays finite.
    CMasListItem z = MakeCurve(&md, MCT_PLAIN, {{-DBL_MAX, DBL_MAX}, {0, -0.0}, {DBL_MAX, 1e-300}}, 2.5, "zeta");
    CMasListItemInfo h = z.GetHeader();
    h.showcurve = 0;
    h.showheader = 0;
    h.color = 0x00FF8040;
    h.scheme = 3;
    h.time = 1234567890;
    z.SetHeader(h);
    z.AddFilter(CFilter(2.0, 10.0, -DBL_MAX, 15.0));
    // Index 0 is left unset, and the comparison below expects it back as 0.
    z.SetCompositeState(1, 1);
    z.SetCompositeState(2, 2);
    z.AddLabel(SMassDisLabel(1, CVertex(1, 1, 0), CVertex(2, 2, 0)));
    // "zeta" is appended first but expected last, at index 3, which tells name order from order of
    // appending. Of the five curves only the MCT_FINISHED one is left out, hence the count of 4.
    md.AppendCurve(z);
    md.AppendCurve(MakeCurve(&md, MCT_SUPERPOSITION, {{0, 1}, {1, 1}}, 0, "alpha"));
    md.AppendCurve(MakeCurve(&md, MCT_COPY, {{0, 1}, {1, 1}}, 0, "copy"));
    md.AppendCurve(MakeCurve(&md, MCT_FINISHED, {{0, 1}, {1, 1}}, 0, "finished"));
    md.AppendCurve(MakeCurve(&md, MCT_TARGET, {{0, 1}, {1, 1}}, 0, "target"));

    CArchiveNode root;
    md.WriteText(root);
    for (int mode : {CArchive2::modeText, CArchive2::modeBinary}) {
        CMassenverteilung back;
        back.ReadText(ThroughFile(root, mode));
        ASSERT_EQ(back.GetCurveCount(), 4) << "plan products are rebuilt, not stored; mode " << mode;
        EXPECT_EQ(back.GetCurve(0).GetName(), "alpha");
        EXPECT_EQ(back.GetCurve(1).GetName(), "copy") << "a copy is the user's curve";
        EXPECT_EQ(back.GetCurve(1).GetType(), MCT_COPY);
        EXPECT_EQ(back.GetCurve(2).GetName(), "target");
        const CMasListItem& r = back.GetCurve(3);
        EXPECT_EQ(r.GetName(), "zeta");
        // The owner has to be the object that read the curve, not the one that wrote it.
        EXPECT_EQ(r.GetOwner(), &back);
        EXPECT_NE(r.GetId(), z.GetId()) << "ids are new";
        // The text form keeps 13 significant digits, the binary form every bit.
        const bool exact = mode == CArchive2::modeBinary;
        ASSERT_EQ(r.GetRawPoints().GetSize(), 3);
        for (int i = 0; i < 3; ++i) {
            const CPoint2D a = r.GetRawPoints()[i], b = z.GetRawPoints()[i];
            if (exact) {
                EXPECT_EQ(a, b) << i;
            } else {
                // Rounding to 13 digits errs by at most 5e-13 of the value, so a relative bound of
                // 1e-12 holds at 1e-300 as well as at DBL_MAX. For a zero the bound is zero too.
                EXPECT_NEAR(a.x, b.x, std::fabs(b.x) * 1e-12) << i;
                EXPECT_NEAR(a.y, b.y, std::fabs(b.y) * 1e-12) << i;
            }
        }
        // Comparing values cannot show this, since -0.0 equals 0.0.
        EXPECT_TRUE(std::signbit(r.GetRawPoints()[1].y));
        const CMasListItemInfo& rh = r.GetHeader();
        EXPECT_EQ(rh.showcurve, 0);
        EXPECT_EQ(rh.showheader, 0);
        EXPECT_EQ(rh.color, 0x00FF8040u);
        EXPECT_EQ(rh.type, MCT_PLAIN);
        EXPECT_EQ(rh.scheme, 3);
        // 1234567890 lies 30 seconds past a full minute, so the text form cannot return it
        // exactly.
        EXPECT_NEAR(double(rh.time), 1234567890.0, exact ? 0.0 : 60.0) << "the text form keeps minutes";
        EXPECT_EQ(rh.initialX, 2.5);
        EXPECT_EQ(rh.composite, 1);
        EXPECT_EQ(r.GetComposites(), (std::vector<int32_t>{0, 1, 2}));
        EXPECT_EQ(r.GetFilters(), z.GetFilters());
        ASSERT_EQ(r.GetLabels().size(), 1u) << "labels are kept with their curve";
        EXPECT_EQ(r.GetLabels()[0].kind, 1);
        EXPECT_NEAR(r.GetLabels()[0].pointA.x, z.GetLabels()[0].pointA.x, std::fabs(z.GetLabels()[0].pointA.x) * 1e-12);
        EXPECT_EQ(r.GetLabels()[0].pointB.y, 2.0);
        EXPECT_EQ(r.GetLabels()[0].text, z.GetLabels()[0].text);
        // No scheme was set on this object, so the 3 arrived through reading.
        EXPECT_EQ(back.GetScheme(), 3);
    }
}

TEST(CurveNode, CurvesOfOneNameAllSurvive)
{
    CMassenverteilung md;
    md.AppendCurve(MakeCurve(&md, MCT_PLAIN, {{0, 1}, {1, 1}}, 0, "part"));
    md.AppendCurve(MakeCurve(&md, MCT_PLAIN, {{0, 2}, {1, 2}}, 0, "part"));
    // This name already looks like a numbered duplicate of "part", so a suffix given to the other
    // curves must not collide with it.
    md.AppendCurve(MakeCurve(&md, MCT_PLAIN, {{0, 3}, {1, 3}}, 0, "part (2)"));
    md.AppendCurve(MakeCurve(&md, MCT_PLAIN, {{0, 4}, {1, 4}}, 0, "part"));
    md.AppendCurve(MakeCurve(&md, MCT_PLAIN, {{0, 5}, {1, 5}}, 0, ""));
    md.AppendCurve(MakeCurve(&md, MCT_PLAIN, {{0, 6}, {1, 6}}, 0, "a \"b\" = {c}\r\n\u00e4"));
    CArchiveNode root;
    md.WriteText(root);

    CMassenverteilung back;
    back.ReadText(ThroughFile(root, CArchive2::modeText));
    ASSERT_EQ(back.GetCurveCount(), 6);
    // The order among equal names is left open, so pairs of name and first y are compared as a
    // multiset. The y values 1 to 6 tell the curves apart, and a lost or doubled curve changes the
    // set.
    std::multiset<std::pair<std::string, double>> got, expected;
    for (const CMasListItem& c : back.GetCurves())
        got.emplace(c.GetName(), c.GetRawPoints()[0].y);
    for (const CMasListItem& c : md.GetCurves())
        expected.emplace(c.GetName(), c.GetRawPoints()[0].y);
    EXPECT_EQ(got, expected);

    // Writing twice into one root replaces the node instead of adding suffixed copies.
    md.WriteText(root);
    // Six children for six curves; adding to the old node would give twelve.
    EXPECT_EQ(root.GetChild("massdistribution")->m_children.size(), 6u);
}

TEST(CurveNode, ReadingDefaultsAndOddValues)
{
    CArchiveNode root;
    CArchiveNode& node = root.AddChild("massdistribution").AddChild("bare");
    // Points are stored as a flat run of x and y, so five numbers give (1, 2) and (3, 4).
    node.SetValue("curvepoints",
                  CArchiveValue::Array({CArchiveValue::Double(1), CArchiveValue::Double(2), CArchiveValue::Double(3),
                                        CArchiveValue::Double(4), CArchiveValue::Double(5)}));
    node.SetBool("showcurve", false);
    node.SetString("initialX", "not a number");

    CMassenverteilung md;
    md.AppendCurve(MakeCurve(&md, MCT_PLAIN, {{0, 1}, {1, 1}}, 0, "kept"));
    md.ReadText(root);
    ASSERT_EQ(md.GetCurveCount(), 2) << "reading appends";
    const CMasListItem& c = md.GetCurve(1);
    EXPECT_EQ(c.GetRawPoints().Points(), (std::vector<CPoint2D>{{1, 2}, {3, 4}})) << "a trailing value is dropped";
    // The node holds no type, so this is the default, as is the showheader of 1 below.
    EXPECT_EQ(c.GetType(), MCT_AXIAL);
    EXPECT_EQ(c.GetHeader().showcurve, 0) << "a bool flag is read too";
    EXPECT_EQ(c.GetHeader().showheader, 1);
    EXPECT_EQ(c.GetHeader().initialX, 0.0) << "a value of another type counts as missing";
    EXPECT_TRUE(c.GetFilters().IsEmpty());

    CMassenverteilung none;
    // A root without the "massdistribution" child adds no curves.
    none.ReadText(CArchiveNode());
    EXPECT_EQ(none.GetCurveCount(), 0);
}
