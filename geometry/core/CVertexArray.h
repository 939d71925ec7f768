#pragma once
// Point list: polyline, closed contour, point cloud or sampled curve.
//
// A polyline of n points has n - 1 segments; a contour is closed when its
// first and last point coincide (end gap below 1e-6), so a closed contour of
// n points has n - 1 corners. Index access is guarded: an index outside the
// list throws std::out_of_range, no operation touches memory outside it.
// Operations that return a new list hand it to the caller (null for no list).

#include "geometry/core/AxisCode.h"
#include "geometry/core/BoundingBox.h"
#include "geometry/core/CVertex.h"
#include "geometry/core/EndGapFlags.h"
#include "geometry/core/PointWelding.h"
#include "platform/RuntimeClass.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

class CPoint2DArray;
class CVertexMatrix;
struct CPlane;
struct EdgeTreeNode;

class CObjectArchive;

class CVertexArray : public CObject {
    KS_DECLARE_DYNCREATE(CVertexArray)

public:
    CVertexArray() = default;
    CVertexArray(const CVertexArray&) = default;
    CVertexArray(CVertexArray&&) noexcept = default;
    CVertexArray& operator=(const CVertexArray&) = default;
    CVertexArray& operator=(CVertexArray&&) noexcept = default;
    ~CVertexArray() override = default;

    // Object-archive form; loading throws CObjectArchiveException on damaged
    // data and never allocates more than the data left can fill.
    virtual void Serialize(CObjectArchive& ar);

    // n points at the origin.
    explicit CVertexArray(std::size_t n) : m_points(n) {}
    explicit CVertexArray(std::vector<CVertex> points) : m_points(std::move(points)) {}
    CVertexArray(std::initializer_list<CVertex> points) : m_points(points) {}
    // The points of all rows, row after row.
    explicit CVertexArray(const CVertexMatrix& matrix);
    // The two-point polyline p0, p1.
    CVertexArray(const CVertex& p0, const CVertex& p1) : m_points{p0, p1} {}
    // One point (x, y, 0) per 2D point.
    explicit CVertexArray(const CPoint2DArray& curve);
    // The closed rectangle (x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0) at z = 0.
    explicit CVertexArray(const BoundingRect& rect);
    explicit CVertexArray(const BoundingBox& box);

    // --- storage ---------------------------------------------------------------
    int GetSize() const { return static_cast<int>(m_points.size()); }
    std::size_t size() const { return m_points.size(); }
    bool IsEmpty() const { return m_points.empty(); }
    CVertex& operator[](int i) { return m_points.at(Checked(i)); }
    const CVertex& operator[](int i) const { return m_points.at(Checked(i)); }
    const CVertex& GetAt(int i) const { return (*this)[i]; }
    void SetAt(int i, const CVertex& p) { (*this)[i] = p; }
    CVertex& First() { return (*this)[0]; }
    const CVertex& First() const { return (*this)[0]; }
    CVertex& Last() { return (*this)[GetSize() - 1]; }
    const CVertex& Last() const { return (*this)[GetSize() - 1]; }
    // Appends p; returns its index.
    int Add(const CVertex& p);
    void InsertAt(int i, const CVertex& p);
    void RemoveAt(int i, int count = 1);
    void RemoveAll() { m_points.clear(); }
    void SetSize(std::size_t n) { m_points.resize(n); }
    void Reserve(std::size_t n) { m_points.reserve(n); }
    void Append(const CVertexArray& other) { m_points.insert(m_points.end(), other.m_points.begin(), other.m_points.end()); }
    std::vector<CVertex>& Points() { return m_points; }
    const std::vector<CVertex>& Points() const { return m_points; }
    auto begin() { return m_points.begin(); }
    auto end() { return m_points.end(); }
    auto begin() const { return m_points.begin(); }
    auto end() const { return m_points.end(); }

    // --- simple operations ---------------------------------------------------
    // Distance between the first and the last point; 0 below 2 points.
    double EndGap() const;
    void Reverse();
    void SwapXY();
    // Every point (x, y, z) becomes (fx x, fy y, fz z).
    void ScaleAxes(const CVertex& factors);
    // Every point becomes (coordinate of axis a, coordinate of axis b, 0);
    // the sign of a code plays no part, code 0 selects nothing.
    void ProjectToAxes(AxisCode a, AxisCode b);
    // Point at abscissa x of a list ordered by ascending x; false (out
    // untouched) outside the list's x range.
    bool PointAtX(double x, CVertex& out) const;
    bool PointAtY(double y, CVertex& out) const;
    // Points start .. end of a closed list, wrapping past its end without
    // taking the closing point twice; null when start == end.
    CVertexArray* ExtractCyclicRange(int start, int end) const;
    // Index of the nearest point within tol of p, else p is appended.
    int AddUniquePoint(const CVertex& p, double tol);
    int FindOrAppend(const CVertex& p, double tol) { return AddUniquePoint(p, tol); }
    BoundingBox GetBoundingBox() const;

