#include "geometry/surfaces/PatchSectionTracer.h"

#include "Lumo_Basic/host/MessageBox.h"
#include "geometry/core/Line3D.h"
#include "geometry/curves/BezierSegment.h"
#include "geometry/core/Bezsolve.h"
#include "geometry/core/SmallNumerics.h"
#include "geometry/surfaces/CPatch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// Pieces shorter than this in local units (just above 1/128) stay straight.
constexpr double kMinPiece = 0.007813;
constexpr int kMaxInsertionsPerPiece = 100;
constexpr int kMaxProjectionSteps = 50;
// Halving a cell more often than this cannot separate anything a double can
// still tell apart; it only guards against endless subdivision of values
// that never settle (tangent planes, noise around the threshold).
constexpr int kMaxCellDepth = 60;

// Most points a row or column of a patch holds (the Bernstein tables' limit).
constexpr int kMaxPatchLine = 16;

// Heights of the control points, value (column, row); a cell is a block of
// the patch's size inside such a grid. A patch's own heights fit in place
// (the grid was a heap block per patch and plane); the halves of a cell
// divided take the heap.
struct ValueGrid {
    int rows = 0;
    int columns = 0;
    std::array<double, std::size_t(kMaxPatchLine) * kMaxPatchLine> inPlace;
    std::vector<double> onHeap;
    double* values;

    ValueGrid(int r, int c) : rows(r), columns(c)
    {
        const std::size_t n = std::size_t(r) * std::size_t(c);
        if (n <= inPlace.size()) {
            std::fill_n(inPlace.begin(), n, 0.0);
            values = inPlace.data();
        } else {
            onHeap.assign(n, 0.0);
            values = onHeap.data();
        }
    }
    ValueGrid(const ValueGrid&) = delete;
    ValueGrid& operator=(const ValueGrid&) = delete;
    double& At(int column, int row) { return values[std::size_t(row) * std::size_t(columns) + std::size_t(column)]; }
    double At(int column, int row) const
    {
        return values[std::size_t(row) * std::size_t(columns) + std::size_t(column)];
    }
};

// One row or column of a cell's heights.
struct SHeightLine {
    std::array<double, kMaxPatchLine> v;
    int n = 0;
    const double* data() const { return v.data(); }
};

struct CellView {
    const ValueGrid* grid;
    int column0;
    int row0;
    double Value(int i, int j) const { return grid->At(column0 + i, row0 + j); }
};

// PlcutDir and ProjectToSectionPlane on a patch whose derivative nets are
// worked out once for all the pieces of its section.
void RefineSectionPiece(const CPatchEvaluator& patch, double uLo, double vLo, double uHi, double vHi,
                 const SectionStepLimits& limits, SectionChain& chain, SectionChain::iterator p);
std::pair<double, double> ProjectOntoSectionPlane(const CPatchEvaluator& patch, double s, double t, int& iterations);

struct Tracer {
    const CPatchEvaluator& patch;
    double uLo, vLo, uHi, vHi;
    int R, C;  // rows and columns of every cell
    SectionStepLimits limits;
    SectionChainList& chains;

    void Refine(SectionChain& chain, SectionChain::iterator p) const
    {
        RefineSectionPiece(patch, uLo, vLo, uHi, vHi, limits, chain, p);
    }
    void Cell(bool leftFree, bool bottomFree, const CellView& cell, double a, double b, double c, double d,
              int depth);
};

// A row (or column) may cross the plane twice: some value opposes the first
// one and a later value does not.
bool MayCrossTwice(const double* values, int n)
{
    const double first = values[0];
    for (int j = 1; j < n; ++j) {
        if (first * values[j] < 0.0) {
            for (int k = j + 1; k < n; ++k)
                if (!(first * values[k] < 0.0))
                    return true;
            return false;
        }
    }
    return false;
}

// Both halves of a Bezier row at 1/2 in out[0 .. 2n] (n = degree), sharing
// out[n]; count is at most kMaxPatchLine.
void HalveRow(const double* in, int count, double* out)
{
    const int n = count - 1;
    std::array<double, kMaxPatchLine> tri;
    std::copy(in, in + count, tri.begin());
    out[0] = tri[0];
    out[2 * n] = tri[std::size_t(n)];
    for (int level = 1; level <= n; ++level) {
        for (int i = 0; i + level <= n; ++i)
            tri[std::size_t(i)] = 0.5 * (tri[std::size_t(i)] + tri[std::size_t(i) + 1]);
        out[level] = tri[0];
        out[2 * n - level] = tri[std::size_t(n - level)];
    }
}

