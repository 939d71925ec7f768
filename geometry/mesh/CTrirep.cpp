// Life cycle, entity operations, evaluation and the small queries of the
// triangle mesh.

#include "geometry/mesh/CTrirep.h"

#include "geometry/core/CTransform.h"
#include "geometry/mesh/IsoTextureLayers.h"
#include "geometry/surfaces/Bending.h"
#include "geometry/surfaces/CSurface.h"
#include "geometry/surfaces/SectionLines.h"
#include "platform/CObjectArchive.h"

#include <atomic>
#include <fmt/format.h>

// Manages a triangle mesh from construction to destruction and derives its 3D data from (u,v)
// points on demand. Bits in flags record what is up to date: GetBoundingBox calls UpdateBounds,
// which calls EvaluateVertices, and each returns at once when its bit is set. Code that moves
// vertices must therefore clear the bits of the data that depends on them, as Transform and Bend
// do. Triangles marked as not kept stay in the list but are left out of evaluation, bounds and
// centroid. Triangles point back to their mesh, so copying or reordering the list calls for
// relinking.
KS_IMPLEMENT_DYNCREATE(CTrirep, CGeo)

namespace {

// Shared by the whole process and null until a function is set; atomic, so setting and reading may
// happen on different threads.
std::atomic<IsoLayerReleaseFunction> g_releaseLayers{nullptr};

void ReserveIfPositive(auto& list, int count)
{
    // A negative count cast to size_t would ask for an enormous capacity and make reserve throw.
    if (count > 0)
        list.reserve(static_cast<std::size_t>(count));
}

} // namespace

void SetIsoTextureLayerRelease(IsoLayerReleaseFunction release)
{
    g_releaseLayers.store(release);
}

IsoLayerReleaseFunction GetIsoTextureLayerRelease()
{
    return g_releaseLayers.load();
}

// ---- life cycle --------------------------------------------------------------------

CTrirep::CTrirep()
{
    Reset();
}

CTrirep::CTrirep(const std::string& meshName) : name(meshName)
{
    Reset();
}

// The counts set capacity only; the lists stay empty until they are filled.
CTrirep::CTrirep(const CTridesign& meshDesign, int triangleCount, int vertexCount, int normalCount)
{
    Reset();
    design = meshDesign;
    ReserveIfPositive(triangles, triangleCount);
    ReserveIfPositive(vertices, vertexCount);
    ReserveIfPositive(normals, normalCount);
}

std::unique_ptr<CTrirep> CTrirep::CTrirepReserve(const CTridesign& meshDesign, int triangleCount, int vertexCount,
                                                 int normalCount)
{
    return std::make_unique<CTrirep>(meshDesign, triangleCount, vertexCount, normalCount);
}

// Copied triangles come with layer -1 and a pointer to the source mesh. The flags for tiles and
// GPU buffers are therefore cleared, and the body points each triangle at the new mesh.
CTrirep::CTrirep(const CTrirep& other)
    : CGeo(other),
      name(other.name),
      surface(other.surface),
      xRange(other.xRange),
      yRange(other.yRange),
      zRange(other.zRange),
      uRange(other.uRange),
      vRange(other.vRange),
      flags(other.flags & ~(TilesAssigned | GpuBuffersValid)),
      uvPoints(other.uvPoints),
      vertices(other.vertices),
      normals(other.normals),
      triangles(other.triangles)
{
    m_selected = false;
    m_highlighted = false;
    design = other.design;
    for (CTripel& t : triangles)
        t.owner = this;
}

CTrirep::~CTrirep()
{
    ReleaseTextureLayers();
}

// Touches design, flags and surface only; name, lists and ranges keep their contents.
void CTrirep::Reset()
{
    design = CTridesign();
    flags = InitialTrirepFlags;
    surface = nullptr;
}

void CTrirep::SetSurface(CSurface* source)
{
    if (source == surface)
        return;
    surface = source;
    if (!source)
        flags &= ~UVBoundsValid;
}

// Restores the rule that a triangle's index is its position and its owner this mesh, on which the
// flips depend. Neighbour entries are not renumbered, so they must already fit the new order.
void CTrirep::RelinkTriangles()
{
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        triangles[i].owner = this;
        triangles[i].index = static_cast<int>(i);
    }
}

// ---- entity operations --------------------------------------------------------------