    // --- contour closing and cleanup -----------------------------------------
    EndGapFlags ClassifyEndGap() const;
    void CloseEndGap(EndGapFlags flags);
    // Classifies and closes in one step (two-point lists included); throws
    // std::out_of_range on an empty list. Always true.
    bool CloseContour();
    void RemoveClosePoints(double tol);
    void RemoveCollinear(double tol);
    // As RemoveCollinear, but a point goes only while every point dropped
    // since the last kept one stays within tol of the chord that will stand
    // for them: a densely sampled curve does not drift onto one chord.
    void RemoveCollinearAlongChords(double tol);
    int NextNonZeroSegment(int start) const;
    double TotalTurning() const;
    double SignedAreaXY() const;
    int RunLengthConstX(int index) const;
    int RunLengthConstY(int index) const;
    // Joins at the nearest pair of ends within tol (new list, caller owns)
    // or null; throws std::out_of_range when either list is empty.
    CVertexArray* JoinAtNearestEnds(const CVertexArray& other, double tol) const;
    // Convex chain of the points first .. last (negative: the list's ends);
    // side 2 keeps left turns, any other side right turns. Null below 2 points.
    CVertexArray* ConvexChain(int side, int first, int last) const;

    // --- point matching and welding (PointMatching.cpp) -------------------
    // One entry per point, ascending by key: modes 0..6 as CVertex::SortKey
    // (direction for mode 6 only), mode 7 the projection on the list's own
    // unit box diagonal. Equal keys keep their index order.
    std::vector<KeyIndexPair> SortedKeys(int mode, const CVektor& direction = kZeroVector) const;
    // The same into keys, with buffer as work space (callers that sort many
    // lists keep both, so that nothing is allocated per list).
    void SortedKeys(int mode, std::vector<KeyIndexPair>& keys, std::vector<KeyIndexPair>& buffer,
                    const CVektor& direction = kZeroVector) const;
    // out[i] = index in other of the point nearest to point i (3D). Returns
    // the index i with the smallest such distance (the first on ties); -1
    // and out unchanged when this list is empty; -1 and every entry -1 when
    // other is empty (there is no point to name).
    int MatchNearestPoints(const CVertexArray& other, std::vector<int>& out) const;
    // The same by a strided search of other: exact only where the nearest
    // point lies within stride - 1 places of the best sample, which holds for
    // lines sampled densely and in order.
    int MatchNearestPointsSampled(const CVertexArray& other, std::vector<int>& out) const;
    // Welding map of the points (map[i] names the representative of point
    // i directly); returns the number of points that are not representatives.
    int MergeClosePoints(std::vector<int>& map, double tol) const;
    // Drops the points that are not representatives, keeping the order of
    // the others, and renumbers map to the new indices. Throws
    // std::out_of_range for a map that does not fit the list and
    // std::invalid_argument for one that names a non-representative.
    void CompactByMap(std::vector<int>& map);
    // Makes x values that lie within tol of each other exactly equal, then
    // y values, so that cells line up.
    void SnapNearlyEqualCoordinates(double tol);
    // One axis (0 x, 1 y) of that, with sorted = SortedKeys(axis) given:
    // the keys take the snapped values and stay in the order of SortedKeys,
    // so that callers keep the order for later passes. True when a value
    // changed. smallestStep, when given, receives the smallest difference
    // between two different keys as snapped (infinity where there is none).
    bool SnapCoordinateInOrder(int axis, std::vector<KeyIndexPair>& sorted, double tol,
                               double* smallestStep = nullptr);
    // Least-squares plane through the centroid; coincident points (or none)
    // give a zero normal.
    CPlane BestFitPlane() const;

    // Edge tree of the segments point i to i + 1 (caller releases it with
    // DeleteEdgeTree).
    EdgeTreeNode* BuildEdgeTree() const;

    // --- profiles and regions (the algorithms live with their own code) -------
    // Thins an (x, area) profile keeping the area over every piece.
    void SimplifyAreaPreserving();
    // Replaces an (x, area) profile by (radius level, length) points.
    void ToRadiusDistribution();
    // Crossings of this loop with the axis-parallel line; returns their number.
    int AxisLineCrossings(AxisCode axis, double value, std::vector<double>& out) const;

private:
    std::size_t Checked(int i) const;
    int RunLengthConst(int index, int axis) const;
    // Classification without the short-list guards; E receives the gap point.
    EndGapFlags Classify(CVertex& E) const;
    void ApplyEndGap(EndGapFlags flags, bool guardShort);

    std::vector<CVertex> m_points;
};

// Convex chain of a point list (see CVertexArray::ConvexChain).
CVertexArray* ConvexEnvelope(const CVertexArray& points, int side, int first, int last);