// Root on [lo, hi] of the polynomial with these Bezier coefficients, or
// nothing when its ends do not differ in sign.
std::optional<double> EdgeRoot(const SHeightLine& coeffs, double lo, double hi)
{
    const int n = coeffs.n - 1;
    if (n < 1 || n > 15 || std::signbit(coeffs.v[0]) == std::signbit(coeffs.v[std::size_t(n)]))
        return std::nullopt;
    const double r = Bezsolve(coeffs.data(), n, lo, hi);
    if (!(r >= std::min(lo, hi) && r <= std::max(lo, hi)))
        return std::nullopt;
    return r;
}

SHeightLine CellRow(const CellView& cell, int j, int columns)
{
    SHeightLine r;
    r.n = columns;
    for (int i = 0; i < columns; ++i)
        r.v[std::size_t(i)] = cell.Value(i, j);
    return r;
}

SHeightLine CellColumn(const CellView& cell, int i, int rows)
{
    SHeightLine r;
    r.n = rows;
    for (int j = 0; j < rows; ++j)
        r.v[std::size_t(j)] = cell.Value(i, j);
    return r;
}

SectionNode MakeNode(double u, double v)
{
    SectionNode n;
    n.u = u;
    n.v = v;
    return n;
}

struct ChainEnd {
    std::list<SectionChain>::iterator chain;
    SectionChain::iterator node;
};

// The chain whose first node, or else whose last node, lies exactly on the
// line (u == key or v == key) within [lo, hi] of the other parameter.
std::optional<ChainEnd> FindChainEnd(SectionChainList& list, bool alongV, double key, double lo, double hi)
{
    auto matches = [&](const SectionNode& n) {
        const double k = alongV ? n.u : n.v;
        const double o = alongV ? n.v : n.u;
        return k == key && lo <= o && o <= hi;
    };
    for (auto it = list.chains.begin(); it != list.chains.end(); ++it) {
        if (it->empty())
            continue;
        if (matches(it->front()))
            return ChainEnd{it, it->begin()};
        if (matches(it->back()))
            return ChainEnd{it, std::prev(it->end())};
    }
    return std::nullopt;
}

