// The IGES entity writers on small kernel entities: which entities they
// write, with which parameters, and what they leave of the status counters.
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/iges/CIGSFile.h"

#include "geometry/core/CEdge.h"
#include "geometry/core/CKnots.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CNurbsSurf.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

struct SOutput {
    bool written = false;
    std::vector<int> types;   // directory entries in order
    std::string parameters;   // parameter data columns 1 to 64, joined
    int counters = 0;         // sum of the status counters afterwards
};

SOutput Write(const CGeo& entity, bool exportNurbs = false, bool export3dBoundary = false)
{
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    CIGSFile out("out.igs");
    out.exportNurbs = exportNurbs;
    out.export3dBoundary = export3dBoundary;
    EXPECT_TRUE(out.Open());
    out.SetSection(CIGSFile::SECTION_PARAMETER);
    SOutput o;
    o.written = out.WriteEntity(&entity);
    o.counters = out.physicalDependency + out.logicalDependency + out.useFlag + out.hierarchy + out.blankCounter;
    const std::string text = out.GetFileText();
    for (std::size_t at = 0; at + 80 <= text.size(); at = text.find('\n', at) + 1) {
        const std::string record = text.substr(at, 80);
        if (record[72] == 'D' && std::stoi(record.substr(73, 7)) % 2 == 1)
            o.types.push_back(std::stoi(record.substr(0, 8)));
        else if (record[72] == 'P')
            o.parameters += record.substr(0, 64);
        if (text.find('\n', at) == std::string::npos)
            break;
    }
    return o;
}

std::string Compact(std::string text)
{
    std::erase(text, ' ');
    return text;
}

// The values of the first entity's parameters after its type number.
std::vector<double> Values(const std::string& parameters)
{
    std::vector<double> values;
    const std::string text = Compact(parameters);
    std::size_t at = text.find(',') + 1;
    while (at < text.size() && text[at - 1] != ';') {
        const std::size_t end = text.find_first_of(",;", at);
        values.push_back(std::stod(text.substr(at, end - at)));
        at = end + 1;
    }
    return values;
}

} // namespace

