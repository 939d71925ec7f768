// STL meshes: encodings, detection, units, the real files of other systems,
// round trips and hostile input.
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/stl/CSTLFile.h"

#include "geometry/core/BoundingBox.h"
#include "geometry/core/CTridesign.h"
#include "geometry/curves/CCseg.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CPlaneSurf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include <unistd.h>

namespace {

// The mesh is owned here and is null when the reader delivered none. The codes stand in the order
// of the log, so the first one belongs to the first message.
struct SRead {
    std::unique_ptr<CTrirep> mesh;
    std::vector<int> codes;
};

SRead ReadBytes(const std::string& bytes)
{
    // The log is declared before the scope, so the scope is destroyed first and does not outlive
    // the log it refers to. The reader gets no log of its own as an argument; its messages reach
    // this one through the scope.
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    CSTLFile file("mesh.stl");
    // Starting from null lets a read that leaves the pointer alone show up as "no mesh". The
    // return value of the reader is not used; the tests judge by mesh and codes.
    CTrirep* mesh = nullptr;
    file.ReadBytes(bytes, &mesh);
    // The raw pointer gets its owner before the loop below, whose push_back may throw, so the mesh
    // is released in that case as well.
    SRead result{std::unique_ptr<CTrirep>(mesh), {}};
    for (const auto& m : log.Entries())
        result.codes.push_back(m.code);
    return result;
}

// The counterpart of ReadBytes for a file on disk: it goes through Read, which has to open the
// path itself, and collects mesh and codes in the same way.
SRead ReadPath(const std::string& path)
{
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    CSTLFile file(path);
    CTrirep* mesh = nullptr;
    file.Read(&mesh);
    SRead result{std::unique_ptr<CTrirep>(mesh), {}};
    for (const auto& m : log.Entries())
        result.codes.push_back(m.code);
    return result;
}

// Sums a . (b x c) over the triangles, six times the signed volume of the tetrahedron each one
// forms with the origin. On a closed mesh the parts outside the body cancel, and outward winding
// gives a positive sum. On an open mesh the result depends on where the origin lies, so it is no
// volume there.
double StlFileEnclosedVolume(const CTrirep& mesh)
{
    double six = 0.0;
    for (const CTripel& t : mesh.triangles) {
        const CVertex& a = mesh.vertices[static_cast<std::size_t>(t.vertexIndex[0])];
        const CVertex& b = mesh.vertices[static_cast<std::size_t>(t.vertexIndex[1])];
        const CVertex& c = mesh.vertices[static_cast<std::size_t>(t.vertexIndex[2])];
        // In the 20 mm tetrahedron three facets contain the origin and add 0. The fourth adds
        // (20,0,0) . (400,0,0) = 8000, and 8000 / 6 is the expected 1333.33.
        six += Dot(a, Cross(b, c));
    }
    return six / 6.0;
}

// A closed tetrahedron of edge 20 (millimetres: large enough to keep its unit).
std::unique_ptr<CTrirep> Tetrahedron()
{
    auto mesh = std::make_unique<CTrirep>("tetra");
    const CVertex p[4] = {{0, 0, 0}, {20, 0, 0}, {0, 20, 0}, {0, 0, 20}};
    // The corners run counter-clockwise seen from outside: p0, p2, p1 has its normal along -z,
    // away from the body. Swapping two corners of a facet would leave neighbours with opposite
    // winding and could change the sign of its share in StlFileEnclosedVolume.
    mesh->AddFacet(p[0], p[2], p[1], CVektor());
    mesh->AddFacet(p[0], p[1], p[3], CVektor());
    mesh->AddFacet(p[0], p[3], p[2], CVektor());
    mesh->AddFacet(p[1], p[2], p[3], CVektor());
    mesh->RelinkTriangles();
    return mesh;
}

// The points come in as text and are not checked here, so a test can pass a vertex of two numbers
// or a value like 1e999. The default normal fits corners that run counter-clockwise in a plane of
// constant z. The enclosing solid and endsolid lines are the caller's business.
std::string AsciiFacet(const char* a, const char* b, const char* c, const char* normal = "0 0 1")
{
    // The first piece is turned into a std::string because two C strings cannot be joined with +.
    // The result is seven lines, each closed by a line feed, so blocks can be strung together
    // directly.
    return std::string("facet normal ") + normal + "\nouter loop\nvertex " + a + "\nvertex " + b + "\nvertex " + c +
           "\nendloop\nendfacet\n";
}

} // namespace