void Tracer::Cell(bool leftFree, bool bottomFree, const CellView& cell, double a, double b, double c, double d,
                  int depth)
{
    const bool mayDivide = depth < kMaxCellDepth;
    // 1. Split in u when some row may cross twice.
    if (mayDivide && C > 2) {
        bool split = false;
        for (int j = 0; j < R && !split; ++j) {
            const SHeightLine row = CellRow(cell, j, C);
            split = MayCrossTwice(row.data(), C);
        }
        if (split) {
            ValueGrid halves(R, 2 * C - 1);
            for (int j = 0; j < R; ++j) {
                const SHeightLine row = CellRow(cell, j, C);
                HalveRow(row.data(), C, &halves.At(0, j));
            }
            const double f = 0.5 * (a + b);
            Cell(leftFree, bottomFree, CellView{&halves, 0, 0}, a, f, c, d, depth + 1);
            Cell(false, bottomFree, CellView{&halves, C - 1, 0}, f, b, c, d, depth + 1);
            return;
        }
    }
    // 2. Split in v when some column may cross twice.
    if (mayDivide && R > 2) {
        bool split = false;
        for (int i = 0; i < C && !split; ++i) {
            const SHeightLine col = CellColumn(cell, i, R);
            split = MayCrossTwice(col.data(), R);
        }
        if (split) {
            ValueGrid halves(2 * R - 1, C);
            std::array<double, 2 * kMaxPatchLine - 1> out;
            for (int i = 0; i < C; ++i) {
                const SHeightLine col = CellColumn(cell, i, R);
                HalveRow(col.data(), R, out.data());
                for (int j = 0; j < 2 * R - 1; ++j)
                    halves.At(i, j) = out[std::size_t(j)];
            }
            const double g = 0.5 * (c + d);
            Cell(leftFree, bottomFree, CellView{&halves, 0, 0}, a, b, c, g, depth + 1);
            Cell(leftFree, false, CellView{&halves, 0, R - 1}, a, b, g, d, depth + 1);
            return;
        }
    }

    // 3. Corner signs (non-negative: sign bit clear).
    const bool S = !std::signbit(cell.Value(0, 0));
    const bool U = !std::signbit(cell.Value(0, R - 1));
    const bool V = !std::signbit(cell.Value(C - 1, 0));
    const bool W = !std::signbit(cell.Value(C - 1, R - 1));

    // 4. Saddle: halve both ways and take the quarters.
    if (S != U && S == W && U == V && mayDivide) {
        ValueGrid wide(R, 2 * C - 1);
        for (int j = 0; j < R; ++j) {
            const SHeightLine row = CellRow(cell, j, C);
            HalveRow(row.data(), C, &wide.At(0, j));
        }
        ValueGrid quarters(2 * R - 1, 2 * C - 1);
        std::array<double, kMaxPatchLine> col;
        std::array<double, 2 * kMaxPatchLine - 1> out;
        for (int i = 0; i < 2 * C - 1; ++i) {
            for (int j = 0; j < R; ++j)
                col[std::size_t(j)] = wide.At(i, j);
            HalveRow(col.data(), R, out.data());
            for (int j = 0; j < 2 * R - 1; ++j)
                quarters.At(i, j) = out[std::size_t(j)];
        }
        const double f = 0.5 * (a + b), g = 0.5 * (c + d);
        Cell(leftFree, bottomFree, CellView{&quarters, 0, 0}, a, f, c, g, depth + 1);
        Cell(false, bottomFree, CellView{&quarters, C - 1, 0}, f, b, c, g, depth + 1);
        Cell(leftFree, false, CellView{&quarters, 0, R - 1}, a, f, g, d, depth + 1);
        Cell(false, false, CellView{&quarters, C - 1, R - 1}, f, b, g, d, depth + 1);
        return;
    }

    // 5. No crossing.
    if (S == U && S == V && S == W)
        return;

    // 6. The left edge: a new chain, or the chain arriving from the left.
    std::optional<ChainEnd> left;
    if (S != U) {
        if (leftFree) {
            if (const auto v = EdgeRoot(CellColumn(cell, 0, R), c, d)) {
                chains.chains.emplace_back();
                chains.chains.back().push_back(MakeNode(a, *v));
                left = ChainEnd{std::prev(chains.chains.end()), chains.chains.back().begin()};
            }
        } else if ((left = FindChainEnd(chains, true, a, c, d))) {
            // Recompute the tangent from this patch at its border.
            if (std::fabs(a - uLo) < 1e-6)
                left->node->tangentKnown = 0;
        }
    }
    // 7. The bottom edge, likewise.
    std::optional<ChainEnd> bottom;
    if (S != V) {
        if (bottomFree) {
            if (const auto u = EdgeRoot(CellRow(cell, 0, C), a, b)) {
                chains.chains.emplace_back();
                chains.chains.back().push_back(MakeNode(*u, c));
                bottom = ChainEnd{std::prev(chains.chains.end()), chains.chains.back().begin()};
            }
        } else if ((bottom = FindChainEnd(chains, false, c, a, b))) {
            if (std::fabs(c - vLo) < 1e-6)
                bottom->node->tangentKnown = 0;
        }
    }

    // 8. Join the pieces.
    if (left && bottom) {
        if (left->chain == bottom->chain) {
            // The curve closes inside this cell.
            SectionChain& chain = *left->chain;
            const auto last = std::prev(chain.end());
            const SectionNode first = chain.front();
            chain.push_back(first);
            Refine(chain, last);
        } else {
            const auto receiving = S ? left->chain : bottom->chain;
            const auto giving = S ? bottom->chain : left->chain;
            const auto last = std::prev(receiving->end());
            receiving->splice(receiving->end(), *giving);
            chains.chains.erase(giving);
            Refine(*receiving, last);
        }
        return;
    }
    if (left || bottom) {
        SectionChain& chain = *(left ? left->chain : bottom->chain);
        std::optional<double> root;
        SectionNode node;
        bool atBack;
        if (U == W) {
            if (V == W)
                return;
            if (!(root = EdgeRoot(CellColumn(cell, C - 1, R), c, d)))
                return;
            node = MakeNode(b, *root);
            atBack = V;
        } else {
            if (!(root = EdgeRoot(CellRow(cell, R - 1, C), a, b)))
                return;
            node = MakeNode(*root, d);
            atBack = W;
        }
        if (atBack) {
            chain.push_back(node);
            Refine(chain, std::prev(chain.end(), 2));
        } else {
            chain.push_front(node);
            Refine(chain, chain.begin());
        }
        return;
    }
    // Neither: the curve cuts off the upper-right corner. A corner that
    // differs from only one neighbour is an inconsistency left by a crossing
    // that found no chain; it has no second edge to run to.
    if (W == U || W == V)
        return;
    const auto u = EdgeRoot(CellRow(cell, R - 1, C), a, b);
    const auto v = EdgeRoot(CellColumn(cell, C - 1, R), c, d);
    if (!u || !v)
        return;
    chains.chains.emplace_back();
    SectionChain& chain = chains.chains.back();
    const SectionNode top = MakeNode(*u, d), right = MakeNode(b, *v);
    if (std::hypot(*u - b, d - *v) > 1e-6) {
        if (W) {
            chain.push_back(right);
            chain.push_back(top);
        } else {
            chain.push_back(top);
            chain.push_back(right);
        }
        Refine(chain, chain.begin());
    } else {
        chain.push_back(MakeNode(b, d));
    }
}

