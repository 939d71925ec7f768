// The IGES reader on small files written here: fields, units, the entity
// kinds with exact geometry, and hostile input.
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/iges/CIGSFile.h"
#include "Lumo_Interface/iges/IgesCurveItems.h"
#include "tests/Lumo_Interface/iges/IgesTestFile.h"

#include "geometry/core/CGeo.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/BoundingBox.h"
#include "geometry/surfaces/CSurface.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "geometry/core/CTridesign.h"
#include "geometry/mesh/FaceGroupMeshes.h"
#include "geometry/mesh/SurfaceTessellation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

#include <fmt/format.h>

namespace {

using igestest::MakeIges;
using igestest::SEntity;

// Every test gets its own folder and message log. Write puts the text on disk and returns its
// path, Read parses that path with messages going to m_log, and Codes lists what was reported, in
// order. The log gathers over several reads, so a test that checks codes per file has to clear it
// in between.
class IgesReader : public ::testing::Test {
protected:
    std::filesystem::path m_folder;
    CADFileMessages m_log;

    void SetUp() override
    {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders, which matters because TearDown deletes the whole folder.
        m_folder = std::filesystem::temp_directory_path() /
                   fmt::format("kestrova-iges-{}-{}", ::getpid(),
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string Write(const std::string& text, const char* name = "part.igs")
    {
        const auto path = m_folder / name;
        // The temporary stream is closed at the end of this statement, so the text is fully on
        // disk before the path is returned. Binary mode keeps the line ends as given, which
        // matters for fixed-width records.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // The caller owns the group. It is null when the reader delivered none, which differs from a
    // group with no members: several tests below tell the two apart.
    std::unique_ptr<CGroupArray> Read(const std::string& path)
    {
        CScopedCADFileMessages scope(m_log);
        CIGSFile file(path);
        CGroupArray* group = nullptr;
        file.Read(&group);
        return std::unique_ptr<CGroupArray>(group);
    }

    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const auto& m : m_log.Entries())
            codes.push_back(m.code);
        return codes;
    }
};

// Searches the top level only, not the members of composites, and returns the first match. The
// pointer belongs to the group and lasts no longer than it does.
const CGeo* FindKind(const CGroupArray& group, bool (CGeo::*kind)() const)
{
    for (int i = 0; i < group.GetSize(); ++i)
        if ((group.GetAt(i)->*kind)())
            return group.GetAt(i);
    return nullptr;
}

} // namespace

TEST_F(IgesReader, CurvesPointsAndPlanesTakeTheirExactPlaces)
{
    const auto group = Read(Write(MakeIges({
        {110, "1.0,2.0,3.0,4.0,6.0,3.0;"},
        {100, "5.0,0.0,0.0,2.0,0.0,0.0,2.0;"},        // quarter circle, lifted to z = 5
        {108, "0.0,0.0,2.0,4.0,0,0.0,0.0,0.0,0.0;"},  // the plane z = 2
        {116, "1.5D0,-2.5d0,0.,0;"},                  // Fortran exponents
        {126, "1,1,0,0,1,0,0.0,0.0,1.0,1.0,1.0,1.0,0.0,0.0,0.0,10.0,0.0,0.0,0.0,1.0;"},
    })));
    ASSERT_TRUE(group);
    EXPECT_LT(m_log.FirstFatalIndex(), 0);

    ASSERT_EQ(group->GetSize(), 5);
    const CGeo* line = FindKind(*group, &CGeo::IsEdge);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->GetEndPoint().y, 6.0);

    // Curves, planes and points share one output category, taken from the
    // last entity to the first.
    const CGeo* arc = group->GetAt(3);
    // The arc is second of five entities, so counting from the last it stands at index 3.
    ASSERT_TRUE(arc->IsNurbsCurve());
    EXPECT_NEAR(arc->PointAt(0.5 * (arc->GetStartParam() + arc->GetEndParam())).z, 5.0, 1e-12);
    const CVertex end = arc->GetEndPoint();
    EXPECT_NEAR(end.x, 0.0, 1e-12);
    EXPECT_NEAR(end.y, 2.0, 1e-12);
    const CVertex middle = arc->PointAt(0.5 * (arc->GetStartParam() + arc->GetEndParam()));
    // A point halfway along tells a true circle from a curve that merely has the right ends: the
    // radius must still be 2 there.
    EXPECT_NEAR(std::hypot(middle.x, middle.y), 2.0, 1e-12);