TEST(STLFile, DetectsTheEncodingFromTheFirstBytes)
{
    struct Case { std::string head; unsigned mode; };
    // Beginning with "solid" does not settle it. The second head does so too, but has no line feed
    // in its 96 bytes and ends in \x02 and three zero bytes, and counts as binary; the short third
    // one counts as text. The explicit length 4 keeps those zero bytes, where a C string would end
    // at the first. An empty head gives 0, neither mode.
    const Case cases[] = {
        {"solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0", CSTLFile::ModeText},
        {"solid written by a binary writer" + std::string(60, ' ') + std::string("\x02\x00\x00\x00", 4),
         CSTLFile::ModeBinary},
        {"solid short without line feed", CSTLFile::ModeText},
        {std::string(1024, 'a'), CSTLFile::ModeBinary},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSTLFile::DetectFormat(c.head), c.mode) << c.head.substr(0, 20);
}

// The scale turns file units into millimetres: an extent of 0.5 is taken as metres and becomes
// 500, 5 as inches and becomes 127, and 10 is kept. The three cases lie along x, y and z in turn,
// so looking at a single axis would not pass.
TEST(STLFile, UnitsAreGuessedFromTheLargestExtent)
{
    EXPECT_EQ(CSTLFile::UnitScaleFor({{0, 0, 0}, {0.5, 0, 0}}), 1000.0);
    EXPECT_EQ(CSTLFile::UnitScaleFor({{0, 0, 0}, {0, 5, 0}}), 25.4);
    EXPECT_EQ(CSTLFile::UnitScaleFor({{0, 0, 0}, {0, 0, 10}}), 1.0);
}

TEST(STLFile, NumbersTakeTheExportForm)
{
    CSTLFile file("x.stl");
    struct Case { int precision; double value; const char* text; };
    // A whole number keeps its point but loses the zeros after it. With precision 3 the value
    // 2.0004 rounds to 2.000 and is written as "2.", while 2.25 keeps both its digits.
    const Case cases[] = {{0, 1.0, "1."}, {0, -2.5, "-2.5"}, {0, 0.0000001, "1.E-07"}, {3, 2.0004, "2."},
                          {3, 2.25, "2.25"}};
    for (const Case& c : cases) {
        file.precision = c.precision;
        // Precision and tolerance are set as a pair: 3 digits go with 0.001, and precision 0 goes
        // with 1e-6. The value 0.0000001 lies below that tolerance and must still be written as
        // 1.E-07, not as zero.
        file.tolerance = c.precision ? std::pow(10.0, -c.precision) : 1e-6;
        EXPECT_EQ(file.FormatNumber(c.value), c.text) << c.value;
    }
}

TEST(STLFile, BothEncodingsRoundTrip)
{
    const auto tetra = Tetrahedron();
    for (unsigned mode : {unsigned(CSTLFile::ModeBinary), unsigned(CSTLFile::ModeText)}) {
        CSTLFile writer("tetra.stl");
        writer.mode = mode;
        std::string bytes;
        ASSERT_TRUE(writer.Render(tetra.get(), bytes));
        // The reader is not told which mode was written; it has to find the encoding from the
        // bytes, so this also covers the detection on real output.
        const SRead back = ReadBytes(bytes);
        ASSERT_TRUE(back.mesh) << mode;
        EXPECT_TRUE(back.codes.empty());
        EXPECT_EQ(back.mesh->triangles.size(), 4u);
        // Four facets carry twelve corner points. They have to be merged into four, otherwise
        // neighbouring facets share no vertices and the count of open edges below could not be 0.
        EXPECT_EQ(back.mesh->vertices.size(), 4u);   // welded
        EXPECT_EQ(back.mesh->CountOpenEdges(), 0);
        // The sign counts here: a positive volume shows that the winding survived the trip. The
        // coordinates 0 and 20 are exact in single precision, so the binary encoding loses nothing
        // either.
        EXPECT_DOUBLE_EQ(StlFileEnclosedVolume(*back.mesh), 20.0 * 20.0 * 20.0 / 6.0);
    }
}

