#pragma once
// Cross-sections of a rolling-ball transition on a base surface, and the
// operations on a list of them that prepare the trim lines on the base.
//
// A section names where the ball touches the base surface (param, a
// parameter point, first the start guess, then the solved contact), how its
// arc is split into Bezier pieces and, after the trim preparation, the trim
// line (lineStart .. lineEnd) in the base's parameter space. The list order
// is the order of the sections along the product.

#include "geometry/core/CVertex.h"
#include "geometry/core/CVertexArray.h"

#include <cstdint>
#include <vector>

struct BlendSection {
    CVertex param;                     // (u, v, 0) on the base surface
    CVertex lineStart;                 // (u, v, 0): start of the trim line
    CVertex lineEnd;                   // (u, v, 0): end of the trim line
    CVertex direction{1.0, 0.0, 0.0};  // search direction in (u, v) when axis names none
    std::int32_t axis = 0;             // 1, 4 along u; 2, 5 along v; else along direction
    std::int32_t pieceCount = 1;       // circular-arc pieces of the section's arc
    std::int32_t order = 3;            // Bezier degree of each piece: 3 or 4
    double radius = 1.0;               // ball radius
    double pieceAngle = 0.0;           // angle of one piece, written by the solvers
    CVertex spare;                     // blended along, read by nothing

    // Estimated deviation of one arc piece from the true circle; 1.0 for
    // orders without an estimate.
    double ArcError() const;
    // The section at fraction x between a and b: a copy of an end within
    // 1e-6 of it, else the blend with unit direction and no trim line. Order
    // from a, the larger piece count of the two in every case.
    static BlendSection Interpolate(const BlendSection& a, const BlendSection& b, double x);
};

class BlendSectionList : public std::vector<BlendSection> {
public:
    using std::vector<BlendSection>::vector;

    // Index of the section whose param.x is nearest to u (the first on
    // ties); -1 for an empty list.
    int NearestByU(double u) const;
    // Lengthens every trim line by before at its start and after at its end,
    // along u (axis 1), v (axis 2) or the direction (any other axis).
    void ExtendLines(double before, double after);
    // One point per section: lineEnd for side 1 or 2, lineStart for 4 or 5,
    // the origin for other sides.
    CVertexArray CollectLineEnds(int side) const;
    // The line ends of sections first .. last (negative: from the start, to
    // the end) moved onto the convex envelopes of all line ends; a lookup
    // outside an envelope gives the origin.
    void SmoothLineEnds(int first, int last);
    // Trim lines for the fillet against the tool profile: a is a u value,
    // b and c are v values.
    void PrepareProfileFilletTrim(double a, double b, double c);
    // Trim lines for the tangent surface against the plane x = 0: a is a v
    // value, b and c are u values.
    void PreparePlaneFilletTrim(double a, double b, double c);
};
