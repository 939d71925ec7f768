// What the second phase of the reader makes of the items: which become
// geometry, and the geometry of each kind.
#include "VDATestFiles.h"

#include "Lumo_Interface/vdafs/CVDAFile.h"

#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vdatest;

namespace {

// The unit square as one bilinear patch, a 3D curve for the CONS to name,
// and the CONS K1: the square (0.1, 0.1) .. (0.9, 0.9) counter-clockwise as
// four straight segments over the parameters 0 .. 4.
const std::string kSquare = "S1 = SURF / 1, 1, 0., 1., 0., 1.,\n"
                            " 2, 2, 0., 1., 0., 0., 0., 0., 1., 0., 0., 0., 0., 0.\n"
                            "C1 = CURVE / 1, 0., 1., 2, 0., 1., 0., 0., 0., 0.\n"
                            "K1 = CONS / S1, C1, 0., 4., 4, 0., 1., 2., 3., 4.,\n"
                            " 2, 0.1, 0.8, 0.1, 0., 2, 0.9, 0., 0.1, 0.8,\n"
                            " 2, 0.9, -0.8, 0.9, 0., 2, 0.1, 0., 0.9, -0.8\n"
                            // a small inner square (0.4, 0.4) .. (0.6, 0.6)
                            "K2 = CONS / S1, C1, 0., 4., 4, 0., 1., 2., 3., 4.,\n"
                            " 2, 0.4, 0.2, 0.4, 0., 2, 0.6, 0., 0.4, 0.2,\n"
                            " 2, 0.6, -0.2, 0.6, 0., 2, 0.4, 0., 0.6, -0.2\n";

// A curve of one segment and order 2 along the x axis. The coefficients are start and difference,
// x(t) = x0 + (x1 - x0) t with t from 0 to 1: Line("A", 5, 6) writes 5 and 1 and ends at x = 6.
std::string Line(const std::string& name, double x0, double x1)
{
    return name + " = CURVE / 1, 0., 1., 2, " + std::to_string(x0) + ", " + std::to_string(x1 - x0) +
           ", 0., 0., 0., 0.\n";
}

// Phase one and two with some kinds switched on as well.
struct SConverted {
    // Runs the two phases separately, because the switches have to be set on the file object
    // before ConvertItems looks at them.
    SConverted(const std::string& content, std::initializer_list<VDAItemKind> alsoWanted)
    {
        const auto path = folder.File("part.vda");
        WriteWholeFile(path, content);
        CScopedCADFileMessages scope(log);
        CVDAFile file(path.string());
        for (VDAItemKind kind : alsoWanted)
            file.SetConvertFlag(kind, true);
        // The result is not checked here. Conversion works on whatever items were stored, and a
        // test sees a failed read in the group or the log.
        file.ReadStatements();
        // The file object ends with this constructor while the group lives on, so the converted
        // geometry must not depend on the items it was made from.
        group.reset(file.ConvertItems());
    }
    TempFolder folder;
    CADFileMessages log;
    std::unique_ptr<CGroupArray> group;
};

} // namespace

TEST(VDAItemConversion, OnlyWantedItemsThatNothingReferencesBecomeGeometry)
{
    // An item that another one names does not appear by itself, even if the one naming it is not
    // converted: with the square alone, C1 is held back by the CONS items, which yield no geometry
    // themselves. Likewise the curve A under the failed face is missing from the result, and that
    // without a message.
    const struct {
        const char* what;
        std::string content;
        std::vector<std::string> names; // members of the result, in order
        std::vector<int> codes;
    } cases[] = {
        {"empty file", "", {}, {}},
        {"face uses its surface, CONS and their curve",
         kSquare + "F1 = FACE / S1, 1, 1, K1, 0., 4.\n",
         {"F1"},
         {}},
        {"a CONS alone leaves its surface standing", kSquare, {"S1"}, {}},
        {"group of two curves", Line("A", 0, 1) + Line("B", 1, 2) + "G1 = GROUP / 2, A, B\n", {"G1"}, {}},
        {"points, sets, MDI and circles are not wanted",
         "P1 = POINT / 1., 2., 3.\nQ1 = PSET / 2, 0., 0., 0., 1., 0., 0.\nM1 = MDI / 1, 0., 0., 0., 0., 0., "
         "1.\n"
         "R1 = CIRCLE / 0., 0., 0., 1., 1., 0., 0., 0., 1., 0., 0., 90.\n",
         {},
         {}},
        {"unknown keyword: what came before is kept",
         Line("A", 0, 1) + "X = WIBBLE / 1\n" + Line("B", 1, 2),
         {"*"},
         {17}},
        {"face on a curve yields nothing", Line("A", 0, 1) + "F1 = FACE / A, 0\n", {}, {}},
    };
    for (const auto& c : cases) {
        const SReadResult result = ReadVDAText(c.content);
        EXPECT_EQ(result.Codes(), c.codes) << c.what;
        // Even an empty file yields a group, so callers get an empty result and not a null
        // pointer.
        ASSERT_TRUE(result.group) << c.what;
        ASSERT_EQ(result.group->GetSize(), int(c.names.size())) << c.what;
        for (int i = 0; i < result.group->GetSize(); ++i) {
            // The name "*" stands for a member whose name is not compared; the size check before
            // the loop keeps the index inside the list of names.
            const std::string& name = c.names[std::size_t(i)];
            EXPECT_TRUE(name == "*" || result.group->GetAt(i)->GetName() == name) << c.what;
        }
    }
}

