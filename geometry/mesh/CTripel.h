#pragma once
// One triangle of a CTrirep, held by value in the mesh's triangle list.
//
// Corners 0, 1, 2 address the mesh's (u,v) points, vertices and normals
// through three index triples. Edge i lies opposite corner i and runs from
// corner (i+1) mod 3 to corner (i+2) mod 3; neighbour, edgeFlags and scratch
// entry i all belong to edge i. A triangle reads every point through its
// owner, so the owner must be set again after the list is copied.
//
// The iso-texture layer is a pooled resource of the texture map: a copy
// never takes it (the copy constructor sets -1, the assignment keeps the
// destination's). Moving a triangle inside the list keeps it.

#include "geometry/core/CVertex.h"
#include "platform/RuntimeClass.h"

#include <array>
#include <cstdint>

class CTrirep;
struct CPlane;
struct SectionParams;

// The crossing of a triangle with a plane: two points and the triangles
// across the crossed edges (-1 where the crossing is a corner).
struct STripelPlaneCrossing {
    std::array<CVertex, 2> points;
    std::array<int, 2> neighbours{-1, -1};
};

class CTripel : public CObject {
    KS_DECLARE_DYNCREATE(CTripel)

public:
    CTrirep* owner = nullptr;
    int index = 0;
    int cell = -1;   // patch cell: column + (u span count) x row
    int layer = -1;  // iso-texture layer, -1 for none
    std::uint8_t mark = 0;
    std::uint8_t kept = 0;
    std::array<int, 3> uvIndex{0, 0, 0};
    std::array<int, 3> vertexIndex{0, 0, 0};
    std::array<int, 3> normalIndex{0, 0, 0};
    std::array<int, 3> neighbour{-1, -1, -1};
    std::array<std::uint16_t, 3> edgeFlags{0, 0, 0};
    std::array<int, 3> scratch{0, 0, 0};
    std::array<std::array<double, 3>, 3> texCoord{};

    CTripel() = default;
    CTripel(const CTripel& other);
    CTripel& operator=(const CTripel& other);
    CTripel(CTripel&& other) noexcept = default;
    CTripel& operator=(CTripel&& other) noexcept = default;
    ~CTripel() override = default;

    bool IsMarked() const { return mark != 0; }
    // The edge slot whose neighbour is the triangle, or -1.
    int SlotOfNeighbour(int triangle) const;
    // The corner whose index in the triple is the value, or -1.
    static int CornerOf(const std::array<int, 3>& triple, int value);
    // Corners 0 and 1 exchanged with their entries and those of the edges
    // opposite them: the triangle faces the other way, its neighbours stay.
    // Texture coordinates stay (a turned mesh gives its layers back).
    void TurnOver();

    // ---- geometry on the owner's points -----------------------------------------
    // Signed (u,v) area, positive counterclockwise; 0 without (u,v) points.
    double GetUVArea() const;
    double GetArea() const;
    // Mean of the three (u,v) points, all three coordinates.
    CVertex GetUVCentroid() const;
    // Unit normal (x1 - x0) x (x2 - x1); (0, 0, 1) when degenerate (squared
    // length below 1e-20) or when the owner has no vertices.
    CVektor GetNormal() const;

    // First and last index of the planes of the series that can meet the
    // triangle, into scratch[0] and scratch[1] (last < first: none).
    void SetPlaneIndexRange(const SectionParams& series);
    // 0 and the two crossings of the plane, or 5 when it crosses fewer than
    // two edges.
    int IntersectPlane(const CPlane& plane, STripelPlaneCrossing& crossing) const;
    // The point where the (u,v) segment A-B crosses edge e; an edge along an
    // iso line gets the point exactly on that line.
    CVertex IntersectSegmentWithEdge(int e, const CVertex& a, const CVertex& b) const;

    // ---- flips (change this triangle, its neighbour across e and theirs) ----------
    // True when edge e has a neighbour, is no border or knot line, and both
    // triangles after the flip keep a (u,v) area above 1e-12.
    bool CanFlip(int e) const;
    void Flip(int e);
    // Flips e when the far corner lies inside the (u,v) circumcircle.
    bool FlipIfNotDelaunayUV(int e);
    // Whether a flip of e improves the triangulation on the 3D vertices.
    bool IsNotDelaunay3D(int e) const;
    // Whether a flip of e bends the pair by less than one degree more.
    bool FlipKeepsNormals(int e) const;
    // Flips e and moves (u,v) point w to x, carrying the flags of e over.
    void FlipOntoPoint(int e, int w, const CVertex& x);
    // Sets the back references of the three neighbours to this triangle.
    void LinkNeighbours();

    // The texture coordinates (s, t, page) of the three corners of a kept
    // triangle inside its cell's patch of the iso texture.
    void ComputeTextureCoords();

    // The far corner's triangle and slot across edge e: false without a
    // neighbour or when the neighbour does not list this triangle.
    bool FindMate(int e, CTripel*& mate, int& slot) const;
};

// The planes of the series that can meet a triangle with these corners, as
// CTripel::SetPlaneIndexRange stores them: first and last index (last <
// first: none).
std::array<int, 2> PlaneIndexRange(const CVertex& x0, const CVertex& x1, const CVertex& x2,
                                   const SectionParams& series);
