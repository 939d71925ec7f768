#pragma once
// The boundary topology of the surfaces of one body, as a B-rep exchange file
// (a STEP shell, an IGES solid) needs it:
// every face bounded by closed loops of edges, every edge and vertex one
// object that all faces meeting there refer to, and each face turned so
// that its normal points out of the body.
//
// Other systems take a shell only as faces bound by shared edges: a bare
// surface in a shell, or a face whose loop meets its neighbours only by
// coincidence of coordinates, is dropped or left open. A surface without
// trim loops is bounded by its natural boundary (the edges of its
// parameter rectangle), a plane surface by its boundary curves, a trimmed
// surface by its trim loops. The loops are cut into their Bezier segments:
// two faces built on the same knot lines (a product body's mantle and its
// caps) then give the same segments, which become one edge. A segment whose
// ends fall together is a pole of the surface and no edge.

#include "geometry/core/CVertex.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

class CCseg;
class CGeo;
class CSurface;

class CBodyTopology {
public:
    // One polynomial Bezier segment between two vertices, running from
    // vertex `start` to vertex `end` along its control points.
    struct SEdge {
        std::vector<CVertex> points;
        int start = 0;
        int end = 0;
        int uses = 0;
    };
    struct SOrientedEdge {
        int edge = 0;
        bool forward = true; // along the edge's control points
    };
    struct SLoop {
        std::vector<SOrientedEdge> edges;
    };
    struct SFace {
        const CSurface* surface = nullptr;
        std::vector<SLoop> loops;  // the outer loop first, as the face runs them
        bool sameSense = true;     // the face's outward normal is the surface's normal
        int component = -1;
        // Working values: +1 when the loops as cut run counter-clockwise about
        // the surface normal; the volume the face encloses with the origin
        // about that normal (a third of the flux of the position vector).
        int loopSign = 1;
        double volume = 0.0;
        bool volumeKnown = false;
    };
    struct SComponent {
        std::vector<int> faces;
        // Every edge of the component is used by exactly two of its faces'
        // loops, once in each direction: the faces bound a solid.
        bool closed = false;
        double volume = 0.0;
    };

    // tolerance: how near two points must be to be one vertex; 0 takes a
    // millionth of the surfaces' box diagonal, at least 1e-4.
    explicit CBodyTopology(const std::vector<const CSurface*>& surfaces, double tolerance = 0.0);

    const std::vector<CVertex>& Vertices() const { return m_vertices; }
    const std::vector<SEdge>& Edges() const { return m_edges; }
    const std::vector<SFace>& Faces() const { return m_faces; }
    const std::vector<SComponent>& Components() const { return m_components; }
    double Tolerance() const { return m_tolerance; }

    // The point of a Bezier segment at t in [0, 1].
    static CVertex BezierPoint(const std::vector<CVertex>& points, double t);

private:
    void CutFace(const CSurface& surface);
    // Appends the segments of the closed curve as one loop of the face.
    void AddLoop(SFace& face, const CGeo& curve);
    void AddCurveSegments(SLoop& loop, const CGeo& curve);
    // Closes the loop by a straight edge where its ends miss each other.
    void CloseLoop(SFace& face, SLoop loop);
    void AddSegment(SLoop& loop, std::vector<CVertex> points);
    int VertexAt(const CVertex& p);
    void ConnectComponents();
    void OrientComponent(SComponent& component);

    double m_tolerance = 1e-4;
    std::vector<CVertex> m_vertices;
    std::vector<SEdge> m_edges;
    std::vector<SFace> m_faces;
    std::vector<SComponent> m_components;
    std::unordered_map<std::uint64_t, std::vector<int>> m_vertexBins;
    std::map<std::pair<int, int>, std::vector<int>> m_edgesBetween;
};
