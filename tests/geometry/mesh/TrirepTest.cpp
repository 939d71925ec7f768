// Life cycle of the mesh entity, its derived-data flags and its place as a
// surface's attachment.

#include "MeshTestUtil.h"

#include "geometry/core/CTransform.h"
#include "geometry/core/CTrirepAttachment.h"
#include "geometry/core/CWireframeAttachment.h"
#include "geometry/mesh/IsoTextureLayers.h"
#include "geometry/mesh/MeshServices.h"
#include "geometry/surfaces/CPlaneSurf.h"
#include "platform/CObjectArchive.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using meshtest::GridMesh;
using meshtest::Tetrahedron;

TEST(TrirepTest, FreshMeshIsEmptyWithEvaluatedVerticesAndNormals)
{
    for (CTrirep* mesh : {new CTrirep(), new CTrirep("named"),
                          new CTrirep(CTridesign(0.0, 0.0, 0.0, 0, UseSektol), 10, 10, 0)}) {
        EXPECT_EQ(mesh->CountElements(), 0);
        EXPECT_EQ(mesh->CountActiveTriangles(), 0);
        EXPECT_TRUE(mesh->GetBoundingBox().IsEmpty());
        // BoundsValid is masked out, so the check holds whether or not the GetBoundingBox call
        // above has already set it.
        EXPECT_EQ(mesh->flags & ~BoundsValid, VerticesEvaluated | NormalsValid);
        EXPECT_EQ(mesh->GetType(), GT_TRIREP);
        EXPECT_TRUE(mesh->IsTrirep());
        EXPECT_GE(mesh->design.sektol, 0.001) << "constructors go through the clamp";
        delete mesh;
    }
    std::unique_ptr<CObject> created(CRuntimeClass::CreateObject("CTrirep"));
    EXPECT_NE(KsDynamicDowncast<CTrirep>(created.get()), nullptr);
    std::unique_ptr<CObject> triangle(CRuntimeClass::CreateObject("CTripel"));
    // The downcast result only borrows the object, which the unique_ptr still owns, and the
    // assertion has to stop the test on null before the fields are read.
    const auto* t = KsDynamicDowncast<CTripel>(triangle.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->owner, nullptr);
    EXPECT_EQ(t->cell, -1);
    EXPECT_EQ(t->layer, -1);
    EXPECT_EQ(t->neighbour, (std::array<int, 3>{-1, -1, -1}));
}

TEST(TrirepTest, CopyOwnsItsTrianglesAndDropsTextureState)
{
    auto mesh = Tetrahedron();
    // Two flags that must not survive the copy are set next to one that must, so clearing all
    // flags or copying all of them would both fail.
    mesh->flags |= TilesAssigned | GpuBuffersValid | BoundsValid;
    for (CTripel& t : mesh->triangles)
        t.layer = 7;
    mesh->design.sektol = 0.0;  // a raw value: the copy clamps it
    mesh->SetSelected(true);

    const CTrirep copy(*mesh);
    EXPECT_EQ(copy.flags & (TilesAssigned | GpuBuffersValid), 0);
    EXPECT_TRUE(copy.flags & BoundsValid);
    EXPECT_FALSE(copy.IsSelected());
    EXPECT_NE(copy.GetUID(), mesh->GetUID());
    EXPECT_DOUBLE_EQ(copy.design.sektol, 0.001);
    EXPECT_EQ(copy.name, "tetra");
    ASSERT_EQ(copy.triangles.size(), 4u);
    for (const CTripel& t : copy.triangles) {
        // Each copied triangle must point at the new mesh. An owner copied verbatim would still
        // name the source and dangle once that is destroyed.
        EXPECT_EQ(t.owner, &copy);
        EXPECT_EQ(t.layer, -1);
    }
    EXPECT_TRUE(copy.IsConsistent());

    // Assignment keeps the destination's layer, the copy constructor none.
    CTripel a = mesh->triangles[0];
    // The source triangle holds layer 7, so -1 shows that copy construction resets the layer
    // instead of taking it over.
    EXPECT_EQ(a.layer, -1);
    a.layer = 3;
    a = mesh->triangles[1];
    EXPECT_EQ(a.layer, 3);
    EXPECT_EQ(a.vertexIndex, mesh->triangles[1].vertexIndex);
}

