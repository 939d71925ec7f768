#pragma once
// A solid boundary representation: face surfaces with their trim loops,
// the vertices and edge curves they share, and the uses of those edges in
// the faces' loops with each use's parameter-space polyline.
//
// Members are numbered by their place in the vertex-and-edge group:
// vertices -1, -2, ... and curves 1, 2, ... in member order; an edge use
// names its member by that signed number. Writers read the solid; it is
// not cloned.

#include "geometry/core/CGeo.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexMatrix.h"

#include <cstdint>
#include <vector>

class CMSBO : public CGeo {
    KS_DECLARE_DYNCREATE(CMSBO)

public:
    // Flag bits of an edge use.
    static constexpr std::uint32_t kUseInLoop = 0x08;
    static constexpr std::uint32_t kUseForward = 0x10;

    struct SEdgeUse {
        int face = 0;             // index into the faces
        int loop = 0;             // index into the face's trim loops
        std::uint32_t flags = 0;
        int polylineRow = 0;      // row of the parameter polylines
        int member = 0;           // signed member number (see above)
    };

    CMSBO() = default;
    CMSBO(const CMSBO&) = delete;
    CMSBO& operator=(const CMSBO&) = delete;
    ~CMSBO() override;

    bool IsMSBO() const override { return true; }
    BoundingBox GetBoundingBox() const override;
    int CountActiveTriangles() const override;

    // The curve or vertex a signed member number names; null outside the group.
    const CGeo* MemberByNumber(int number) const;

    std::uint8_t openShell = 0;
    CGroupArray faces;
    CGroupArray edgesAndVertices;
    std::vector<SEdgeUse> edgeUses;
    CVertexMatrix parameterPolylines;
};
