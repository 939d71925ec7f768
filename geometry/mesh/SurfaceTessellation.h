#pragma once
// Tessellation of a surface in its (u,v) parameter domain: the domain is
// cut along its knot lines into cells, every cell side gets a piece count
// from the design, the counts are balanced so that every cell fills with a
// regular strip pattern, and the cells are triangulated with shared side
// points, so neighbouring cells fit without cracks. Trimmed surfaces then
// take their trim loops into the triangulation and keep the region inside.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CGeo;
class CSurface;
class CTridesign;
class CTrirep;

// Piece counts of the cell sides at every knot-line crossing (column c,
// row r): the u-side to (c+1, r) and the v-side to (c, r+1); 0 beyond the
// last span. Counts lie between 1 and 30.
struct SpanCountGrid {
    int columns = 0;
    int rows = 0;
    std::vector<std::array<std::uint8_t, 2>> counts;  // index c + r * columns

    std::uint8_t& U(int c, int r) { return counts.at(static_cast<std::size_t>(c + r * columns))[0]; }
    std::uint8_t& V(int c, int r) { return counts.at(static_cast<std::size_t>(c + r * columns))[1]; }
};

SpanCountGrid ComputeSpanCounts(const CSurface& surface, const CTridesign& design);

// Evens out the side counts of every cell (the sweep of ComputeSpanCounts):
// afterwards each cell has equal left and right or equal bottom and top
// counts, and no count was lowered.
void BalanceSpanCounts(SpanCountGrid& grid);

// Share of a face's diagonal that bounds its chord tolerance: the volume a
// mesh with its points on the surface loses grows with chord x curved area,
// so an absolute chord fit for a large part is far too coarse for a small
// one. 1/500 keeps the meshes of the small real parts within 0.75 % of
// their solid's volume (1/1000: within 0.4 %, but with about 1.6 times
// the triangles and their memory).
inline constexpr double kRelativeChord = 2e-3;

// The chord tolerance a face is meshed with under the design's sektol: the
// smaller of sektol and kRelativeChord x the face's diagonal, but at least
// 0.001 (the design's own floor).
double FaceChordTolerance(const CSurface& surface, double sektol);

// Shares of a whole model's diagonal that its chord tolerance and its
// longest triangle side need not go below. A fixed chord of 0.1 fits parts
// of up to a metre; on a model 30 m across it meshed 45 faces into half a
// million triangles for a volume no closer than a chord of 1/10000 of the
// model gives (its loss grows with chord / radius).
inline constexpr double kModelChord = 1e-4;
inline constexpr double kModelPiece = 0.05;

// Diagonal of the box of the model's faces (sampled as FaceChordTolerance
// samples a face); 0 without faces.
double ModelDiagonal(CGeo& model);

// The design a whole model is meshed with: the design with its chord and
// piece length raised to the model's shares of them (the diagonal of the box
// of its faces). Unchanged for models below a metre or so at the default
// design; faces still take FaceChordTolerance's bound of their own size.
CTridesign ModelDesign(const CTridesign& design, CGeo& model);

// Makes the surface hold a mesh that satisfies the design (an existing fine
// enough mesh is kept); the chord tolerance is that of FaceChordTolerance.
void GenSurfaceTrirep(CSurface& surface, const CTridesign& design);
// GenSurfaceTrirep with the design derived from the surface's size.
void GenSurfaceTrirepDefault(CSurface& surface);