TEST(TrirepTest, StoringWritesOnlyAPlaceholderAndLoadingSkipsIt)
{
    auto mesh = Tetrahedron();
    CObjectArchive out;
    mesh->Serialize(out);
    EXPECT_EQ(out.GetBuffer(), (std::vector<std::uint8_t>{1, 0, 0, 0}));

    // The leading value is 9 where storing writes 1, so loading must accept any value there. 0xAB
    // is a sentinel: one byte remaining means exactly four were consumed.
    const std::uint8_t bytes[] = {9, 0, 0, 0, 0xAB};
    CObjectArchive in(bytes, sizeof bytes);
    CTrirep loaded;
    loaded.Serialize(in);
    EXPECT_EQ(in.Remaining(), 1u);
    EXPECT_TRUE(loaded.triangles.empty());
}

TEST(TrirepTest, TransformMovesVerticesAndNormalsButNotTheParameterPoints)
{
    auto mesh = Tetrahedron();
    // Under the scale by 2, 3 and 4 below, these unit vectors would end up with lengths 4 and 2 if
    // merely scaled, so the length check needs them normalized again.
    mesh->normals = {CVektor(0, 0, 1), CVektor(1, 0, 0)};
    mesh->AddAttachment(new CWireframeAttachment());
    const auto uvBefore = mesh->uvPoints;
    // The box is requested before the transform so that ranges already worked out for the old
    // shape would show up if they were reused afterwards.
    const BoundingBox before = mesh->GetBoundingBox();
    EXPECT_DOUBLE_EQ(before.xmax, 1.0);

    CTransform t;
    t.SetIdentity();
    t.Scale(2.0, 3.0, 4.0);
    t.Translate(CVektor(10, 0, 0));
    mesh->Transform(t);

    EXPECT_EQ(mesh->uvPoints, uvBefore);
    EXPECT_EQ(mesh->GetAttachment<CWireframeAttachment>(), nullptr);
    for (const CVektor& n : mesh->normals)
        EXPECT_NEAR(n.Length(), 1.0, 1e-12);
    const BoundingBox after = mesh->GetBoundingBox();
    EXPECT_NE(after, before) << "the ranges are recomputed after a transform";
    EXPECT_NEAR(after.zmax - after.zmin, 4.0, 1e-12);
}

TEST(TrirepTest, SurfaceCopyRepointsItsMeshAndTheHooksServeTheSurface)
{
    InstallMeshServices();
    CPlaneSurf plane;
    auto owned = GridMesh(2, 2);
    // The raw pointer is released because the plane owns the mesh once it is attached.
    // DeleteTrirep destroys it later, after which this pointer must not be used.
    CTrirep* mesh = owned.release();
    mesh->SetSurface(&plane);
    mesh->design = CTridesign(0.05, 100.0, 0.5, 1, 0);
    AttachTrirep(plane, mesh);
    ASSERT_EQ(plane.GetTrirep(), mesh);

    const CPlaneSurf copy(plane);
    const CTrirep* copiedMesh = copy.GetTrirep();
    ASSERT_NE(copiedMesh, nullptr);
    EXPECT_NE(copiedMesh, mesh);
    EXPECT_EQ(copiedMesh->surface, &copy);
    EXPECT_EQ(mesh->surface, &plane);

    // A mesh built to 0.05, 100 and 0.5 satisfies this looser request. The next one asks for 0.01
    // under UseSektol alone, finer than 0.05, so the mesh no longer counts as current.
    EXPECT_TRUE(plane.IsTrirepCurrent(CTridesign(0.1, 1000.0, 1.0, 1, TridesignFullMask)));
    EXPECT_FALSE(plane.IsTrirepCurrent(CTridesign(0.01, 1000.0, 1.0, 1, UseSektol)));
    // Four grid cells of two triangles each give 8.
    EXPECT_EQ(plane.CountActiveTriangles(), 8);
    EXPECT_DOUBLE_EQ(plane.GetBoundingBox().xmax, 2.0);

    CTransform t;
    t.SetIdentity();
    t.Translate(CVektor(0, 0, 5));
    plane.Transform(t);
    EXPECT_DOUBLE_EQ(mesh->vertices[0].z, 5.0) << "the mesh follows its surface";

    plane.DeleteTrirep();
    EXPECT_EQ(plane.GetTrirep(), nullptr);
    mesh = nullptr;

    CTrirep detached;
    detached.SetSurface(&plane);
    // The flag is raised after the first SetSurface, so only the detaching call can be what clears
    // it.
    detached.flags |= UVBoundsValid;
    detached.SetSurface(nullptr);
    EXPECT_FALSE(detached.flags & UVBoundsValid);
}