void CTrirep::Serialize(CObjectArchive& ar)
{
    // Meshes are rebuilt from their surfaces; only a placeholder is stored.
    std::int32_t placeholder = 1;
    // Reading consumes the same single integer that writing produced, which keeps the archive in
    // step for the objects after it.
    if (ar.IsStoring())
        ar << placeholder;
    else
        ar >> placeholder;
}

void CTrirep::Transform(const CTransform& t)
{
    DeleteWireframe();
    for (CVertex& v : vertices)
        TransformPoint(v, t);
    for (CVektor& n : normals) {
        TransformVector(n, t);
        // A transform with scaling would leave the normals with a length other than 1.
        n.Normalize();
    }
    flags &= ~(BoundsValid | GpuBuffersValid);
}

// Writes members although it is const, and may evaluate the whole mesh on the first call. Two
// threads must not make that first call on one mesh together.
BoundingBox CTrirep::GetBoundingBox() const
{
    // The ranges are derived data, brought up to date on demand.
    const_cast<CTrirep*>(this)->UpdateBounds();
    return BoundingBox(xRange.min, xRange.max, yRange.min, yRange.max, zRange.min, zRange.max);
}

int CTrirep::CountActiveTriangles() const
{
    int count = 0;
    for (const CTripel& t : triangles)
        if (t.kept)
            ++count;
    return count;
}

bool CTrirep::IsTrirepCurrent(const CTridesign& required) const
{
    return design.IsFinerOrEqual(required);
}

CVertex CTrirep::GetCentroid() const
{
    if (vertices.empty())
        return kOrigin;
    CVertex sum;
    double total = 0.0;
    for (const CTripel& t : triangles) {
        if (!t.kept)
            continue;
        const double area = t.GetArea();
        const CVertex centre = (1.0 / 3.0) * (vertices.at(static_cast<std::size_t>(t.vertexIndex[0])) +
                                              vertices.at(static_cast<std::size_t>(t.vertexIndex[1])) +
                                              vertices.at(static_cast<std::size_t>(t.vertexIndex[2])));
        // Weighting by area keeps the result independent of how finely a region is divided: areas
        // 1 and 3 with centres at x = 0 and x = 4 give 12 / 4 = 3.
        sum += area * centre;
        total += area;
    }
    if (!(total > 0.0))
        return kOrigin;
    return (1.0 / total) * sum;
}

void CTrirep::FlipNormals()
{
    // Winding and normals turn together, so the renderer's front faces
    // follow the normals.
    Reverse();
}

void CTrirep::Bend(double radius, AxisCode a, AxisCode b)
{
    // A zero radius or a repeated axis leaves the mesh alone.
    if (!(radius != 0.0) || a == b)
        return;
    DeleteWireframe();
    if (normals.empty()) {
        for (CVertex& v : vertices)
            WrapOntoCylinder(v, radius, a, b);
    } else {
        std::vector<int> vertexCorners, normalCorners;
        vertexCorners.reserve(3 * triangles.size());
        normalCorners.reserve(3 * triangles.size());
        for (const CTripel& t : triangles)
            for (int k = 0; k < 3; ++k) {
                // Corner k of triangle i lands at position 3 * i + k, so corner 1 of triangle 2 is
                // entry 7. The copy back below relies on this order.
                vertexCorners.push_back(t.vertexIndex[static_cast<std::size_t>(k)]);
                normalCorners.push_back(t.normalIndex[static_cast<std::size_t>(k)]);
            }
        BendMeshCorners(vertices, normals, vertexCorners, normalCorners, radius, a, b);
        for (std::size_t i = 0; i < triangles.size(); ++i)
            for (std::size_t k = 0; k < 3; ++k)
                triangles[i].normalIndex[k] = normalCorners[3 * i + k];
        MergeNormals();
    }
    // Unlike Transform, this also drops the edge classification, because bending changes the
    // angles between adjacent triangles.
    flags &= ~(BoundsValid | GpuBuffersValid | EdgesClassified);
}

// ---- evaluation --------------------------------------------------------------------