TEST(STLFile, AsciiLinesEndWithLfCrLfOrCr)
{
    CSTLFile writer("tetra.stl");
    writer.mode = CSTLFile::ModeText;
    std::string written;
    ASSERT_TRUE(writer.Render(Tetrahedron().get(), written));
    std::string lf;
    // Carriage returns are taken out first, so the three variants start from the same text
    // whichever line ending Render wrote.
    for (char c : written)
        if (c != '\r')
            lf.push_back(c);
    for (const char* end : {"\n", "\r\n", "\r"}) {
        std::string bytes;
        // Each line feed is replaced by the ending under test. With a lone CR the text holds no
        // line feed at all, so a reader that splits lines at LF alone would see one single line.
        for (char c : lf)
            bytes += c == '\n' ? std::string(end) : std::string(1, c);
        const SRead back = ReadBytes(bytes);
        ASSERT_TRUE(back.mesh) << int(std::strlen(end));
        EXPECT_TRUE(back.codes.empty());
        EXPECT_EQ(back.mesh->triangles.size(), 4u);
        EXPECT_EQ(back.mesh->CountOpenEdges(), 0);
    }
}

TEST(STLFile, AsciiSolidsFacetsAndSyntaxErrors)
{
    // The first facet gives the normal 0 0 0, which must not cost the triangle. Both solids end up
    // in one mesh.
    const std::string twoSolids = "solid a\n" + AsciiFacet("0 0 0", "10 0 0", "0 10 0", "0 0 0") +
                                  "endsolid a\nsolid b\n" + AsciiFacet("0 0 5", "10 0 5", "0 10 5") + "endsolid b\n";
    const SRead both = ReadBytes(twoSolids);
    ASSERT_TRUE(both.mesh);
    EXPECT_EQ(both.mesh->triangles.size(), 2u);

    // Blank lines between facets, between solids and at the end are passed
    // over; a line that is not blank and holds no keyword stops the reading
    // and keeps what came before, as does a vertex with two numbers.
    const SRead blank = ReadBytes("solid a\n" + AsciiFacet("0 0 0", "10 0 0", "0 10 0") + "   \n" +
                                  AsciiFacet("0 0 1", "10 0 1", "0 10 1") + "endsolid a\n\t\r\n\n" +
                                  "solid b\n\n" + AsciiFacet("0 0 2", "10 0 2", "0 10 2") + "endsolid b\n\n\n");
    ASSERT_TRUE(blank.mesh);
    EXPECT_EQ(blank.mesh->triangles.size(), 3u);
    EXPECT_TRUE(blank.codes.empty());
    const SRead stray = ReadBytes("solid a\n" + AsciiFacet("0 0 0", "10 0 0", "0 10 0") + " 123\n" +
                                  AsciiFacet("0 0 1", "10 0 1", "0 10 1"));
    ASSERT_TRUE(stray.mesh);
    EXPECT_EQ(stray.mesh->triangles.size(), 1u);
    // The whole list is compared: the reader reports the stray line once and adds no further
    // messages for the facet that follows it.
    EXPECT_EQ(stray.codes, (std::vector<int>{CADMsg_StlSyntax}));

    const SRead shortVertex = ReadBytes("solid a\n" + AsciiFacet("0 0 0", "10 0", "0 10 0"));
    EXPECT_FALSE(shortVertex.mesh);   // nothing was read before the error
    EXPECT_EQ(shortVertex.codes.front(), CADMsg_StlSyntax);
}

