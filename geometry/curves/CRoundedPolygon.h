#pragma once
// Editable outline of a rounded profile: a polyline of corners, each inner
// corner asking for a fillet radius.
//
// The sketcher moves corners and edges, the drawing hangs dimensions on the
// corners (by their ids), and display and measuring use the outline, a
// composite of straight lines and corner arcs. The fillets share each
// edge's length between its two ends, so that no fillet runs past its
// neighbour; the radii that fit ("effective" radii) and the outline are
// rebuilt lazily after every change.

#include "geometry/core/CGeo.h"

#include <cstdint>
#include <memory>
#include <vector>

class CCircle;
class CComposite;

// One corner of a rounded polygon.
struct QPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // Fillet radius asked for at this corner (0: sharp).
    double radius = 0.0;
    // Radius that fits, set by UpdateCornerRadii; negative at right turns.
    double effectiveRadius = 0.0;
    // Identifies the corner (IndexOfPointId).
    std::int32_t pointId = 0;
    // Ids of objects other subsystems attach to the corner; the drawing
    // dimensions carry them: [0] the fillet radius, [1] the length of the
    // edge that ends here, [2] the height.
    std::int32_t attachIds[3] = {0, 0, 0};

    // A corner with four fresh ids from the process-wide id counter.
    QPoint();
    QPoint(double ax, double ay, double az, double cornerRadius);

    CVertex Position() const { return CVertex(x, y, z); }
};

class CRoundedPolygon : public CGeo {
    KS_DECLARE_DYNCREATE(CRoundedPolygon)

public:
    static constexpr int kSchema = 0;

    CRoundedPolygon();
    ~CRoundedPolygon() override;

    CRoundedPolygon(const CRoundedPolygon&) = delete;
    CRoundedPolygon& operator=(const CRoundedPolygon&) = delete;

    // ---- corners ---------------------------------------------------------------
    const std::vector<QPoint>& GetCorners() const { return m_corners; }
    int GetCornerCount() const { return static_cast<int>(m_corners.size()); }
    // Appends a corner; the outline is rebuilt at its next use.
    void AddCorner(const QPoint& corner);
    // Replaces the corners; the outline is rebuilt at its next use.
    void SetCorners(std::vector<QPoint> corners);
    // Changes the radius asked for at a corner; false for an index outside
    // the list.
    bool SetCornerRadius(int index, double radius);
    bool IsOutlineDirty() const { return m_dirty; }

    // Index of the first corner with that point id, or -1.
    int IndexOfPointId(std::int32_t id) const;
    // P_i - P_(i-1); index 0 is treated as 1. The zero vector with fewer
    // than 2 corners or an index outside the list.
    CVektor EdgeVector(int i) const;
    // At least 3 corners and the last within the tolerance of the first.
    bool IsClosedOutline(double tolerance) const;

    // Moves corner i; refused (false, nothing changes) when the corner
    // would come closer than 1 to the x axis or within 0.1 in x of a
    // neighbour (corners stay ordered along x), for an index outside the
    // list, or when x and y stay as they are.
    bool MoveCorner(int i, const CVertex& q);
    // Moves the edge from corner i - 1 to corner i by v, under the same
    // rules for both corners; refused for a vector shorter than 1e-6 in XY.
    bool MoveEdge(int i, const CVektor& v);

    // Recomputes the effective radii when the outline is dirty (needs at
    // least 3 corners, otherwise the flag stays set).
    void UpdateCornerRadii();
    // How far each corner's fillet reaches along its edges (one value per
    // corner; the joint corner of a closed outline first and last).
    std::vector<double> GetTangentLengths() const;
    // New arc of corner i, owned by the caller; null for an index outside
    // the list.
    CCircle* GetCornerCircle(int i) const;
    // The outline, rebuilt first when dirty; the polygon keeps ownership.
    CComposite* GetOutline();

    // Names other subsystems use for the same operations.
    bool CheckCornerPosition(int i, const CVertex& q) { return MoveCorner(i, q); }
    bool InsertCorner(int i, const CVektor& v) { return MoveEdge(i, v); }
    void LimitRadii() { UpdateCornerRadii(); }
    std::vector<double> TangentLengths() const { return GetTangentLengths(); }

    // ---- entity operations -----------------------------------------------------
    // Moves the corners (nothing for an identity) and drops the cached
    // outline, which no longer matches them.
    void Transform(const CTransform& t) override;
    // Box of the corner points; the fillets are not considered.
    BoundingBox GetBoundingBox() const override;

private:
    std::vector<QPoint> m_corners;
    std::unique_ptr<CComposite> m_outline;
    bool m_dirty = true;
};