    const CGeo* plane = FindKind(*group, &CGeo::IsPlane);
    ASSERT_TRUE(plane);
    // The coefficients 0, 0, 2, 4 mean 2z = 4, so the height is 4 / 2 and not the last coefficient
    // itself.
    EXPECT_EQ(plane->GetStartPoint().z, 2.0);

    const CGeo* nurbs = group->GetAt(0);
    ASSERT_TRUE(nurbs->IsNurbsCurve());
    // The name joins the type number and the entity's position in the file, counted from 1. This
    // is the fifth entity, although its directory number is 9.
    EXPECT_EQ(nurbs->GetName(), "T126:5");
    EXPECT_NEAR(nurbs->GetEndPoint().x, 10.0, 1e-12);

    // Points are read but kept hidden.
    const CGeo* point = FindKind(*group, &CGeo::IsVertex);
    ASSERT_TRUE(point);
    EXPECT_FALSE(point->IsVisible());
    EXPECT_EQ(point->GetStartPoint().x, 1.5);
    EXPECT_EQ(point->GetStartPoint().y, -2.5);
}

TEST_F(IgesReader, InchFilesAreScaledAndMatricesMoveOnce)
{
    // Unit flag 1 with the name IN declares inches; the coordinates are expected in millimetres.
    const std::string inches = "1H,,1H;,4Htest,8Htest.igs,4Htest,4Htest,32,38,6,308,15,4Htest,1.0,1,2HIN,1,1.0,"
                               "15H20260101.000000,1.0E-6,100.0,4Hnone,4Hnone,11,0;";
    SEntity moved{110, "0.0,0.0,0.0,1.0,0.0,0.0;"};
    // Pointers are directory numbers. An entity takes two directory records, so the n-th one has
    // number 2n - 1, here 3.
    moved.transform = 3;   // the matrix is the second entity
    const auto group = Read(Write(MakeIges({moved, {124, "1.,0.,0.,2.,0.,1.,0.,0.,0.,0.,1.,0.;"}}, inches)));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetSize(), 1);
    const CGeo* line = group->GetAt(0);
    // The start x of 0 is moved by 2 inches and scaled to 50.8. Applying the matrix twice would
    // give 101.6, and leaving its translation unscaled would give 2.
    EXPECT_DOUBLE_EQ(line->GetStartPoint().x, 2.0 * 25.4);
    EXPECT_DOUBLE_EQ(line->GetEndPoint().x, 3.0 * 25.4);
}

TEST_F(IgesReader, CompositeColoursAndConsumedMembers)
{
    // Three members, at directory numbers 3, 5 and 7: the point and the two lines that follow.
    SEntity composite{102, "3,3,5,7;"};
    composite.color = 2;   // red
    SEntity colour{314, "100.0,50.0,0.0;"};
    SEntity ownColour{110, "0.,0.,0.,0.,0.,1.;"};
    // A negative colour is a pointer to a colour definition. The fifth entity has directory number
    // 2 x 5 - 1 = 9.
    ownColour.color = -9;   // the colour definition, entry 5
    const auto group = Read(Write(MakeIges({
        composite,
        {116, "0.,0.,0.,0;", 0, "00010000"},
        {110, "0.,0.,0.,1.,0.,0.;", 0, "00010000"},
        {110, "1.,0.,0.,1.,1.,0.;", 0, "00010000"},
        colour,
        ownColour,
    })));
    ASSERT_TRUE(group);
    // Status 00010000 marks an entity as physically dependent on another, so the point and the two
    // lines do not also appear on their own. The composite and the separately coloured line
    // remain.
    ASSERT_EQ(group->GetSize(), 2);
    const CGeo* curve = FindKind(*group, &CGeo::IsComposite);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->GetName(), "T102:1");
    EXPECT_EQ(curve->CountLeaves(), 2);   // the point is no part of the curve
    // Red sits in the lowest byte of a colour value.
    EXPECT_EQ(curve->GetColor(), 0x0000FFu);
    const CGeo* coloured = FindKind(*group, &CGeo::IsEdge);
    ASSERT_TRUE(coloured);
    // Percentages become bytes with the fraction cut off: 100 gives 255, and 50 gives 127.5 and so
    // 127. Green takes the second byte.
    EXPECT_EQ(coloured->GetColor(), 255u + 127u * 256u);
}