// Unit (ds, dt) of a node's stored tangent, the span widths divided out.
void UnitLocalTangent(const SectionNode& n, double du, double dv, double& es, double& et)
{
    es = n.tangent[0] / du;
    et = n.tangent[1] / dv;
    const double len = std::hypot(es, et);
    if (len >= 1e-20) {
        es /= len;
        et /= len;
    }
}

// SectionDirectionAt from the patch's derivatives at the point.
std::pair<double, double> SectionDirectionOf(const SFirstDerivsNormal& f)
{
    const CVektor& N = f.normal;
    const CVertex x = DecomposeInBasis(f.su, f.sv, N, CVektor(N.y, -N.x, 0.0));
    double a = x.x, b = x.y;
    const double sq = a * a + b * b;
    if (sq > 1e-20) {
        const double len = std::sqrt(sq);
        a /= len;
        b /= len;
    }
    return {a, b};
}

void StoreNodeTangent(SectionNode& n, const std::pair<double, double>& direction, double du, double dv)
{
    n.tangent[0] = direction.first * du;
    n.tangent[1] = direction.second * dv;
    n.tangent[2] = 0.0;
    n.tangentKnown = 1;
}

void SetNodeTangent(const CPatchEvaluator& patch, SectionNode& n, double s, double t, double du, double dv)
{
    StoreNodeTangent(n, SectionDirectionOf(patch.FirstDerivsAndNormal(s, t)), du, dv);
}

bool SameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The patch's points and derivatives at the ends of the pieces PlcutDir
// refines, each worked out once: the ends' chord, their tangents and the
// measure of every piece that starts or stops at one of them ask for them
// again, as do the two pieces on either side of a node put in. Only the
// very same parameters, to the bit, find a kept value, so every value is
// the one a fresh evaluation gives; any other point is evaluated as asked.
struct SPieceEnds {
    struct SEnd {
        double s, t;
        std::optional<CVertex> point;
        std::optional<SFirstDerivsNormal> derivs;
    };

    const CPatchEvaluator& patch;
    // The whole piece's two ends, then the ends of the two pieces measured
    // last (the next to give way first).
    std::array<SEnd, 4> ends;
    std::size_t next = 2;

    SPieceEnds(const CPatchEvaluator& p, const CVertex& a, const CVertex& b)
        : patch(p), ends{{{a.x, a.y, std::nullopt, std::nullopt},
                          {b.x, b.y, std::nullopt, std::nullopt},
                          {std::nan(""), std::nan(""), std::nullopt, std::nullopt},
                          {std::nan(""), std::nan(""), std::nullopt, std::nullopt}}}
    {
    }

    SEnd* Find(double s, double t)
    {
        for (SEnd& end : ends)
            if (SameBits(end.s, s) && SameBits(end.t, t))
                return &end;
        return nullptr;
    }

    // Keeps the values at both ends of a piece from now on, each in place of
    // an end measured before (never the other end of the same piece).
    void KeepPiece(const CVertex& a, const CVertex& b)
    {
        const SEnd* first = Keep(a.x, a.y, nullptr);
        Keep(b.x, b.y, first);
    }

    SEnd* Keep(double s, double t, const SEnd* other)
    {
        if (SEnd* found = Find(s, t))
            return found;
        if (&ends[next] == other)
            next = next == 2 ? 3 : 2;
        SEnd& slot = ends[next];
        slot = SEnd{s, t, std::nullopt, std::nullopt};
        next = next == 2 ? 3 : 2;
        return &slot;
    }

    CVertex PointAt(double s, double t)
    {
        SEnd* end = Find(s, t);
        if (!end)
            return patch.PointAt(s, t);
        if (!end->point)
            end->point = patch.PointAt(s, t);
        return *end->point;
    }

    SFirstDerivsNormal FirstDerivsAndNormal(double s, double t)
    {
        SEnd* end = Find(s, t);
        if (!end)
            return patch.FirstDerivsAndNormal(s, t);
        if (!end->derivs)
            end->derivs = patch.FirstDerivsAndNormal(s, t);
        return *end->derivs;
    }
};

