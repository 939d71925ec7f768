#include "Lumo_Basic/exception/CMemoryAllocateException.h"
#include "Lumo_Basic/profiles/IsoColorSettings.h"
#include "geometry/core/CKnots.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/IsoTextureMap.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/IsoQuantities.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

namespace {


// A texture map of its own: layers 1, 2, ... from a pool of a given size,
// tiles kept by layer. Pages of 1024 texels: 32 x 32 patches each.
struct FakeTextureMap {
    static inline std::mutex mutex;
    static inline int next = 1;
    static inline int poolSize = 1000;
    static inline std::vector<int> released;
    static inline std::map<int, std::vector<float>> tiles;

    static void Install(int pool = 1000)
    {
        next = 1;
        poolSize = pool;
        released.clear();
        tiles.clear();
        SIsoTextureMapServices s;
        s.lock = [] () -> std::mutex& { return mutex; };
        s.allocateLayer = [] {
            if (next > poolSize)
                throw CMemoryAllocateException("iso texture pool", __LINE__, "test");
            return next++;
        };
        s.storePatch = [](int layer, const float* tile) { tiles[layer].assign(tile, tile + 32 * 32); };
        s.releaseLayers = [](const std::vector<int>& layers) {
            released.insert(released.end(), layers.begin(), layers.end());
        };
        s.pageSize = 1024;
        InstallIsoTextureMap(s);
    }
};

class IsoTextureTiles : public ::testing::Test {
protected:
    void SetUp() override { FakeTextureMap::Install(); }
    void TearDown() override
    {
        InstallIsoTextureMap(SIsoTextureMapServices{});
        GetIsoColorSettings().isoMode = 0;
    }
};

CKnots Breakpoints(std::vector<double> values)
{
    return CKnots(values, std::vector<int>(values.size(), 1), 0);
}

// A flat surface of 3 x 2 bilinear patches over [0, 3] x [0, 2] with
// uneven spans.
std::unique_ptr<CBezSurf> ThreeByTwo()
{
    CMatrix2D<CPatch> net(3, 2);
    const double xs[] = {0, 1, 1.5, 3}, ys[] = {0, 0.5, 2};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i)
            net(std::uint32_t(i), std::uint32_t(j)) =
                CPatch(CVertex(xs[i], ys[j], 0), CVertex(xs[i + 1], ys[j], 0), CVertex(xs[i], ys[j + 1], 0),
                       CVertex(xs[i + 1], ys[j + 1], 0));
    return std::make_unique<CBezSurf>(net, Breakpoints({0, 1, 1.5, 3}), Breakpoints({0, 0.5, 2}), "flat");
}

CTrirep& MeshOf(CSurface& s)
{
    s.GenTrirep(CTridesign(0.1, 0.4, 0.5, 1, TridesignFullMask));
    CTrirep* mesh = s.GetTrirep();
    EXPECT_NE(mesh, nullptr);
    mesh->EvaluateVertices();
    return *mesh;
}

} // namespace