TEST_F(IgesReader, ReferenceCyclesEndAndLeaveNoGeometry)
{
    // Two composites naming each other, one naming itself.
    const auto group = Read(Write(MakeIges({{102, "1,3;"}, {102, "1,1;"}, {102, "1,5;"}})));
    // Unusable entities still leave a group, though one without members.
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetSize(), 0);
}

TEST_F(IgesReader, HostileFilesEndWithTheirCodes)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<int> codes;
    };
    const std::string good = MakeIges({{110, "0.,0.,0.,1.,0.,0.;"}});
    // The type followed by 0 is found in the entity's second directory record, where the line
    // weight follows the type. The cut falls 40 columns into it, so the first record is whole and
    // the second is not.
    std::string truncated = good.substr(0, good.find("     110       0") + 40);
    std::string shortRecord = good;
    // The searched phrase is 20 characters long, so the line break lands right behind it and
    // splits an 80-column record into two short ones.
    shortRecord.insert(shortRecord.find("written by the tests") + 20, "\n");

    // The expected codes are the complete list in order, so an extra message fails a case as much
    // as a missing one. The huge counts go up to the largest 32-bit int and beyond it, with only a
    // few values behind them. A pointer past the file is expected to pass without any message.
    const Case cases[] = {
        {"empty file", "", {10, 22}},
        {"no global section", good.substr(0, good.find('\n') + 1), {10, 22}},
        {"truncated directory", truncated, {23, 23}},
        {"short record", shortRecord, {10, 22}},
        {"pointer past the file", MakeIges({{102, "1,999;"}}), {}},
        {"huge spline count", MakeIges({{126, "2000000000,3,0,0,1,0,0.,0.,1.;"}}), {24}},
        {"huge list", MakeIges({{102, "2147483647,1,1;"}}), {24}},
        {"count beyond int", MakeIges({{102, "99999999999,1;"}}), {24}},
        {"parameter pointer nowhere", [] {
             std::string t = MakeIges({{110, "0.,0.,0.,1.,0.,0.;"}});
             // Both strings are 16 characters, two directory fields of 8, so the record keeps its
             // width and just the pointer changes.
             t.replace(t.find("     110       1"), 16, "     110    4711");
             return t;
         }(), {23, 24}},
        {"bad real", MakeIges({{110, "0.,X,0.,1.,0.,0.;"}}), {20, 24}},
        {"degree above the limit", MakeIges({{126, "1,16,0,0,1,0,0.,0.;"}}), {13, 24}},
    };
    for (const Case& c : cases) {
        m_log.Clear();
        const auto group = Read(Write(c.text));
        EXPECT_EQ(Codes(), c.codes) << c.what;
        // A null group is demanded only where the first expected code is fatal. An empty list
        // counts as code 0, and for the remaining cases the group is left unchecked.
        if (CADFileMessages::IsFatalCode(c.codes.empty() ? 0 : c.codes.front())) {
            EXPECT_FALSE(group) << c.what;
        }
    }
}

TEST_F(IgesReader, MissingPathsAreReported)
{
    EXPECT_FALSE(Read(""));
    EXPECT_FALSE(Read((m_folder / "absent.igs").string()));
    // The log is not cleared between the two reads: the empty path gives 1 and the absent file 2.
    EXPECT_EQ(Codes(), (std::vector<int>{1, 2}));
}

