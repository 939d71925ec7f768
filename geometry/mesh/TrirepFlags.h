#pragma once
// Bit sets of the triangle mesh: the state word of a mesh (which lazily
// derived parts are current) and the per-edge flags of a triangle. Neither
// is ever stored in a file.

#include <cstdint>

enum TrirepFlag : std::int32_t {
    Tessellated = 0x0001,
    VerticesEvaluated = 0x0002,  // 3D vertices match the (u,v) points
    UVBoundsValid = 0x0004,
    BoundsValid = 0x0008,        // x, y, z ranges are current
    NormalsValid = 0x0010,
    Trimmed = 0x0020,
    EdgesClassified = 0x0040,
    RegionsClassified = 0x0080,
    MarksInverted = 0x0100,      // every mark is the negation of kept
    TilesAssigned = 0x0800,      // triangles hold iso-texture layers
    GpuBuffersValid = 0x1000,    // the renderer's buffers are current
    Compacted = 0x2000,

    // Cleared whenever (u,v) points are inserted or moved.
    DerivedFlags = 0x19DA,
    // Cleared after a trim polyline was inserted.
    TopologyFlags = 0x11C0,
    // The state of a new mesh.
    InitialTrirepFlags = VerticesEvaluated | NormalsValid,
};

enum EdgeFlag : std::uint16_t {
    EdgeGrid = 0x001,          // from the structured cell triangulation
    EdgeDomainBorder = 0x002,  // on the border of the parameter rectangle
    EdgeKnotLine = 0x004,      // on a knot line or the domain border
    EdgeIsoV = 0x008,          // both ends have exactly equal v
    EdgeIsoU = 0x010,          // both ends have exactly equal u
    EdgeBorder = 0x020,        // trim edge or border of the kept region
    EdgeOuterBorder = 0x040,   // border of the outer trim loop
    EdgeLeftSide = 0x080,      // trim edge seen from the loop's side
    EdgeRightSide = 0x100,     // trim edge seen from the other side
    EdgeFeature = 0x200,       // normals differ by more than 15 degrees

    // Edges a flip must keep.
    EdgeFlipConstrained = EdgeDomainBorder | EdgeKnotLine | EdgeBorder,
    // Edges the trim-edge recovery must not cross.
    EdgeHard = EdgeKnotLine | EdgeBorder,
};
