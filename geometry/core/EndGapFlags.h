#pragma once
// How the two ends of an open polyline meet, and which actions close it.
//
// One value is produced by CVertexArray::ClassifyEndGap and carried out by
// CVertexArray::CloseEndGap. Notation: P0, P1 are the first two points, Pm,
// Pn the last two; B is the parameter of the gap point on the first segment
// (0 at P0, 1 at P1), C on the last segment (0 at Pn, 1 at Pm). E is the point
// the moving actions move an end to.

#include <cstdint>

enum EndGapFlags : std::uint32_t {
    GapNone = 0,
    GapDropFirst = 1,        // remove the first point
    GapDropLast = 2,         // remove the last point
    GapMoveFirst = 4,        // the first point becomes E
    GapMoveLast = 8,         // the last point becomes E
    GapFirstToLast = 16,     // the first point becomes a copy of the last
    GapLastToFirst = 32,     // the last point becomes a copy of the first
    GapAppendFirst = 64,     // close with a straight segment back to the first point
    GapCoincident = 128,     // the ends coincide and become one point
    GapParallel = 256,       // the end segments are parallel
    GapCrossing = 512,       // the end segments' lines cross at E
    GapFirstParamLow = 1024,   // B <= 0
    GapFirstParamMid = 2048,   // 0 < B < 1
    GapFirstParamHigh = 4096,  // B >= 1
    GapLastParamLow = 8192,    // C <= 0
    GapLastParamMid = 16384,   // 0 < C < 1
    GapLastParamHigh = 32768,  // C >= 1
};

constexpr EndGapFlags operator|(EndGapFlags a, EndGapFlags b)
{
    return static_cast<EndGapFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr EndGapFlags operator&(EndGapFlags a, EndGapFlags b)
{
    return static_cast<EndGapFlags>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr EndGapFlags& operator|=(EndGapFlags& a, EndGapFlags b) { return a = a | b; }
