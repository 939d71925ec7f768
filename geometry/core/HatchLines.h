#pragma once
// Hatch lines of a closed outline and the 2D edge tree that finds their
// crossings.
//
// The outline's segments go into a k-d tree of edges; every cell keeps the
// parts of the edges that lie in it, and a query segment is cut at the cell
// boundaries, so a leaf only tests edges near the query's own part. Only x
// and y take part; z is carried along.

#include "geometry/core/CVertex.h"
#include "platform/RuntimeClass.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CVertexArray;

// One edge of the outline, or a query segment: the part inside the current
// tree cell and the whole segment. Parameters along a query are measured on
// the whole segment, from edgeStart (0) to edgeEnd (1).
struct CKante {
    CVertex partStart;
    CVertex partEnd;
    CVertex edgeStart;
    CVertex edgeEnd;

    CKante() = default;
    // A new record: both parts equal to the whole edge.
    CKante(const CVertex& s, const CVertex& e) : partStart(s), partEnd(e), edgeStart(s), edgeEnd(e) {}
};

// The edge list of one tree cell. Never stored.
class CKantenArray : public CObject {
    KS_DECLARE_DYNAMIC(CKantenArray)
public:
    CKantenArray() = default;

    std::size_t GetSize() const { return m_edges.size(); }
    const CKante& operator[](std::size_t i) const { return m_edges[i]; }
    const CKante& GetAt(std::size_t i) const;
    // Overwrites an element; an index outside the array throws
    // std::invalid_argument.
    void SetAt(std::size_t i, const CKante& k);
    void Add(const CKante& k) { m_edges.push_back(k); }
    void Reserve(std::size_t n) { m_edges.reserve(n); }

    // Split candidates: the upper medians of the x and of the y coordinates
    // of all part ends.
    void MedianSplitValues(double& x, double& y) const;
    // One class per edge against the line coordinate[axis] = v: 0 lower,
    // 1 upper, 2 straddling (or lying on it).
    std::vector<uint8_t> ClassifyAgainstPlane(int axis, double v) const;
    // Lower and upper edges into the two arrays, in order; a straddling edge
    // is cut at the line into one record for each side.
    void SplitByPlane(int axis, double v, const std::vector<uint8_t>& classes, CKantenArray& lower,
                      CKantenArray& upper) const;

private:
    std::vector<CKante> m_edges;
};

struct EdgeTreeNode {
    uint8_t axis = 0;          // 0 splits on x, 1 on y
    double split = 0.0;
    EdgeTreeNode* lower = nullptr;  // owned: edges at or below the split
    EdgeTreeNode* upper = nullptr;  // owned: edges at or above it
    CKantenArray* edges = nullptr;  // owned, set only in leaves
};

// A new tree of the segments point i to point i + 1 (no closing segment is
// added: a closed outline repeats its first point). Release with
// DeleteEdgeTree.
EdgeTreeNode* BuildEdgeTree(const CVertex* points, std::size_t count);
EdgeTreeNode* BuildEdgeTree(const CVertexArray& contour);
// Builds node from the edges, which it takes over; splits while the larger
// half holds fewer edges than the cell.
EdgeTreeNode* BuildEdgeTreeNode(EdgeTreeNode* node, CKantenArray* edges);
void DeleteEdgeTree(EdgeTreeNode* tree);

// Parameter of the query's first crossing with an edge, 2.0 when none.
double EdgeTreeFirstCrossing(const EdgeTreeNode* tree, const CKante& query);
// 1 when the query crosses any edge, else 0.
int EdgeTreeAnyCrossing(const EdgeTreeNode* tree, const CKante& query);
// 1 inside, -1 outside, 0 within 1e-9 of an edge: the even-odd count of the
// edges crossing a ray from P out through the nearest side of the outline's
// box. A vertex on the ray counts once where the outline passes through the
// ray and not at all where it only touches it; an edge along the ray does
// not count. k is the box's upper corner (xmax, ymax), lowerCorner its lower
// corner; they only choose the ray's direction.
int EdgeTreeInsideTest(const EdgeTreeNode* tree, const CVertex& p, const CVertex& k,
                       const CVertex& lowerCorner = CVertex(0.0, 0.0, 0.0));

// Hatch segments of a closed outline: lines along the angle (radians) through
// the reference point, spacing apart, cut where they cross the outline. A new
// list (the caller owns it) of segment end points taken two by two, line
// after line.
std::vector<CVertex> HatchContourPoints(const CVertex* points, std::size_t count, const CVertex& reference,
                                        double angle, double spacing);
// The same as a new point list (the caller owns it); never null.
CVertexArray* HatchContour(const CVertexArray& contour, const CVertex& reference, double angle, double spacing);