// Newton across the guide at (s0, t0): moves only along the guide's normal
// d until the surface point reaches z = 0.
std::pair<double, double> NewtonAcrossGuide(const CPatchEvaluator& patch, double s0, double t0, const CVertex& g)
{
    const double dS = -g.y, dT = g.x;
    double s = s0, t = t0;
    for (int step = 0; step < kMaxProjectionSteps; ++step) {
        CVertex P;
        SFirstDerivsNormal f;
        patch.PointAndFirstDerivs(s, t, P, f);
        const double r = dS * f.su.z + dT * f.sv.z;
        if (std::fabs(r) < 1e-10)
            MessageBeep(0);
        if (r == 0.0)
            return {s, t};
        const double lambda = -P.z / r;
        s += lambda * dS;
        t += lambda * dT;
        if (std::fabs(lambda * dS) + std::fabs(lambda * dT) < 1e-6)
            return {s, t};
    }
    ShowMessageBox("PlcutDir: Keine Konvergenz.", MB_OK);
    return {s, t};
}

// Largest distance the tracing lets a polyline chord keep from the section
// curve, in model units: the sagitta the step limits are built for.
constexpr double kSectionSag = 0.1;
// On small parts an absolute 0.1 is a large share of the section: a circle
// of radius 5 lost 0.6 % of its area. The sag is therefore also held below
// this share of the chord (at most about 4.6 degrees of turn per piece, under
// 0.1 % of a circle's area), which leaves radii above 125 as they were.
constexpr double kSagPerChord = 0.01;
// Short steps below this chord (model units) stay straight whatever they
// turn: their sag cannot matter to a section, and tiny fillets would
// otherwise be split down to the guide's finest span. On patches smaller
// than kFullSizePatch the length shrinks with the patch: a sphere of radius
// 0.001 had five section points, and its sections lost a third of their
// area.
constexpr double kShortestPiece = 0.01;
constexpr double kFullSizePatch = 10.0;

double SagBound(double chord) { return std::min(kSectionSag, kSagPerChord * chord); }

// A piece between two section points in model space: its chord and the sag
// that the section directions at both ends imply (a quarter of the chord
// times the larger turn against it; exact to second order for an arc, an
// upper bound for an S). The sag is compared with SagBound(chord) only: where
// bounds on the turns settle that, a sag within it stands as 0 and one above
// it as infinity.
struct ModelPiece {
    CVertex start, end;
    double chord = 0.0;
    double tangentSag = 0.0;
};

// Direction of the section curve in model space: N x Z, oriented like the
// chains. Zero where the surface touches the plane.
CVektor SectionTangent(SPieceEnds& ends, double s, double t)
{
    const CVektor N = ends.FirstDerivsAndNormal(s, t).normal;
    return CVektor(N.y, -N.x, 0.0);
}

double TurnAgainst(const CVektor& chordDirection, const CVektor& tangent)
{
    const double len = tangent.Length();
    // No direction known: count it as a right angle, so that the middle
    // point decides.
    if (!(len > 1e-12))
        return 0.5 * std::numbers::pi;
    return std::atan2(Cross(chordDirection, tangent).Length(), Dot(chordDirection, tangent));
}

enum class ETurnSag { kWithin, kAbove, kOpen };

// How quarterChord * TurnAgainst(chordDirection, tangent) compares with
// bound, where bounds on the turn settle it without the arctangent (a
// tenth of the tracing's instructions on round parts): with r = |c x t| /
// (c . t), the turn lies between r - r^3 / 3 and r, and is at least a right
// angle where c . t <= 0. The margin covers the rounding of the arctangent
// (under an ulp) and of the products many times over, so a settled answer
// is the one the arctangent gives; kOpen leaves it to the arctangent.
ETurnSag TurnSagAgainst(const CVektor& chordDirection, const CVektor& tangent, double quarterChord, double bound)
{
    constexpr double kMargin = 1e-9;
    if (!(tangent.Length() > 1e-12))
        return ETurnSag::kOpen;
    const double y = Cross(chordDirection, tangent).Length();
    const double x = Dot(chordDirection, tangent);
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(quarterChord) || !std::isfinite(bound))
        return ETurnSag::kOpen;
    if (x > 0.0) {
        const double r = y / x;
        if (quarterChord * r * (1.0 + kMargin) <= bound)
            return ETurnSag::kWithin;
        // Below 1 the lower bound keeps most of r, and its rounding with it.
        if (r <= 1.0 && quarterChord * (r - r * r * r / 3.0) * (1.0 - kMargin) > bound)
            return ETurnSag::kAbove;
        return ETurnSag::kOpen;
    }
    if ((y > 0.0 || x < 0.0) && quarterChord * (0.5 * std::numbers::pi) * (1.0 - kMargin) > bound)
        return ETurnSag::kAbove;
    return ETurnSag::kOpen;
}