TEST(VDAItemConversion, GroupsKeepTheirMembersAndNesting)
{
    // The name A is given twice, first from x = 0 to 1 and then from 5 to 6, before G1 refers to
    // it.
    const SReadResult result = ReadVDAText(Line("A", 0, 1) + Line("B", 1, 2) + Line("A", 5, 6) +
                                           "P1 = POINT / 0., 0., 0.\nG1 = GROUP / 2, A, B\n"
                                           "G2 = GROUP / 2, G1, P1\nG3 = GROUP / 1, P1\n");
    ASSERT_TRUE(result.group);
    EXPECT_TRUE(result.messages.empty());
    // G2 and G3 are what remains at the top: G1 is a member of G2, and the first curve A, hidden
    // by the later one, is not in the result on its own.
    ASSERT_EQ(result.group->GetSize(), 2);
    auto* outer = dynamic_cast<CGroupArray*>(result.group->GetAt(0));
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->GetName(), "G2");
    ASSERT_EQ(outer->GetSize(), 1); // the point is not wanted
    auto* inner = dynamic_cast<CGroupArray*>(outer->GetAt(0));
    ASSERT_TRUE(inner && inner->GetSize() == 2);
    // The group names the later of the two curves called A.
    EXPECT_TRUE(inner->GetAt(0)->IsCseg());
    // The end at x = 6 tells the two curves apart, since the first A would end at x = 1.
    EXPECT_LT(Distance(inner->GetAt(0)->GetEndPoint(), CVertex(6.0, 0.0, 0.0)), 1e-12);
    EXPECT_LT(Distance(inner->GetAt(1)->GetEndPoint(), CVertex(2.0, 0.0, 0.0)), 1e-12);
    auto* points = dynamic_cast<CGroupArray*>(result.group->GetAt(1));
    ASSERT_TRUE(points);
    EXPECT_EQ(points->GetName(), "G3");
    // A group whose members are all unwanted stays in the result as an empty group and is not
    // dropped.
    EXPECT_EQ(points->GetSize(), 0);
}

TEST(VDAItemConversion, PointSets)
{
    // Point sets are not converted by default, so the switch is needed here. A single point
    // becomes a vertex.
    const SConverted one("Q1 = PSET / 1, 1., 2., 3.\n", {VDA_PSET});
    ASSERT_EQ(one.group->GetSize(), 1);
    EXPECT_TRUE(one.group->GetAt(0)->IsVertex());

    const SConverted three("Q2 = PSET / 3, 0., 0., 0., 1., 0., 0., 1., 1., 0.\n", {VDA_PSET});
    ASSERT_EQ(three.group->GetSize(), 1);
    auto* chain = dynamic_cast<CComposite*>(three.group->GetAt(0));
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->GetName(), "Q2");
    // Three points give two edges joined in the order of the file; the second edge ends at the
    // last point, (1, 1, 0).
    ASSERT_EQ(chain->GetSize(), 2);
    EXPECT_TRUE(chain->GetAt(0)->IsEdge() && chain->GetAt(1)->IsEdge());
    EXPECT_LT(Distance(chain->GetAt(1)->GetEndPoint(), CVertex(1.0, 1.0, 0.0)), 1e-12);
}