TEST_F(IgesReader, AnalyticSurfacesStandAtTheirPlacement)
{
    const auto group = Read(Write(MakeIges({
        {116, "1.,2.,3.,0;", 0, "00010000"},
        {196, "1,5.;"},                           // sphere of radius 5 about the point
        {123, "0.,0.,1.;", 0, "00010000"},
        {192, "1,5,4.;"},                         // cylinder of radius 4 along +z
    })));
    ASSERT_TRUE(group);
    // The point and the direction are marked dependent and serve as placement only. The sphere
    // names directory number 1 as its centre; the cylinder names 1 for its position and 5 for its
    // axis.
    ASSERT_EQ(group->GetSize(), 2);
    for (int i = 0; i < group->GetSize(); ++i) {
        const auto* surface = dynamic_cast<const CSurface*>(group->GetAt(i));
        ASSERT_TRUE(surface);
        const BoundingRect range = surface->GetParamRange();
        // The samples lie inside the parameter range, away from its ends, and move in both
        // directions at once.
        for (double s : {0.2, 0.5, 0.7}) {
            const CVertex p = surface->PointAt(range.xmin + s * (range.xmax - range.xmin),
                                               range.ymin + s * (range.ymax - range.ymin));
            // Measured from the placement point. The cylinder's axis runs along z, so its check
            // leaves out d.z, while the sphere's uses the full length.
            const CVertex d = p - CVertex(1, 2, 3);
            // Entities come out last to first: the cylinder, then the sphere.
            if (i == 0)
                EXPECT_NEAR(std::hypot(d.x, d.y), 4.0, 1e-9);
            else
                EXPECT_NEAR(d.Length(), 5.0, 1e-9);
        }
    }
}

TEST_F(IgesReader, RealsBelowTheDoubleRangeReadAsZeroAndAboveItFail)
{
    // The end x of a line written in ways a double may not hold.
    struct Case {
        const char* x;
        bool read;
        double value;
    };
    // The exponent alone does not decide. 12345.0E-330 is about 1.2E-326, below the smallest
    // subnormal of about 4.9E-324, and 0.01E311 is 1E309, above the largest double of about
    // 1.8E308.
    const Case cases[] = {
        {"1.0E-400", true, 0.0},
        {"-0.0000025D-320", true, 0.0},
        {"12345.0E-330", true, 0.0},   // leads with 1e4: still far below
        {"1.0E-320", true, 1.0E-320},  // subnormal, but a double
        {"1.0E400", false, 0.0},
        {"0.01E311", false, 0.0},   // 1e309
    };
    for (const Case& c : cases) {
        m_log.Clear();
        const auto group = Read(Write(MakeIges({{110, fmt::format("0.,0.,0.,{},1.,0.;", c.x)}})));
        ASSERT_TRUE(group) << c.x;
        if (c.read) {
            EXPECT_TRUE(Codes().empty()) << c.x;
            ASSERT_EQ(group->GetSize(), 1) << c.x;
            // An exact comparison, so the subnormal must keep its value. Negative zero compares
            // equal to 0.0, so the sign of a vanished number is not tested.
            EXPECT_EQ(group->GetAt(0)->GetEndPoint().x, c.value) << c.x;
        } else {
            // The same two codes as for a malformed real. The line is dropped, but the group
            // itself is still delivered.
            EXPECT_EQ(Codes(), (std::vector<int>{20, 24})) << c.x;
            EXPECT_EQ(group->GetSize(), 0) << c.x;
        }
    }
}