// Files of other systems that the reader must take whole: solids after an
// empty one, a first solid of exactly one chunk, lines longer than the scan
// window (many digits per value), text that starts with a byte-order mark.
TEST(STLFile, AsciiFilesOfOtherSystemsAreReadWhole)
{
    std::string chunkSolid = "solid big\n";
    // With exactly kChunkFacets facets the endsolid line comes right after a full chunk, where a
    // reader could take an empty next chunk for the end of the file. Facet i spans x = 20 i to 20
    // i + 10, so the facets stay apart and share no points.
    for (int i = 0; i < CSTLFile::kChunkFacets; ++i) {
        const std::string x = std::to_string(20 * i);
        const std::string x1 = std::to_string(20 * i + 10);
        chunkSolid += AsciiFacet((x + " 0 0").c_str(), (x1 + " 0 0").c_str(), (x + " 10 0").c_str());
    }
    chunkSolid += "endsolid big\n";
    const std::string second = "solid b\n" + AsciiFacet("0 0 5", "10 0 5", "0 10 5") + "endsolid b\n";
    // A value of this length makes the second vertex line about 100 characters long. The third
    // value, z, stands at the end of its line; if it were cut before the exponent it would read as
    // 1 instead of 100, which the box in z shows.
    const std::string digits = "1.000000000000000000000e+02";
    const std::string longLines = "solid long\n      facet normal 0.000000000000000000000e+00 0.0e+00 " + digits +
                                  "\n        outer loop\n            vertex 0.000000000000000000000e+00 0 " + digits +
                                  "\n            vertex " + digits + " 0.000000000000000000000e+00 " + digits +
                                  "\n            vertex 0.000000000000000000000e+00 " + digits + " " + digits +
                                  "\n        endloop\n      endfacet\nendsolid long\n";
    // The z range tells which parts arrived, beyond the mere number of triangles. In the chunk
    // case the first solid lies at z = 0 and the second at z = 5, so a zmax of 5 needs the second
    // solid.
    struct Case { const char* what; std::string bytes; std::size_t triangles; double zmin, zmax; };
    const Case cases[] = {
        {"empty solid first", "solid empty\nendsolid empty\n" + second, 1, 5.0, 5.0},
        {"first solid of one whole chunk", chunkSolid + second, std::size_t(CSTLFile::kChunkFacets) + 1, 0.0, 5.0},
        {"values past column 80", longLines, 1, 100.0, 100.0},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + second, 1, 5.0, 5.0},
    };
    for (const Case& c : cases) {
        const SRead read = ReadBytes(c.bytes);
        EXPECT_TRUE(read.codes.empty()) << c.what;
        // A missing mesh is recorded as a failure and the loop moves on, so the remaining cases
        // still run and the null pointer is not followed.
        if (!read.mesh) {
            ADD_FAILURE() << c.what << ": no mesh";
            continue;
        }
        EXPECT_EQ(read.mesh->triangles.size(), c.triangles) << c.what;
        EXPECT_DOUBLE_EQ(read.mesh->GetBoundingBox().zmin, c.zmin) << c.what;
        EXPECT_DOUBLE_EQ(read.mesh->GetBoundingBox().zmax, c.zmax) << c.what;
    }
}

// Binary headers are free text: one that starts with "solid" or mentions
// vertices still holds a binary file when the records fill the file exactly.
TEST(STLFile, BinaryFilesWithTextHeadersAreReadAsBinary)
{
    // The mode is left at its default, and what Render then writes must be binary: the loop below
    // overwrites its first 80 bytes as a header.
    CSTLFile writer("tetra.stl");
    std::string written;
    ASSERT_TRUE(writer.Render(Tetrahedron().get(), written));
    for (const std::string header : {"solid tetra", "solid tetra, vertex colours", "VERTEX normals"}) {
        std::string bytes = written;
        std::string text = header;
        // The header has to be exactly 80 bytes so that the triangle count stays at offset 80 and
        // the records start at 84. The file then still measures 84 + 4 * 50 = 284 bytes, the exact
        // fit that marks it as binary.
        text.resize(80, ' ');
        bytes.replace(0, 80, text);
        const SRead read = ReadBytes(bytes);
        EXPECT_TRUE(read.codes.empty()) << header;
        ASSERT_TRUE(read.mesh) << header;
        EXPECT_EQ(read.mesh->triangles.size(), 4u) << header;
        EXPECT_DOUBLE_EQ(StlFileEnclosedVolume(*read.mesh), 20.0 * 20.0 * 20.0 / 6.0) << header;
    }
}

