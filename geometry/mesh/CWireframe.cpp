/*
 * Builds display polylines from vertex lists, vertex matrices and triangle meshes. Coordinates go
 * into one flat float list, and stripCounts tells where each strip ends, so an append has to
 * extend both together. The edge identifiers and marks run parallel to the points, and the matrix
 * attachment builder fills them once its strips are in.
 */
#include "geometry/mesh/CWireframe.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/core/CWireframeAttachment.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/MeshIndexMaps.h"

#include <algorithm>

namespace {

std::array<float, 3> ToFloat(const CVertex& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

} // namespace

// Built is dropped along with BufferUploaded, whereas the defaulted move keeps the source's flags.
CWireframe::CWireframe(const CWireframe& other)
    : CEntity(other), points(other.points), stripCounts(other.stripCounts), edgeIds(other.edgeIds),
      pointMarks(other.pointMarks), flags(0)
{
}

CWireframe CWireframe::FromPolyline(const CVertex* first, int count)
{
    CWireframe wire;
    // A count of 1 passes and gives a strip without segments; AddPolyline refuses it.
    if (count < 1 || !first)
        return wire;
    wire.points.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        wire.points.push_back(ToFloat(first[i]));
    wire.stripCounts.push_back(count);
    return wire;
}

CWireframe CWireframe::FromTrirep(const CTrirep& mesh)
{
    CWireframe wire;
    const int kept = mesh.CountActiveTriangles();
    // An upper bound, since triangles with bad indices are skipped below.
    wire.points.reserve(4 * static_cast<std::size_t>(std::max(kept, 0)));
    wire.stripCounts.reserve(static_cast<std::size_t>(std::max(kept, 0)));
    const int vertexCount = static_cast<int>(mesh.vertices.size());
    for (const CTripel& t : mesh.triangles) {
        if (!t.kept)
            continue;
        // A triangle that names a vertex the mesh does not have draws nothing.
        if (std::any_of(t.vertexIndex.begin(), t.vertexIndex.end(),
                        [vertexCount](int v) { return v < 0 || v >= vertexCount; }))
            continue;
        // Corner 0 comes again to close the loop: vertices 7, 8, 9 give points 7, 8, 9, 7.
        for (const int corner : {0, 1, 2, 0})
            wire.points.push_back(ToFloat(mesh.vertices[Slot(t.vertexIndex[Slot(corner)])]));
        wire.stripCounts.push_back(4);
    }
    return wire;
}

void CWireframe::AddPolyline(const CVertexArray& polyline)
{
    const int n = polyline.GetSize();
    if (n < 2)
        return;
    stripCounts.push_back(n);
    for (const CVertex& p : polyline)
        points.push_back(ToFloat(p));
}

void CWireframe::AddPolylines(const CVertexMatrix& rows)
{
    // Rows too short to append are counted too: rows of 5, 1 and 3 points reserve 9 but add 8.
    std::size_t total = 0;
    for (const CVertexArray& row : rows)
        total += static_cast<std::size_t>(row.GetSize());
    points.reserve(points.size() + total);
    stripCounts.reserve(stripCounts.size() + static_cast<std::size_t>(rows.GetSize()));
    for (const CVertexArray& row : rows)
        AddPolyline(row);
}

BoundingBox CWireframe::GetBounds() const
{
    BoundingBox box;
    for (const auto& p : points)
        box.Grow(CVertex(p[0], p[1], p[2]));
    return box;
}

void CWireframe::Transform(const CTransform& t)
{
    const FloatVertexTransform move(t);
    for (auto& p : points)
        move(p);
    flags &= ~BufferUploaded;
}

void FloatVertexTransform::operator()(std::array<float, 3>& p) const
{
    const double x = p[0], y = p[1], z = p[2];
    std::array<float, 3> out{};
    // Column 3 is the translation: scale 2 and shift 1 along x take 3 to 7.
    for (int r = 0; r < 3; ++r)
        out[Slot(r)] = static_cast<float>(m_t(r, 0) * x + m_t(r, 1) * y + m_t(r, 2) * z + m_t(r, 3));
    p = out;
}

CWireframeAttachment* MakeWireframeAttachment(CWireframe&& wire)
{
    return new CWireframeAttachment(new CWireframe(std::move(wire)));
}

CWireframeAttachment* WireframeAttachmentFromMatrix(const CVertexMatrix& rows, const std::vector<int>& edgeIds)
{
    auto* wire = new CWireframe();
    wire->AddPolylines(rows);
    const std::size_t n = wire->points.size();
    // Identifiers pair with stored points, so a row of one point, which AddPolyline skips, must
    // have none in the list. Surplus ones are cut: 8 points keep the first 8 of 10.
    wire->edgeIds.assign(edgeIds.begin(), edgeIds.begin() + static_cast<std::ptrdiff_t>(std::min(n, edgeIds.size())));
    wire->pointMarks.assign(n, 0);
    return new CWireframeAttachment(wire);
}
