// The binary mesh record: round trip, and hostile records refused with a
// reason instead of a crash.

#include "MeshTestUtil.h"

#include "geometry/mesh/TrirepRecord.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using meshtest::GridMesh;
using meshtest::Tetrahedron;

TEST(TrirepRecordTest, RoundTripKeepsListsAndLinks)
{
    auto mesh = GridMesh(3, 2);
    // Values set on single triangles, so that a flag lost or shifted to another triangle or edge
    // breaks the comparison below.
    mesh->triangles[4].kept = 0;
    mesh->triangles[2].edgeFlags = {EdgeBorder, 0, EdgeKnotLine};
    const std::vector<std::uint8_t> bytes = WriteTrirepRecord(*mesh);
    std::string error;
    const auto back = ReadTrirepRecord(bytes.data(), bytes.size(), error);
    ASSERT_NE(back, nullptr) << error;
    EXPECT_EQ(back->uvPoints, mesh->uvPoints);
    EXPECT_EQ(back->vertices, mesh->vertices);
    ASSERT_EQ(back->triangles.size(), mesh->triangles.size());
    for (std::size_t i = 0; i < mesh->triangles.size(); ++i) {
        const CTripel& a = mesh->triangles[i];
        const CTripel& b = back->triangles[i];
        // The owner must be the mesh just read, not the one written: a back pointer has to be set
        // anew by the reader.
        EXPECT_EQ(b.owner, back.get());
        EXPECT_EQ(b.index, static_cast<int>(i));
        EXPECT_EQ(b.kept, a.kept);
        EXPECT_EQ(b.uvIndex, a.uvIndex);
        EXPECT_EQ(b.neighbour, a.neighbour);
        EXPECT_EQ(b.edgeFlags, a.edgeFlags);
    }
}

TEST(TrirepRecordTest, HostileRecordsAreRefusedWithAReason)
{
    const std::vector<std::uint8_t> good = WriteTrirepRecord(*Tetrahedron());
    // Offsets: magic 4; three point lists (count + 24 bytes per point):
    // 4 + 96, 4 + 96, 4 + 24; then the triangle count and the triangles
    // (1 kept byte, 12 ints, 3 words = 55 bytes each).
    const std::size_t firstTriangle = 4 + 100 + 100 + 28 + 4;
    const std::size_t neighbourOffset = firstTriangle + 1 + 9 * 4;
    // Takes the bytes by value, so each case damages its own copy and good stays intact. The copy
    // goes through memcpy because offsets such as 277 are not aligned for an int.
    const auto patchInt = [](std::vector<std::uint8_t> bytes, std::size_t at, std::int32_t value) {
        std::memcpy(bytes.data() + at, &value, sizeof value);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // The tetrahedron has four triangles and four vertices, so 4 is the first index past either
    // list. The huge point count times 24 bytes is 0x180000000, which no longer fits in 32 bits: a
    // size check must not wrap there.
    const Case cases[] = {
        {"neighbour past the list", patchInt(good, neighbourOffset, 4)},
        {"negative neighbour", patchInt(good, neighbourOffset + 4, -2)},
        {"own index as neighbour", patchInt(good, neighbourOffset, 0)},
        {"vertex index past the list", patchInt(good, firstTriangle + 1 + 12, 4)},
        {"huge triangle count", patchInt(good, firstTriangle - 4, 0x7FFFFFFF)},
        {"huge point count", patchInt(good, 4, 0x10000000)},
        {"truncated", std::vector<std::uint8_t>(good.begin(), good.end() - 3)},
        {"wrong magic", patchInt(good, 0, 0)},
        {"empty", {}},
    };
    std::string error;
    // The undamaged record has to be readable, otherwise the refusals below would prove nothing
    // about the patched bytes.
    ASSERT_NE(ReadTrirepRecord(good.data(), good.size(), error), nullptr) << error;
    for (const Case& c : cases) {
        EXPECT_EQ(ReadTrirepRecord(c.bytes.data(), c.bytes.size(), error), nullptr) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }

    // An index into an empty list could size a table after itself.
    auto noUv = Tetrahedron();
    // The triangles keep their uv indices although the list they point into is now empty.
    noUv->uvPoints.clear();
    std::vector<std::uint8_t> bytes = WriteTrirepRecord(*noUv);
    ASSERT_NE(ReadTrirepRecord(bytes.data(), bytes.size(), error), nullptr) << "stale indices are written as 0";
    // The empty uv list is down to its 4-byte count, which moves the first uv index to byte 141.
    const std::size_t uvOfFirst = 4 + 4 + 100 + 28 + 4 + 1;
    // With no uv points, index 0 is accepted but 1 << 30 must be refused.
    bytes = patchInt(bytes, uvOfFirst, 1 << 30);
    EXPECT_EQ(ReadTrirepRecord(bytes.data(), bytes.size(), error), nullptr);
}

} // namespace