// An ASCII model is judged for its unit on all its points, as a binary one
// is: a fine first part does not make a millimetre model one of metres.
TEST(STLFile, AsciiUnitIsJudgedOnTheWholeModel)
{
    std::string bytes = "solid a\n";
    for (int i = 0; i < CSTLFile::kChunkFacets; ++i) {
        // std::to_string writes six decimals, so the small steps survive: i = 1 gives 0.000050.
        // The facets stand in planes of constant x, hence the normal 1 0 0 in the call below.
        const std::string x = std::to_string(i * 0.00005);
        bytes += AsciiFacet((x + " 0 0").c_str(), (x + " 0.1 0").c_str(), (x + " 0 0.1").c_str(), "1 0 0");
    }
    // This facet comes after a full chunk and raises the largest extent to 200, which means
    // millimetres and scale 1. With the scale for metres, 1000, xmax would come out as 200000.
    bytes += AsciiFacet("0 0 0", "200 0 0", "0 200 0") + "endsolid a\n";
    const SRead read = ReadBytes(bytes);
    ASSERT_TRUE(read.mesh);
    EXPECT_NEAR(read.mesh->GetBoundingBox().xmax, 200.0, 1e-9);
}

TEST(STLFile, HostileInputEndsWithItsCode)
{
    std::string header(80, ' ');
    // The count in the header and the number of records that follow are given separately, so that
    // the header can promise more than the file holds.
    auto binary = [&header](std::uint32_t count, std::size_t records) {
        std::string bytes = header;
        // The count is written low byte first, as STL wants it, whatever the byte order of the
        // machine: 4000000 is 0x3D0900 and gives 00 09 3D 00.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((count >> (8 * i)) & 0xFF));
        bytes.append(50 * records, '\0');
        return bytes;
    };
    std::string nan = binary(1, 1);
    const float bad = std::nanf("");
    // Offset 84 is the first record and its normal takes 12 bytes, so the NaN lands in x of the
    // first vertex. The bytes are copied because the position in a string need not be aligned for
    // a float.
    std::memcpy(&nan[84 + 12], &bad, 4);
    struct Case { const char* what; std::string bytes; int code; };
    // A count of 4000000 gets past the limit check, but would need 200000000 bytes of records
    // where 100 exist, hence the unexpected end. Whether "vertex" occurs decides the two texts
    // without facets: with it the text is read as ASCII and finds nothing, without it the 19 bytes
    // are too short for a binary header.
    const Case cases[] = {
        {"empty", "", CADMsg_UnknownError},
        {"count zero", binary(0, 0), CADMsg_MaxTrianglesExceeded},
        {"count past the limit", binary(200000000, 0), CADMsg_MaxTrianglesExceeded},
        {"count past the file", binary(4000000, 2), CADMsg_UnexpectedEnd},
        {"short header", std::string("\x01\x02", 2), CADMsg_UnexpectedEnd},
        {"not a number", nan, CADMsg_UnknownError},
        {"ascii overflow", "solid a\n" + AsciiFacet("0 0 0", "1e999 0 0", "0 1 0"), CADMsg_UnknownError},
        {"text without vertex is read as binary", "solid a\nendsolid a\n", CADMsg_UnexpectedEnd},
        {"ascii without facets", "solid vertex\nendsolid vertex\n", CADMsg_UnknownError},
        {"nul line", std::string("solid a\n\0\n", 10), CADMsg_UnexpectedEnd},
    };
    for (const Case& c : cases) {
        const SRead read = ReadBytes(c.bytes);
        EXPECT_FALSE(read.mesh) << c.what;
        ASSERT_FALSE(read.codes.empty()) << c.what;
        EXPECT_EQ(read.codes.front(), c.code) << c.what;
    }
}

