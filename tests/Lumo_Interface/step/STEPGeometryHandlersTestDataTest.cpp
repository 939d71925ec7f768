// The geometry handlers on the real files of the shared test data, read in
// the units of each file's context: every point, curve and surface of the
// files evaluates, and every edge loop closes into one curve, with nothing
// logged.
#include "STEPHandlerProbe.h"

#include "Lumo_Interface/step/CP21Parser.h"
#include "Lumo_Interface/step/CP21Scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

using namespace steptest;

namespace {

namespace fs = std::filesystem;

// Entities whose every instance in these files must make a value. (Surface
// and seam curves over lines and bounds of vertex loops make none.)
const std::set<std::string> kMustEvaluate = {
    "CARTESIAN_POINT", "DIRECTION", "VECTOR", "VERTEX_POINT", "AXIS2_PLACEMENT_3D", "LINE", "CIRCLE", "ELLIPSE",
    "B_SPLINE_CURVE_WITH_KNOTS", "PLANE", "CYLINDRICAL_SURFACE", "CONICAL_SURFACE", "SPHERICAL_SURFACE",
    "TOROIDAL_SURFACE", "B_SPLINE_SURFACE_WITH_KNOTS", "EDGE_CURVE", "ORIENTED_EDGE", "EDGE_LOOP",
    "FACE_OUTER_BOUND", "B_SPLINE_CURVE", "B_SPLINE_SURFACE", "SURFACE_OF_REVOLUTION", "AXIS1_PLACEMENT"};

// The context that assigns the file's units (these files have one).
std::uint64_t UnitContext(const std::vector<SP21Record>& data)
{
    for (const SP21Record& r : data)
        if (r.value.kind == P21ValueKind::Complex)
            for (const SP21Value& part : r.value.Elements())
                if (part.kind == P21ValueKind::Typed && part.Typed().name == "GLOBAL_UNIT_ASSIGNED_CONTEXT")
                    return r.number;
    return 0;
}

// The entity of a record: its name, or for a complex instance the part that
// names the family.
std::string EntityOf(const SP21Value& value)
{
    if (value.kind == P21ValueKind::Typed)
        return value.Typed().name;
    if (value.kind == P21ValueKind::Complex)
        for (const char* family : {"B_SPLINE_CURVE", "B_SPLINE_SURFACE"})
            for (const SP21Value& part : value.Elements())
                if (part.kind == P21ValueKind::Typed && part.Typed().name == family)
                    return family;
    return {};
}

std::vector<SP21Record> ReadData(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return p21test::ParseText(text, path.string()).data;
}

// The bounding box of a file's part from the manifest: min x y z, max x y z.
std::array<double, 6> ManifestBox(const std::string& fileName)
{
    std::ifstream in(fs::path(KESTROVA_TESTDATA) / "MANIFEST.tsv");
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> columns;
        std::stringstream fields(line);
        for (std::string c; std::getline(fields, c, '\t');)
            columns.push_back(c);
        if (columns.size() > 10 && columns[0] == "step/" + fileName) {
            std::array<double, 6> box{};
            std::stringstream lo(columns[9]), hi(columns[10]);
            lo >> box[0] >> box[1] >> box[2];
            hi >> box[3] >> box[4] >> box[5];
            return box;
        }
    }
    return {0, 0, 0, -1, -1, -1};
}

} // namespace

TEST(STEPGeometryHandlersTestData, EveryGeometryInstanceEvaluatesAndEveryLoopCloses)
{
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(KESTROVA_TESTDATA) / "step"))
        files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::vector<SP21Record> data = ReadData(file);
        const std::uint64_t context = UnitContext(data);
        ASSERT_NE(context, 0u);
        std::vector<std::uint64_t> items;
        std::map<std::uint64_t, std::string> entities;
        for (const SP21Record& r : data) {
            const std::string entity = EntityOf(r.value);
            if (kMustEvaluate.count(entity)) {
                items.push_back(r.number);
                entities[r.number] = entity;
            }
        }
        CLogCapture log;
        std::unique_ptr<CHandlerProbe> made;
        try {
            made = std::make_unique<CHandlerProbe>(std::move(data), items, context);
        } catch (const CSTEPException& e) {
            ADD_FAILURE() << e.GetMessage();
            continue;
        }
        const CHandlerProbe& probe = *made;
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
        std::map<std::string, int> empty;
        int loops = 0;
        std::array<double, 6> box = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
        for (const auto& [number, entity] : entities) {
            const SSTEPValue& value = probe[number];
            if (!value.IsPresent()) {
                ++empty[entity];
                continue;
            }
            if (entity != "EDGE_LOOP")
                continue;
            ++loops;
            const CGroupArray* loop = probe.Geo<CGroupArray>(number);
            ASSERT_NE(loop, nullptr);
            // A loop along a seam and back falls into closed curves on either
            // side of the seam; any other loop is one closed curve.
            ASSERT_GE(loop->GetSize(), 1) << "#" << number;
            for (const CGeo* curve : loop->GetMembers()) {
                EXPECT_LT(Distance(curve->GetStartPoint(), curve->GetEndPoint()), 0.001) << "#" << number;
                for (int i = 0; i <= 64; ++i) {
                    const CVertex p = curve->PointAt(curve->GetStartParam() +
                                                     (curve->GetEndParam() - curve->GetStartParam()) * i / 64.0);
                    for (int k = 0; k < 3; ++k) {
                        box[k] = std::min(box[k], p[k]);
                        box[k + 3] = std::max(box[k + 3], p[k]);
                    }
                }
            }
        }
        EXPECT_GT(loops, 0);
        EXPECT_EQ(probe[context].Kind(), STEPValueKind::Context);
        // In millimetres: the edges lie in the part's box and span most of it.
        const std::array<double, 6> expected = ManifestBox(file.filename().string());
        for (int k = 0; k < 3; ++k) {
            const double extent = expected[k + 3] - expected[k];
            ASSERT_GT(extent, 0.0);
            EXPECT_GT(box[k], expected[k] - 1e-3 * extent) << "axis " << k;
            EXPECT_LT(box[k + 3], expected[k + 3] + 1e-3 * extent) << "axis " << k;
            EXPECT_GT(box[k + 3] - box[k], 0.5 * extent) << "axis " << k;
        }
        for (const auto& [entity, count] : empty)
            ADD_FAILURE() << count << " " << entity << " without value";
    }
}