void CTrirep::EvaluateVertices()
{
    if (flags & VerticesEvaluated)
        return;
    // With nothing to evaluate from, existing vertices stay as they are and the bit is set, so
    // later calls return at once.
    if (!surface || uvPoints.empty()) {
        flags |= VerticesEvaluated;
        return;
    }
    // Only the corners of kept triangles are evaluated, numbered in (u,v)
    // index order.
    std::vector<int> number(uvPoints.size(), -1);
    for (const CTripel& t : triangles)
        if (t.kept)
            for (const int p : t.uvIndex)
                number.at(static_cast<std::size_t>(p)) = 0;
    // At this point number holds 0 for used points and -1 for the others, and the loop turns the
    // zeros into consecutive numbers. With points 1, 2 and 4 of five in use it ends as {-1, 0, 1,
    // -1, 2}, giving three vertices.
    int count = 0;
    for (int& n : number)
        if (n == 0)
            n = count++;
    vertices.assign(static_cast<std::size_t>(count), CVertex());
    for (std::size_t p = 0; p < uvPoints.size(); ++p)
        if (number[p] >= 0)
            vertices[static_cast<std::size_t>(number[p])] = surface->PointAt(uvPoints[p].x, uvPoints[p].y);
    // Dropped triangles are renumbered too and get -1 at corners that no kept triangle uses, so
    // code reading vertices has to test kept first.
    for (CTripel& t : triangles)
        for (int k = 0; k < 3; ++k)
            t.vertexIndex[static_cast<std::size_t>(k)] =
                number.at(static_cast<std::size_t>(t.uvIndex[static_cast<std::size_t>(k)]));
    // Seams and poles give coincident points: one vertex closes the mesh.
    MergeVertices(1e-6);
    flags &= ~BoundsValid;
    flags |= VerticesEvaluated;
}

void CTrirep::UpdateBounds()
{
    if (flags & BoundsValid)
        return;
    // Has to come before the ranges are filled: it may replace the vertices, and it clears
    // BoundsValid, which is set again at the end.
    EvaluateVertices();
    xRange = yRange = zRange = STrirepRange();
    for (const CTripel& t : triangles) {
        if (!t.kept)
            continue;
        for (const int v : t.vertexIndex) {
            const CVertex& p = vertices.at(static_cast<std::size_t>(v));
            xRange.Grow(p.x);
            yRange.Grow(p.y);
            zRange.Grow(p.z);
        }
    }
    flags |= BoundsValid;
}

// ---- small queries ----------------------------------------------------------------

int CTrirep::FindFirstUnmarked() const
{
    // Dropped triangles are included here, unlike in FindFirstBorderTriangle, which asks for kept
    // ones.
    for (const CTripel& t : triangles)
        if (t.mark == 0)
            return t.index;
    return -1;
}

int CTrirep::FindFirstBorderTriangle() const
{
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const CTripel& t = triangles[i];
        if (t.kept && t.mark == 0 && ((t.edgeFlags[0] | t.edgeFlags[1] | t.edgeFlags[2]) & EdgeBorder))
            return static_cast<int>(i);
    }
    return -1;
}

// Returns the first problem as text, or an empty string when none is found. An empty point list
// skips its own range check, so a mesh that has not been evaluated yet can pass. Whether
// neighbours name each other is not tested.
std::string CTrirep::CheckConsistency() const
{
    const auto bad = [](const std::vector<CVertex>& list, int index) {
        // The sign is tested first, because a negative index would turn into a large one in the
        // cast.
        return index < 0 || static_cast<std::size_t>(index) >= list.size();
    };
    const int count = static_cast<int>(triangles.size());
    for (int i = 0; i < count; ++i) {
        const CTripel& t = triangles[static_cast<std::size_t>(i)];
        if (t.owner != this || t.index != i)
            return fmt::format("triangle {}: wrong owner or index {}", i, t.index);
        for (int k = 0; k < 3; ++k) {
            const auto s = static_cast<std::size_t>(k);
            if (!uvPoints.empty() && bad(uvPoints, t.uvIndex[s]))
                return fmt::format("triangle {}: (u,v) index {} out of range", i, t.uvIndex[s]);
            // Corners of dropped triangles may be unevaluated (-1).
            if (!vertices.empty() && bad(vertices, t.vertexIndex[s]) && !(t.vertexIndex[s] == -1 && !t.kept))
                return fmt::format("triangle {}: vertex index {} out of range", i, t.vertexIndex[s]);
            // -1: a triangle without normal yet.
            if (t.normalIndex[s] < -1 || (!normals.empty() && t.normalIndex[s] >= static_cast<int>(normals.size())))
                return fmt::format("triangle {}: normal index {} out of range", i, t.normalIndex[s]);
            const int n = t.neighbour[s];
            if (n < -1 || n >= count || n == i)
                return fmt::format("triangle {}: neighbour {} out of range", i, n);
        }
    }
    return {};
}