TEST(TrirepTest, EvaluationMapsKeptCornersOntoTheSurfaceOnce)
{
    CPlaneSurf plane;
    auto mesh = GridMesh(2, 1);
    // Grid corners run from 0 to 2 in x, so halving puts the cell borders at 0, 0.5 and 1.
    for (CVertex& uv : mesh->uvPoints)
        uv = CVertex(uv.x / 2.0, uv.y, 0.0);
    // Drop the last cell: its lone corner gets no vertex.
    mesh->triangles[2].kept = 0;
    mesh->triangles[3].kept = 0;
    mesh->vertices.clear();
    mesh->surface = &plane;
    // With the flags zeroed and no vertices, UpdateBounds has to evaluate the vertices before it
    // can compute the ranges.
    mesh->flags = 0;

    mesh->UpdateBounds();
    EXPECT_TRUE(mesh->flags & VerticesEvaluated);
    EXPECT_TRUE(mesh->flags & BoundsValid);
    // The two kept triangles refer to six corners but share two of them, so four vertices show
    // that a shared corner is mapped once.
    EXPECT_EQ(mesh->vertices.size(), 4u);
    for (const CTripel& t : mesh->triangles)
        for (int k = 0; k < 3; ++k) {
            const int v = t.vertexIndex[static_cast<std::size_t>(k)];
            // Dropped triangles can hold -1, which the cast would turn into a huge index and make
            // at() throw.
            if (t.kept) {
                const CVertex& uv = mesh->uvPoints[static_cast<std::size_t>(t.uvIndex[static_cast<std::size_t>(k)])];
                EXPECT_EQ(mesh->vertices.at(static_cast<std::size_t>(v)), plane.PointAt(uv.x, uv.y));
            }
        }
    EXPECT_EQ(mesh->triangles[2].vertexIndex[1], -1);
    const BoundingBox box = mesh->GetBoundingBox();
    // The kept cell ends at 1 / 2 = 0.5 in x, so the dropped cell must not widen the box.
    EXPECT_DOUBLE_EQ(box.xmax, plane.PointAt(0.5, 1.0).x);
}

// The release callback captures nothing, so it records the returned layers in this global.
std::vector<int> g_released;

TEST(TrirepTest, TextureLayersGoBackToTheMapOnceWhenItExists)
{
    auto mesh = Tetrahedron();
    // The layers become 5, 5, 2 and 3. The expected release of 2, 3, 5 therefore checks that a
    // shared layer is returned once and that the list is ascending.
    for (std::size_t i = 0; i < mesh->triangles.size(); ++i)
        mesh->triangles[i].layer = i < 2 ? 5 : static_cast<int>(i);
    mesh->flags |= TilesAssigned | GpuBuffersValid;

    SetIsoTextureLayerRelease(nullptr);
    mesh->ReleaseTextureLayers();
    EXPECT_EQ(mesh->triangles[0].layer, 5) << "without a texture map the layers stay";

    g_released.clear();
    SetIsoTextureLayerRelease([](const std::vector<int>& layers) {
        g_released.insert(g_released.end(), layers.begin(), layers.end());
    });
    mesh->ReleaseTextureLayers();
    EXPECT_EQ(g_released, (std::vector<int>{2, 3, 5}));
    EXPECT_EQ(mesh->flags & (TilesAssigned | GpuBuffersValid), 0);
    for (const CTripel& t : mesh->triangles)
        EXPECT_EQ(t.layer, -1);

    // The other triangles are at -1 by now, so 9 is the only layer left to return. TilesAssigned
    // is already cleared, so the release must go by the layers and not by that flag.
    mesh->triangles[0].layer = 9;
    g_released.clear();
    mesh.reset();
    EXPECT_EQ(g_released, std::vector<int>{9}) << "a destroyed mesh returns its layers";
    // The hook outlives this test, so it is removed to keep meshes destroyed later from reporting
    // into g_released.
    SetIsoTextureLayerRelease(nullptr);
}

} // namespace