TEST_F(IgesReader, FacesOfALargeModelMeetWithinTheFileResolution)
{
    // A box of 30 x 20 x 10 m whose six faces (bilinear patches, trimmed by
    // their own boundary) stop 0.25 mm short of every edge: neighbours miss
    // each other by 0.35 mm, under the file's resolution of 1 mm but over
    // what a small part's mesh is stitched at. Meshed and welded as a model
    // of its size, it is one closed solid of the box's volume.
    const double X = 30000.0, Y = 20000.0, Z = 10000.0, in = 0.25;
    struct SPatch {
        CVertex origin, u, v; // corner and the two sides, inset
    };
    const SPatch patches[] = {
        {{in, in, 0}, {X - 2 * in, 0, 0}, {0, Y - 2 * in, 0}},
        {{in, in, Z}, {X - 2 * in, 0, 0}, {0, Y - 2 * in, 0}},
        {{in, 0, in}, {X - 2 * in, 0, 0}, {0, 0, Z - 2 * in}},
        {{in, Y, in}, {X - 2 * in, 0, 0}, {0, 0, Z - 2 * in}},
        {{0, in, in}, {0, Y - 2 * in, 0}, {0, 0, Z - 2 * in}},
        {{X, in, in}, {0, Y - 2 * in, 0}, {0, 0, Z - 2 * in}},
    };
    // The parameters of a bilinear B-spline patch, blank-padded so that no
    // number runs across the 64 columns of a parameter record.
    auto patchParameters = [](const std::vector<CVertex>& corners) {
        // Degree 1 with two control points in each direction, then the property flags. The twelve
        // values below are the knots 0, 0, 1, 1 for each direction and four weights of 1.
        std::vector<std::string> fields = {"1", "1", "1", "1", "0", "0", "1", "0", "0"};
        for (const char* f : {"0.", "0.", "1.", "1.", "0.", "0.", "1.", "1.", "1.", "1.", "1.", "1."})
            fields.emplace_back(f);
        // The corners must come with the first direction running fastest: origin, u, v, uv.
        // Swapping the middle two exchanges the directions, and other orders fold the patch.
        for (const CVertex& c : corners)
            for (double x : {c.x, c.y, c.z})
                fields.push_back(fmt::format("{:.3f}", x));
        // The parameter range, 0 to 1 in both directions, closes the list of 37 fields.
        for (const char* f : {"0.", "1.", "0.", "1."})
            fields.emplace_back(f);
        std::string text;
        std::size_t column = 4; // after "128,"
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const std::string field = fields[i] + (i + 1 < fields.size() ? "," : ";");
            // At column 60 a field such as "29999.750," with its 10 characters would end at 70, so
            // 4 blanks bring it to the next record. The count starts at 4 because the type number
            // and its comma share the first record.
            if (column % 64 + field.size() > 64) {
                text.append(64 - column % 64, ' ');
                column += 64 - column % 64;
            }
            text += field;
            column += field.size();
        }
        return text;
    };
    std::vector<SEntity> entities;
    for (const SPatch& p : patches) {
        const CVertex u = p.origin + p.u, v = p.origin + p.v, uv = u + p.v;
        entities.push_back({128, patchParameters({p.origin, u, v, uv}), 0, "00010000"});
        // The size is taken before this entity is added, so the number is that of the patch just
        // pushed: 1 for the first face, 5 for the second. The zeros that follow ask for the
        // patch's own boundary as the outer one and for no inner loops.
        entities.push_back({144, fmt::format("{},0,0,0;", 2 * entities.size() - 1)});
    }
    // Unit flag 2 is millimetres. The 1.0 after the date is the file's resolution and 30000.0 its
    // largest coordinate.
    const std::string global = "1H,,1H;,4Htest,8Htest.igs,4Htest,4Htest,32,38,6,308,15,4Htest,1.0,2,2HMM,1,1.0,"
                               "15H20260101.000000,1.0,30000.0,4Hnone,4Hnone,11,0;";
    const auto group = Read(Write(MakeIges(entities, global)));
    ASSERT_TRUE(group);
    // The 128 patches are dependent, so each face counts once, through its 144.
    EXPECT_EQ(group->Count(KS_RUNTIME_CLASS(CSurface)), 6);

    const STridesignValues defaults;
    const CTridesign design(defaults.sektol, defaults.trisize, defaults.tanangle, defaults.submin, TridesignFullMask);
    // The design is first adapted to the model's extent; with the plain defaults the gaps would be
    // wider than the stitching distance.
    const std::vector<SFaceGroupMeshes> solids = TessellateFaceGroups(*group, ModelDesign(design, *group));
    const SFaceGroupsMeasures measured = MeasureFaceGroups(solids);
    ASSERT_EQ(measured.groups.size(), 1u);
    // One group without open edges means that every seam between the six faces was joined.
    EXPECT_EQ(measured.groups[0].openEdges, 0);
    EXPECT_TRUE(measured.closed);
    // The tolerance leaves room for the inset. Losing 0.5 mm on all three sides changes the volume
    // by about 0.5/30000 + 0.5/20000 + 0.5/10000 = 9.2e-5 of itself, just under 1e-4.
    EXPECT_NEAR(measured.volume, X * Y * Z, 1e-4 * X * Y * Z);
}