TEST_F(IsoTextureTiles, EveryCellGetsItsLayerInRowOrderOnce)
{
    auto surface = ThreeByTwo();
    CTrirep& mesh = MeshOf(*surface);
    CMatrix2D<int> grid(3, 2);
    ASSERT_TRUE(mesh.AssignTextureTiles(grid));
    EXPECT_EQ(grid.elements, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(mesh.flags & TilesAssigned);

    // Every triangle lies in its cell and carries that cell's layer; its
    // texture coordinates stay inside the cell's patch.
    std::set<int> cells;
    for (const CTripel& t : mesh.triangles) {
        if (!t.kept)
            continue;
        const int column = t.cell % 3, row = t.cell / 3;
        cells.insert(t.cell);
        EXPECT_EQ(t.layer, grid(std::uint32_t(column), std::uint32_t(row)));
        const int L = t.layer, g = 32;
        for (const auto& tc : t.texCoord) {
            EXPECT_GE(tc[0], (L % g) / 32.0 - 1e-12);
            EXPECT_LE(tc[0], (L % g + 1) / 32.0 + 1e-12);
            EXPECT_GE(tc[1], (L / g % g) / 32.0 - 1e-12);
            EXPECT_LE(tc[1], (L / g % g + 1) / 32.0 + 1e-12);
            EXPECT_EQ(tc[2], 0.0);
        }
    }
    EXPECT_EQ(cells.size(), 6u);

    // A second call takes nothing new and answers the same layers.
    CMatrix2D<int> again(3, 2);
    ASSERT_TRUE(mesh.AssignTextureTiles(again));
    EXPECT_EQ(again.elements, grid.elements);
    EXPECT_EQ(FakeTextureMap::next, 7);

    // A copy holds no layers and takes new ones.
    CTrirep copy(mesh);
    EXPECT_FALSE(copy.flags & TilesAssigned);
    CMatrix2D<int> copied(3, 2);
    ASSERT_TRUE(copy.AssignTextureTiles(copied));
    EXPECT_EQ(copied.elements, (std::vector<int>{7, 8, 9, 10, 11, 12}));
}

TEST_F(IsoTextureTiles, CornerAtTheStartOfItsCellInLayer33)
{
    auto surface = ThreeByTwo();
    CTrirep& mesh = MeshOf(*surface);
    CMatrix2D<int> grid(3, 2);
    ASSERT_TRUE(mesh.AssignTextureTiles(grid));
    // Find a triangle with a corner at the start of both spans of its cell.
    for (CTripel& t : mesh.triangles) {
        if (!t.kept)
            continue;
        const int column = t.cell % 3, row = t.cell / 3;
        for (int k = 0; k < 3; ++k) {
            const CVertex& uv = mesh.uvPoints[std::size_t(t.uvIndex[std::size_t(k)])];
            if (uv.x == surface->knotsU.GetBoundary(column) && uv.y == surface->knotsV.GetBoundary(row)) {
                t.layer = 33;
                t.ComputeTextureCoords();
                EXPECT_DOUBLE_EQ(t.texCoord[std::size_t(k)][0], 1.0 / 32.0);
                EXPECT_DOUBLE_EQ(t.texCoord[std::size_t(k)][1], 1.0 / 32.0);
                EXPECT_EQ(t.texCoord[std::size_t(k)][2], 0.0);
                t.layer = 33 + 1024;  // one page further
                t.ComputeTextureCoords();
                EXPECT_EQ(t.texCoord[std::size_t(k)][2], 1.0);
                return;
            }
        }
    }
    FAIL() << "no corner at a cell start";
}

TEST_F(IsoTextureTiles, WithoutMapOrSurfaceOrGridNoTiles)
{
    auto surface = ThreeByTwo();
    CTrirep& mesh = MeshOf(*surface);
    CMatrix2D<int> empty;
    EXPECT_FALSE(mesh.AssignTextureTiles(empty));
    InstallIsoTextureMap(SIsoTextureMapServices{});
    CMatrix2D<int> grid(3, 2);
    EXPECT_FALSE(mesh.AssignTextureTiles(grid));
    FakeTextureMap::Install();
    CTrirep loose(mesh);
    loose.SetSurface(nullptr);
    EXPECT_FALSE(loose.AssignTextureTiles(grid));
}

// The pool runs dry after four cells: the error reaches the caller, the
// mesh is not marked, and the layers taken so far go back with the mesh's.
TEST_F(IsoTextureTiles, ExhaustedPoolLeavesNoLayerBehind)
{
    FakeTextureMap::Install(4);
    auto surface = ThreeByTwo();
    CTrirep& mesh = MeshOf(*surface);
    CMatrix2D<int> grid(3, 2);
    EXPECT_THROW(mesh.AssignTextureTiles(grid), CMemoryAllocateException);
    EXPECT_EQ(grid.elements, (std::vector<int>{1, 2, 3, 4, -1, -1}));
    EXPECT_FALSE(mesh.flags & TilesAssigned);
    mesh.ReleaseTextureLayers();
    std::vector<int> released = FakeTextureMap::released;
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (std::vector<int>{1, 2, 3, 4}));
}

// A cylinder of radius 50 has the curvature 1/50 across its axis
// everywhere: every texel of every tile shows the radius 50.
TEST_F(IsoTextureTiles, CylinderShowsItsRadiusInEveryTexel)
{
    const std::unique_ptr<CCnurb> line(CCnurb::FromTwoPoints(CVertex(0, 0, 50), CVertex(100, 0, 50)));
    CNurbsSurf cylinder(*line, RevolutionAxis{kOrigin, kAxisX, 0.0, 2 * kPi, 1}, "cyl");
    CTrirep& mesh = MeshOf(cylinder);
    GetIsoColorSettings().isoMode = kIsoRadiusU;
    cylinder.ComputeIsoValues(kIsoRadiusU);
    EXPECT_EQ(mesh.isoMode, kIsoRadiusU);
    ASSERT_EQ(FakeTextureMap::tiles.size(), std::size_t(cylinder.nu * cylinder.nv));
    for (const auto& [layer, tile] : FakeTextureMap::tiles)
        for (float texel : tile)
            ASSERT_NEAR(texel, 50.0f, 1e-3f) << "layer " << layer;

    // Along the axis it is straight: the flat radius, 1000.
    GetIsoColorSettings().isoMode = kIsoRadiusV;
    FakeTextureMap::tiles.clear();
    cylinder.ComputeIsoValues(kIsoRadiusV);
    ASSERT_FALSE(FakeTextureMap::tiles.empty());
    for (const auto& [layer, tile] : FakeTextureMap::tiles)
        for (float texel : tile)
            ASSERT_EQ(texel, 1000.0f) << "layer " << layer;

    // The mode computed already: nothing is stored again.
    FakeTextureMap::tiles.clear();
    cylinder.ComputeIsoValues(kIsoRadiusV);
    EXPECT_TRUE(FakeTextureMap::tiles.empty());
    EXPECT_FALSE(cylinder.CanShowIsoValues(kIsoRadiusV));
}

// A corner that names no (u,v) point is an error the caller gets, not the
// end of the program from inside the parallel loop.
TEST_F(IsoTextureTiles, ABrokenCornerReachesTheCaller)
{
    auto surface = ThreeByTwo();
    CTrirep& mesh = MeshOf(*surface);
    mesh.triangles.back().uvIndex[1] = static_cast<int>(mesh.uvPoints.size());
    EXPECT_THROW(mesh.AssignPatchCells(), std::out_of_range);
    CMatrix2D<int> grid(3, 2);
    EXPECT_THROW(mesh.AssignTextureTiles(grid), std::out_of_range);
    EXPECT_FALSE(mesh.flags & TilesAssigned);
}