// The sag from the tangents only `withTurn` (it judges short steps only),
// and exact only up to SagBound(chord), which it is compared with.
ModelPiece MeasurePiece(SPieceEnds& ends, const CVertex& a, const CVertex& b, bool withTurn)
{
    ends.KeepPiece(a, b);
    ModelPiece piece;
    piece.start = ends.PointAt(a.x, a.y);
    piece.end = ends.PointAt(b.x, b.y);
    const CVektor d = piece.end - piece.start;
    piece.chord = d.Length();
    if (!(piece.chord > 0.0) || !withTurn)
        return piece;
    const double sagBound = SagBound(piece.chord);
    const double quarter = 0.25 * piece.chord;
    const CVektor c = (1.0 / piece.chord) * d;
    const CVektor firstTangent = SectionTangent(ends, a.x, a.y);
    const ETurnSag firstSag = TurnSagAgainst(c, firstTangent, quarter, sagBound);
    // A sag that the first end alone puts above the bound stays above it
    // whatever the other end turns: its turn is left unmeasured.
    if (firstSag == ETurnSag::kAbove) {
        piece.tangentSag = HUGE_VAL;
        return piece;
    }
    double first = 0.0;
    if (firstSag == ETurnSag::kOpen) {
        first = TurnAgainst(c, firstTangent);
        if (quarter * first > sagBound) {
            piece.tangentSag = quarter * first;
            return piece;
        }
    }
    const CVektor secondTangent = SectionTangent(ends, b.x, b.y);
    if (firstSag == ETurnSag::kOpen) {
        piece.tangentSag = quarter * std::max(first, TurnAgainst(c, secondTangent));
        return piece;
    }
    // The first turn within the bound: the larger one is within it as long
    // as the second is (or is no number, which std::max passes over).
    switch (TurnSagAgainst(c, secondTangent, quarter, sagBound)) {
    case ETurnSag::kWithin: piece.tangentSag = 0.0; break;
    case ETurnSag::kAbove: piece.tangentSag = HUGE_VAL; break;
    case ETurnSag::kOpen: {
        const double second = TurnAgainst(c, secondTangent);
        piece.tangentSag = std::isnan(second) || quarter * second <= sagBound ? 0.0 : HUGE_VAL;
        break;
    }
    }
    return piece;
}

double DistanceToSegment(const CVertex& p, const CVertex& a, const CVertex& b)
{
    const CVektor ab = b - a;
    const double len2 = Dot(ab, ab);
    const double t = len2 > 0.0 ? std::clamp(Dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    return Distance(p, a + t * ab);
}

} // namespace

void TracePatchSection(const CPatch& patch, bool leftFree, bool bottomFree, double uLo, double vLo, double uHi,
                       double vHi, double h, SectionChainList& chains)
{
    const int C = int(patch.GetColumns()), R = int(patch.GetRows());
    // Beyond the Bernstein tables the patch cannot be evaluated.
    if (C < 1 || R < 1 || C > 16 || R > 16 || !(uHi > uLo) || !(vHi > vLo))
        return;

    // The net's points by index, inside it by the loops' bounds: the checked
    // CPatch::Point, a call and a test per point, is asked for every patch
    // a plane crosses.
    const CVertex* const net = patch.net.elements.data();
    const auto point = [net, C](int i, int j) -> const CVertex& { return net[std::size_t(j) * C + std::size_t(i)]; };

    // 1.-2. Control heights; values on the plane count as below it.
    ValueGrid grid(R, C);
    double largest = -HUGE_VAL;
    for (int j = 0; j < R; ++j)
        for (int i = 0; i < C; ++i) {
            double z = point(i, j).z;
            if (std::fabs(z) < h)
                z = -h;
            grid.At(i, j) = z;
            largest = std::max(largest, z);
        }
    if (!(largest > 0.0))
        return;

    // 3.-6. Step limits from the curvature in the middle of the patch.
    const CPatchEvaluator evaluator(patch);
    const SSecondDerivs sd = evaluator.SecondDerivsAlong(0.5, 0.5);
    const auto chord = [&](int i0, int j0, int i1, int j1) {
        return Distance(point(i0, j0), point(i1, j1));
    };
    // Patch lengths from the border rows and columns. A patch whose two
    // border rows both collapse to points (a patch from pole to pole) would
    // count as having no length at all and never be refined: then the
    // longest control row stands for it.
    double Lu = 0.5 * (chord(0, 0, C - 1, 0) + chord(0, R - 1, C - 1, R - 1));
    if (Lu < 1e-6)
        for (int j = 1; j + 1 < R; ++j)
            Lu = std::max(Lu, chord(0, j, C - 1, j));
    double Lv = 0.5 * (chord(0, 0, 0, R - 1) + chord(C - 1, 0, C - 1, R - 1));
    if (Lv < 1e-6)
        for (int i = 1; i + 1 < C; ++i)
            Lv = std::max(Lv, chord(i, 0, i, R - 1));
    Lu += 1e-9;
    Lv += 1e-9;
    const auto step = [](const CVektor& d1, const CVektor& d2, double L) {
        const double len = d1.Length();
        const double k = Cross(d1, d2).Length() / (len * len * len + 1e-9);
        return std::min(1000.0 / (len + 1e-9), std::sqrt(0.8 / (k + 1e-9)) / L);
    };
    SectionStepLimits limits;
    limits.stepU = step(sd.su, sd.suu, Lu);
    limits.stepV = step(sd.sv, sd.svv, Lv);
    limits.sagLimitV = 0.1414213562373095 / Lv;
    limits.sagLimitU = 0.1414213562373095 / Lu;
    limits.shortestPiece = kShortestPiece * std::min(1.0, std::max(Lu, Lv) / kFullSizePatch);

    Tracer tracer{evaluator, uLo, vLo, uHi, vHi, R, C, limits, chains};
    tracer.Cell(leftFree, bottomFree, CellView{&grid, 0, 0}, uLo, uHi, vLo, vHi, 0);
}

