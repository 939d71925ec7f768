#pragma once
// The display wireframe of an entity: polylines ("strips") in single
// precision that the renderer turns into line buffers; a strip of n points
// stands for its n - 1 segments. Surface wireframes also carry per point the
// identifier of the patch edge or trim loop its segment lies on, and a mark.
//
// A wireframe is derived data: its attachment (CWireframeAttachment) is
// owned by the entity, rebuilt by every GenWireframe and never stored.

#include "geometry/core/BoundingBox.h"
#include "geometry/core/CEntity.h"
#include "geometry/core/CTransform.h"

#include <array>
#include <cstdint>
#include <vector>

class CTrirep;
class CVertexArray;
class CVertexMatrix;
class CWireframeAttachment;

class CWireframe : public CEntity {
public:
    enum Flag : std::int32_t {
        Built = 0x1,
        BufferUploaded = 0x4,  // set by the renderer, cleared when points move
    };

    std::vector<std::array<float, 3>> points;
    std::vector<int> stripCounts;  // sums to the number of points
    std::vector<int> edgeIds;      // per point, surface wireframes only
    std::vector<int> pointMarks;   // per point, surface wireframes only
    std::int32_t flags = Built;

    CWireframe() = default;
    // The lists, not the renderer's state: the copy's flags are 0.
    CWireframe(const CWireframe& other);
    CWireframe(CWireframe&&) = default;
    CWireframe& operator=(const CWireframe&) = delete;

    // One strip through the points.
    static CWireframe FromPolyline(const CVertex* first, int count);
    // One closed strip of four points per kept triangle.
    static CWireframe FromTrirep(const CTrirep& mesh);

    // Appends the points as one strip; nothing for fewer than two.
    void AddPolyline(const CVertexArray& polyline);
    // Every row as one strip.
    void AddPolylines(const CVertexMatrix& rows);
    // The box of the points; the empty box when there are none.
    BoundingBox GetBounds() const;
    // Moves every point and marks the buffer as stale.
    void Transform(const CTransform& t);
};

// Transforms a float point in place: rows 0 to 2 of the matrix applied in
// double precision to the unchanged point, each result rounded to float.
class FloatVertexTransform {
public:
    explicit FloatVertexTransform(const CTransform& t) : m_t(t) {}
    void operator()(std::array<float, 3>& p) const;

private:
    CTransform m_t;
};

// A new attachment whose wireframe holds the rows as strips and the edge
// identifiers (as many as there are points), with every point mark 0.
CWireframeAttachment* WireframeAttachmentFromMatrix(const CVertexMatrix& rows, const std::vector<int>& edgeIds);
// A new attachment holding the wireframe.
CWireframeAttachment* MakeWireframeAttachment(CWireframe&& wire);