TEST(STLFile, SurfaceMeshesLeaveWithTheirKeptTrianglesOnTheSurface)
{
    // A plane at z = 50 bounded by a triangle: the trim drops part of the
    // tessellated triangles, and a fresh mesh has not yet evaluated its 3D
    // vertices.
    std::unique_ptr<CCseg> outline(CCseg::FromLine(CVertex(100, 0, 50), CVertex(140, 0, 50)));
    // The outline is a right triangle with legs of 40 and 30 at z = 50, area 600, the figure the
    // exported facets are measured against at the end.
    outline->AppendLineTo(CVertex(100, 30, 50));
    outline->CloseWithLine(0.001);
    CPlaneSurf face(CVertex(0, 0, 50), CVektor(1, 0, 0), CVektor(0, 1, 0), "face");
    // The order of these three calls matters: the trim is built from the boundary, so the curve
    // goes in first, and the tessellation comes last so that there is a trim to drop triangles by.
    // The outline stays owned by the test and has to live as long as the face uses it.
    face.AddBoundaryCurve(outline.get(), false);
    face.BuildTrimFromBoundary();
    face.GenTrirep(CTridesign(0.1, 5.0, 0.5, 1, 0x3FDF));
    const int kept = face.CountActiveTriangles();
    ASSERT_GT(kept, 0);
    // Without dropped triangles the test could not tell an export of the kept ones from an export
    // of the whole tessellation.
    ASSERT_LT(kept, static_cast<int>(face.GetTrirep()->triangles.size())) << "the trim drops triangles";

    CSTLFile writer("face.stl");
    std::string bytes;
    ASSERT_TRUE(writer.Render(&face, bytes));
    std::uint32_t count = 0;
    // The count is copied out in the byte order of the machine, which agrees with the file on
    // little-endian hosts.
    std::memcpy(&count, bytes.data() + 80, 4);
    EXPECT_EQ(count, static_cast<std::uint32_t>(kept));
    EXPECT_EQ(bytes.size(), 84u + 50u * count) << "as many facets as the header counts";

    const SRead back = ReadBytes(bytes);
    ASSERT_TRUE(back.mesh);
    double area = 0.0;
    for (const CTripel& t : back.mesh->triangles) {
        const CVertex& a = back.mesh->vertices[static_cast<std::size_t>(t.vertexIndex[0])];
        const CVertex& b = back.mesh->vertices[static_cast<std::size_t>(t.vertexIndex[1])];
        const CVertex& c = back.mesh->vertices[static_cast<std::size_t>(t.vertexIndex[2])];
        // A vertex written before its 3D position was evaluated would not lie in the plane. The
        // tolerance leaves room for single precision.
        for (const CVertex* p : {&a, &b, &c})
            EXPECT_NEAR(p->z, 50.0, 1e-4);
        // Half the length of the cross product is the area of one facet. Dropped triangles that
        // were written after all would push the sum above 600.
        area += 0.5 * Cross(b - a, c - a).Length();
    }
    EXPECT_NEAR(area, 0.5 * 40.0 * 30.0, 1.0);
}

TEST(STLFile, WritingNothingCreatesNoFile)
{
    // The process number in the name keeps test runs that go on at the same time from seeing each
    // other's file.
    const auto path = std::filesystem::temp_directory_path() / ("kestrova-empty-" + std::to_string(::getpid()) + ".stl");
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    CSTLFile file(path.string());
    CTrirep empty("empty");
    // The emptiness has to be noticed before the file is created, since the last check wants no
    // file at the path, not even one of zero length.
    EXPECT_FALSE(file.Write(&empty));
    EXPECT_TRUE(log.Contains(CADMsg_GeometryEmpty));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(STLFile, RealFilesImportWithTheirVolumesAndBoxes)
{
    const std::string folder = std::string(KESTROVA_TESTDATA) + "/stl/";
    const SRead closed = ReadPath(folder + "TR12J_OCC.stl");
    ASSERT_TRUE(closed.mesh);
    EXPECT_EQ(closed.mesh->CountOpenEdges(), 0);
    // The absolute value accepts either winding in the file. The tolerance is half a percent,
    // about 43573 cubic millimetres.
    EXPECT_NEAR(std::abs(StlFileEnclosedVolume(*closed.mesh)), 8714532.245748, 0.005 * 8714532.245748);
    BoundingBox box = closed.mesh->GetBoundingBox();
    EXPECT_NEAR(box.xmin, -244.5, 0.01);
    EXPECT_NEAR(box.ymax, 244.5, 0.01);
    EXPECT_NEAR(box.zmax, 320.5, 0.01);

    const SRead open = ReadPath(folder + "video_part.stl");
    ASSERT_TRUE(open.mesh);
    // A mesh with open edges is imported, not refused. Its volume is not compared, because the sum
    // in StlFileEnclosedVolume means something on closed meshes alone.
    EXPECT_GT(open.mesh->CountOpenEdges(), 0);
    box = open.mesh->GetBoundingBox();
    EXPECT_NEAR(box.xmin, -250.0, 0.01);
    EXPECT_NEAR(box.ymin, -130.0, 0.01);
    EXPECT_NEAR(box.zmax, 67.9142, 0.01);
}