void PlcutDir(const CPatch& patch, double uLo, double vLo, double uHi, double vHi, const SectionStepLimits& limits,
              SectionChain& chain, SectionChain::iterator p)
{
    RefineSectionPiece(CPatchEvaluator(patch), uLo, vLo, uHi, vHi, limits, chain, p);
}

namespace {

void RefineSectionPiece(const CPatchEvaluator& patch, double uLo, double vLo, double uHi, double vHi,
                 const SectionStepLimits& limits, SectionChain& chain, SectionChain::iterator p)
{
    if (p == chain.end() || std::next(p) == chain.end())
        return;
    const SectionChain::iterator q = std::next(p);
    if (patch.Patch().IsFlatBilinear())
        return;
    const double du = uHi - uLo, dv = vHi - vLo;
    if (!(du > 0.0) || !(dv > 0.0))
        return;
    const auto local = [&](const SectionNode& n) { return CVertex((n.u - uLo) / du, (n.v - vLo) / dv, 0.0); };

    const CVertex P0 = local(*p), P3 = local(*q);
    const double D = std::hypot(P3.x - P0.x, P3.y - P0.y);
    if (!(D >= kMinPiece))
        return;
    SPieceEnds ends(patch, P0, P3);
    if (SquaredDistance(ends.PointAt(P0.x, P0.y), ends.PointAt(P3.x, P3.y)) <
        limits.shortestPiece * limits.shortestPiece)
        return;

    p->guideParam = 0.0;
    q->guideParam = 1.0;
    if (!p->tangentKnown)
        StoreNodeTangent(*p, SectionDirectionOf(ends.FirstDerivsAndNormal(P0.x, P0.y)), du, dv);
    if (!q->tangentKnown)
        StoreNodeTangent(*q, SectionDirectionOf(ends.FirstDerivsAndNormal(P3.x, P3.y)), du, dv);
    double eps, ept, eqs, eqt;
    UnitLocalTangent(*p, du, dv, eps, ept);
    UnitLocalTangent(*q, du, dv, eqs, eqt);

    // Guide cubic in (s, t): the tangents' intersection shapes it when it
    // lies between the ends, else thirds of the chord along the tangents.
    CVertex guide[4] = {P0, CVertex(), CVertex(), P3};
    bool shaped = false;
    if (std::fabs(eps * eqt - ept * eqs) > 0.001) {
        const CVertex X = ClosestPointOfTwoLines(Line3D(P0, CVektor(eps, ept, 0.0)),
                                                 Line3D(P3, CVektor(eqs, eqt, 0.0)), 0);
        if (Dot(X - P0, X - P3) < 0.0) {
            guide[1] = X + 0.35 * (P0 - X);
            guide[2] = P3 + 0.65 * (X - P3);
            shaped = true;
        }
    }
    if (!shaped) {
        guide[1] = P0 + (D / 3.0) * CVektor(eps, ept, 0.0);
        guide[2] = P3 - (D / 3.0) * CVektor(eqs, eqt, 0.0);
    }

    SectionChain::iterator current = p;
    int insertions = 0;
    while (current != q && insertions < kMaxInsertionsPerPiece) {
        const SectionChain::iterator n = std::next(current);
        const CVertex lc = local(*current), ln = local(*n);
        const double ds = ln.x - lc.x, dt = ln.y - lc.y;
        const bool shortStep = std::fabs(ds) / limits.stepU + std::fabs(dt) / limits.stepV < 1.0;
        if (!(n->guideParam - current->guideParam >= kMinPiece && std::fabs(ds) + std::fabs(dt) >= kMinPiece)) {
            current = n;
            continue;
        }

        // The sag is judged in model space: in parameter space a section
        // along an iso line looks straight however much it bends.
        const ModelPiece piece = MeasurePiece(ends, lc, ln, shortStep);
        const double sag = SagBound(piece.chord);
        const bool flatByTangents = shortStep && piece.tangentSag <= sag;
        if (shortStep && piece.chord <= limits.shortestPiece) {
            current = n;
            continue;
        }

        // A point on the plane near the guide's middle of this piece.
        const double tau = 0.5 * (current->guideParam + n->guideParam);
        const CVertex g0 = BezierPoint(guide, 3, tau);
        int iterations = 0;
        auto [s1, t1] = ProjectOntoSectionPlane(patch, g0.x, g0.y, iterations);
        if (iterations > 5 && std::hypot(s1 - g0.x, t1 - g0.y) > 0.5) {
            const CVertex gd = BezierDerivative(guide, 3, tau);
            std::tie(s1, t1) = NewtonAcrossGuide(patch, g0.x, g0.y, gd);
            // The node must stay on this patch.
            if (!std::isfinite(s1) || !std::isfinite(t1)) {
                s1 = g0.x;
                t1 = g0.y;
            }
            s1 = std::clamp(s1, 0.0, 1.0);
            t1 = std::clamp(t1, 0.0, 1.0);
        }

        // Flat when the curve's middle also keeps to the chord: tangents
        // alone miss a bulge between two aligned ends.
        if (flatByTangents &&
            DistanceToSegment(patch.PointAt(s1, t1), piece.start, piece.end) <= sag) {
            current = n;
            continue;
        }

        SectionNode node = MakeNode(s1 * du + uLo, t1 * dv + vLo);
        SetNodeTangent(patch, node, s1, t1, du, dv);
        node.guideParam = tau;

        // A node that lands on its neighbour or runs back against a
        // tangents cannot make the piece any better.
        const double es = s1 - lc.x, et = t1 - lc.y;
        const double sum = std::fabs(es) + std::fabs(et);
        bool drop = sum < 1e-4;
        if (!drop && insertions > 0 && std::fabs(et) / limits.stepV + std::fabs(es) / limits.stepU < 1.0 &&
            sum < kMinPiece) {
            const double el = std::hypot(es, et);
            double ecs, ect, ens, ent;
            UnitLocalTangent(*current, du, dv, ecs, ect);
            UnitLocalTangent(node, du, dv, ens, ent);
            drop = std::min((es * ecs + et * ect) / el, (es * ens + et * ent) / el) < 0.0;
        }
        if (drop) {
            current = n;
            continue;
        }
        chain.insert(n, node);
        ++insertions;
    }
}

} // namespace