TEST(IgesEntityWriter, GroupsWriteSubfiguresOnlyForSeveralLeaves)
{
    CGroupArray single;
    single.Add(new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    SOutput o = Write(single);
    EXPECT_TRUE(o.written);
    EXPECT_EQ(o.types, std::vector<int>{110});

    CGroupArray two("PAIR");
    two.Add(new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    two.Add(new CEdge(CVertex(1, 0, 0), CVertex(1, 1, 0)));
    o = Write(two);
    EXPECT_TRUE(o.written);
    EXPECT_EQ(o.types, (std::vector<int>{110, 110, 308, 408}));
    EXPECT_NE(Compact(o.parameters).find("308,0,4HPAIR,2,1,3;"), std::string::npos) << o.parameters;
    EXPECT_NE(Compact(o.parameters).find("408,5,0.,0.,0.,1.;"), std::string::npos) << o.parameters;
    EXPECT_EQ(o.counters, 0);

    for (int i = 0; i < two.GetSize(); ++i)
        two.GetAt(i)->SetVisible(0);
    o = Write(two);
    EXPECT_FALSE(o.written);
    EXPECT_TRUE(o.types.empty());
    EXPECT_EQ(o.counters, 0) << "counters as they were";
}

TEST(IgesEntityWriter, CurvesTakeTheirEntities)
{
    // A clockwise arc (negative radius) is written counter-clockwise: its ends swapped.
    const CCircle clockwise(CVertex(0, 0, 5), -2.0, 0.0, std::numbers::pi / 2);
    SOutput o = Write(clockwise);
    ASSERT_EQ(o.types, std::vector<int>{100});
    const std::vector<double> arc = Values(o.parameters);
    const std::vector<double> swapped = {5.0, 0.0, 0.0, clockwise.end.x, clockwise.end.y, clockwise.start.x, clockwise.start.y};
    ASSERT_EQ(arc.size(), swapped.size());
    for (std::size_t i = 0; i < arc.size(); ++i)
        EXPECT_NEAR(arc[i], swapped[i], 1e-12) << i;

    // A cubic chain is a 112 unless NURBS are asked for; a quartic is always a 126.
    const std::unique_ptr<CCseg> cubic(CCseg::FromBezierPoints({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}, 3));
    ASSERT_TRUE(cubic);
    EXPECT_EQ(Write(*cubic).types, std::vector<int>{112});
    EXPECT_EQ(Write(*cubic, true).types, std::vector<int>{126});
    const std::unique_ptr<CCseg> quartic(
        CCseg::FromBezierPoints({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 1, 0}, {4, 0, 0}}, 4));
    ASSERT_TRUE(quartic);
    EXPECT_EQ(Write(*quartic).types, std::vector<int>{126});

    // The 112's terminal values: end point, first and second derivative and
    // 0 per coordinate; the Bezier cubic ends at (3, 0) with (3, -3) and (0, -6).
    const std::vector<double> spline = Values(Write(*cubic).parameters);
    ASSERT_GE(spline.size(), 12u);
    const std::vector<double> terminal(spline.end() - 12, spline.end());
    const std::vector<double> expected = {3, 3, 0, 0, 0, -3, -6, 0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_NEAR(terminal[i], expected[i], 1e-9) << i;

    // Where the last span is not 1 long the coefficients run over the span's
    // own length s in [0, L]: the terminal values are the last polynomial's
    // value and derivatives at s = L, and its value is the chain's end point.
    COrder twoCubics;
    twoCubics.orders = {3, 3};
    CKnots uneven;
    uneven.uniform = false;
    uneven.order = 0;
    uneven.values = {0.0, 1.0, 3.0};
    uneven.count = 3;
    uneven.spans = 2;
    const std::unique_ptr<CCseg> stretched(CCseg::CCsegFromKnots(
        {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {4, -1, 1}, {5, -1, 2}, {6, 0, 0}}, twoCubics, uneven));
    ASSERT_TRUE(stretched && stretched->IsValid());
    const std::vector<double> v = Values(Write(*stretched).parameters);
    ASSERT_EQ(v.size(), 4u + 3u + 24u + 12u);
    const double L = v[6] - v[5];
    EXPECT_DOUBLE_EQ(L, 2.0);
    for (int axis = 0; axis < 3; ++axis) {
        const double* c = &v[7 + 12 + 4 * axis];  // A, B, C, D of the last segment
        const double* tp = &v[v.size() - 12 + 4 * axis];
        EXPECT_NEAR(tp[0], c[0] + c[1] * L + c[2] * L * L + c[3] * L * L * L, 1e-12) << axis;
        EXPECT_NEAR(tp[0], stretched->GetEndPoint()[axis], 1e-12) << axis;
        EXPECT_NEAR(tp[1], c[1] + 2 * c[2] * L + 3 * c[3] * L * L, 1e-12) << axis;
        EXPECT_NEAR(tp[2], 2 * c[2] + 6 * c[3] * L, 1e-12) << axis;
        EXPECT_EQ(tp[3], 0.0);
    }

    // Composite members shorter than 0.001 are left out.
    CComposite composite;
    composite.Add(new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    composite.Add(new CEdge(CVertex(1, 0, 0), CVertex(1, 0.0005, 0)));
    composite.Add(new CEdge(CVertex(1, 0.0005, 0), CVertex(1, 1, 0)));
    o = Write(composite);
    EXPECT_TRUE(o.written);
    EXPECT_EQ(o.types, (std::vector<int>{110, 110, 102}));
    EXPECT_NE(Compact(o.parameters).find("102,2,1,3;"), std::string::npos) << o.parameters;
}

TEST(IgesEntityWriter, SurfacesOnTheirWholeRectangleStayUntrimmed)
{
    CNurbsSurf square(CVertex(0, 0, 0), CVertex(10, 0, 0), CVertex(0, 10, 0), CVertex(10, 10, 0), "sq");
    CVertexArray rectangle;
    for (const CVertex& p : {CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(1, 1, 0), CVertex(0, 1, 0), CVertex(0, 0, 0)})
        rectangle.Add(p);
    ASSERT_TRUE(square.SetOuterTrimLoop(&rectangle));
    EXPECT_EQ(Write(square).types, std::vector<int>{128});
    const SOutput bounded = Write(square, false, true);
    ASSERT_FALSE(bounded.types.empty());
    EXPECT_EQ(bounded.types.back(), 144);
    EXPECT_EQ(bounded.counters, 0);
}
