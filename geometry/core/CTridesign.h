#pragma once
// Tessellation design: how finely a surface is cut into pieces. It is a
// plain value shared by every geometry layer: the groups hand a clamped copy
// to their surfaces, the parameter-space subdivision of the surfaces counts
// pieces by it, and the meshes (geometry/mesh) are built to it and remember
// it to decide whether they are fine enough.

#include <cstdint>

enum TridesignFlag : std::int32_t {
    UseSektol = 0x0001,       // chord tolerance (only when trisize exceeds sektol)
    UseTrisize = 0x0002,      // largest piece length
    UseTanangle = 0x0004,     // largest turn of the tangent
    UseSubmin = 0x0008,       // at least submin pieces
    SplitKnotLines = 0x0010,  // segments along knot lines are subdivided too
    Refine = 0x0040,          // the mesh is refined after trimming
    // 0x0080 .. 0x2000: edge-flag enables of the tessellation; bit 7 + k
    // enables edge flag 1 << k on the edges along the parameter border.
    TridesignFullMask = 0x3FDF,
};

class CTridesign {
public:
    double sektol = 0.1;                       // chord (sag) tolerance in model units
    double trisize = 1000.0;                   // largest piece length in model units
    double tanangle = 1.5882496193148399;      // largest turn, radians (91 degrees)
    std::int32_t submin = 1;                   // least number of pieces
    std::int32_t mask = 0;                     // TridesignFlag bits

    CTridesign() = default;
    CTridesign(double sek, double tri, double angle, std::int32_t minimum, std::int32_t criteria)
        : sektol(sek), trisize(tri), tanangle(angle), submin(minimum), mask(criteria)
    {
    }
    CTridesign(const CTridesign&) = default;
    // Assignment clamps: no mesh is built finer than 0.001 chord, 0.01
    // length, 15 degrees or with fewer than one piece.
    CTridesign& operator=(const CTridesign& other)
    {
        if (this == &other) return *this;
        sektol = other.sektol > 0.001 ? other.sektol : 0.001;
        trisize = other.trisize > 0.01 ? other.trisize : 0.01;
        tanangle = other.tanangle > kMinAngle ? other.tanangle : kMinAngle;
        submin = other.submin < 2 ? 1 : other.submin;
        mask = other.mask;
        return *this;
    }

    // Whether this design satisfies required, criterion by criterion of the
    // required mask; values up to 1 % coarser still pass.
    bool IsFinerOrEqual(const CTridesign& required) const
    {
        if ((required.mask & UseSubmin) && required.submin > submin) return false;
        if ((required.mask & UseSektol) && sektol * 0.99 > required.sektol) return false;
        if ((required.mask & UseTanangle) && tanangle * 0.99 > required.tanangle) return false;
        if ((required.mask & UseTrisize) && trisize * 0.99 > required.trisize) return false;
        return true;
    }

    static constexpr double kMinAngle = 0.2617993877991494;  // 15 degrees
};