std::pair<double, double> ProjectToSectionPlane(const CPatch& patch, double s, double t, int& iterations)
{
    return ProjectOntoSectionPlane(CPatchEvaluator(patch), s, t, iterations);
}

namespace {

std::pair<double, double> ProjectOntoSectionPlane(const CPatchEvaluator& patch, double s, double t, int& iterations)
{
    for (int i = 0; i < kMaxProjectionSteps; ++i) {
        CVertex P;
        SFirstDerivsNormal f;
        patch.PointAndFirstDerivs(s, t, P, f);
        const CVektor& N = f.normal;
        // N x (N x Z): the steepest way down to z = 0 inside the tangent plane.
        const CVektor w(N.x * N.z, N.y * N.z, -(N.x * N.x + N.y * N.y));
        if (std::fabs(w.z) < 1e-10)
            MessageBeep(0);
        const CVektor stepVec = w.z != 0.0 ? (-P.z / w.z) * w : kZeroVector;
        const CVertex d = DecomposeInBasis(f.su, f.sv, N, stepVec);
        // A step that is no number (a degenerate patch) ends the search here.
        if (!d.IsFinite()) {
            iterations = i;
            return {s, t};
        }
        s = std::clamp(s + d.x, 0.0, 1.0);
        t = std::clamp(t + d.y, 0.0, 1.0);
        if (!(std::fabs(d.x) + std::fabs(d.y) >= 1e-6)) {
            iterations = i;
            return {s, t};
        }
    }
    iterations = kMaxProjectionSteps;
    return {s, t};
}

} // namespace

std::pair<double, double> SectionDirectionAt(const CPatch& patch, double s, double t)
{
    return SectionDirectionOf(patch.FirstDerivsAndNormal(s, t));
}