TEST(VDAItemConversion, CirclesInPlanesParallelToXY)
{
    // The centre is (1, 2, 3), the radius 2, and the arc runs from 0 to 90 degrees. It starts at
    // centre + 2 * first axis = (3, 2, 3) and ends at centre + 2 * second axis: (1, 4, 3) for +y
    // and (1, 0, 3) for -y. The clockwise arc is marked by a negative radius. With the first axis
    // along z the plane is not parallel to XY and nothing is converted.
    const struct {
        const char* axes;
        bool converts;
        double signedRadius;
        CVertex end;
    } cases[] = {
        {"1., 0., 0., 0., 1., 0.", true, 2.0, {1.0, 4.0, 3.0}},
        {"1., 0., 0., 0., -1., 0.", true, -2.0, {1.0, 0.0, 3.0}},
        {"0., 0., 1., 0., 1., 0.", false, 0.0, {}},
    };
    for (const auto& c : cases) {
        const std::string statement = std::string("R1 = CIRCLE / 1., 2., 3., 2., ") + c.axes + ", 0., 90.\n";
        const SConverted converted(statement, {VDA_CIRCLE});
        ASSERT_EQ(converted.group->GetSize(), c.converts ? 1 : 0) << c.axes;
        if (!c.converts)
            continue;
        auto* circle = dynamic_cast<CCircle*>(converted.group->GetAt(0));
        ASSERT_TRUE(circle);
        EXPECT_DOUBLE_EQ(circle->radius, c.signedRadius) << c.axes;
        EXPECT_LT(Distance(circle->GetStartPoint(), CVertex(3.0, 2.0, 3.0)), 1e-12) << c.axes;
        EXPECT_LT(Distance(circle->GetEndPoint(), c.end), 1e-12) << c.axes;
    }
}

TEST(VDAItemConversion, FaceLoops)
{
    // Reads the square with one face statement and hands back the trim loops and the codes. The
    // checks inside are EXPECT, because ASSERT returns without a value and cannot stand in a
    // function that has a result; hence the null tests along the way.
    auto loopsOf = [](const std::string& face) {
        const SReadResult result = ReadVDAText(kSquare + face);
        EXPECT_TRUE(result.group && result.group->GetSize() == 1) << face;
        auto* surface = result.group ? dynamic_cast<CBezSurf*>(result.group->GetAt(0)) : nullptr;
        CVertexMatrix loops;
        if (surface && surface->trimLoops)
            loops = *surface->trimLoops;
        return std::make_pair(loops, result.Codes());
    };

    // Forwards and backwards: the same closed polygon in opposite directions.
    {
        TempFolder folder;
        WriteWholeFile(folder.File("k.vda"), kSquare);
        CADFileMessages log;
        CScopedCADFileMessages scope(log);
        CVDAFile file(folder.File("k.vda").string());
        ASSERT_TRUE(file.ReadStatements());
        CVDAItem* k1 = file.FindItem("K1");
        ASSERT_TRUE(k1);
        // A piece names a CONS and the parameters where it begins and ends. If the end lies below
        // the start, the curve is run through backwards.
        const CVertexArray forward = BuildVDALoop({{k1, 0.0, 4.0}});
        const CVertexArray backward = BuildVDALoop({{k1, 4.0, 0.0}});
        // The side of the square is 0.9 - 0.1 = 0.8, so the area is 0.64, positive when
        // counter-clockwise and negative when reversed.
        EXPECT_NEAR(forward.SignedAreaXY(), 0.64, 1e-12);
        EXPECT_NEAR(backward.SignedAreaXY(), -0.64, 1e-12);
        for (const CVertexArray* loop : {&forward, &backward}) {
            EXPECT_LT(loop->EndGap(), 1e-12);
            for (const CVertex& corner : {CVertex(0.1, 0.1, 0.0), CVertex(0.9, 0.1, 0.0),
                                          CVertex(0.9, 0.9, 0.0), CVertex(0.1, 0.9, 0.0)}) {
                // The start value of 1.0 is far above the tolerance, so a loop without points
                // fails as surely as one that cuts off a corner.
                double nearest = 1.0;
                for (const CVertex& p : *loop)
                    nearest = std::min(nearest, Distance(p, corner));
                EXPECT_LT(nearest, 1e-12);
            }
        }
        // A piece that ends within 0.001 of where the next begins shares its point.
        const CVertexArray pieces = BuildVDALoop({{k1, 0.0, 0.9995}, {k1, 1.0, 4.0}});
        // The first piece stops at u = 0.1 + 0.8 * 0.9995 = 0.8996, and the second starts at the
        // corner u = 0.9. The gap of 0.0004 is under 0.001, so the two ends must not appear as two
        // neighbouring points.
        for (int i = 1; i < pieces.GetSize(); ++i)
            EXPECT_GT(Distance(pieces[i - 1], pieces[i]), 0.001);
    }

    // An outer and an inner loop.
    const auto [twoLoops, codes2] = loopsOf("F1 = FACE / S1, 2, 1, K1, 0., 4., 1, K2, 4., 0.\n");
    EXPECT_EQ(twoLoops.GetSize(), 2);
    EXPECT_TRUE(codes2.empty());

    // A face whose statement breaks off keeps the loops it has read.
    const auto [partial, codesX] = loopsOf("F1 = FACE / S1, 2, 1, K1, 0., 4., 1, K9, 4., 0.\n");
    // K9 does not exist, so the second loop fails. The face still becomes a surface, which loopsOf
    // checks, and carries the loop made of K1.
    EXPECT_EQ(partial.GetSize(), 1);
    EXPECT_EQ(codesX, (std::vector<int>{17, 17}));
}
