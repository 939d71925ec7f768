// Chaining the section lines of a fine cut through a forged part: the
// pieces of a few closed contours, shuffled and half of them reversed, as
// the plane-section code hands them over. The time must grow like n log n
// from ten thousand to a hundred thousand pieces, never like n^2.
#include "geometry/core/CGeo.h"
#include "geometry/core/JoinCurves.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

// A polyline curve that the join concatenates, as the Bezier chains do.
class Piece : public CGeo {
public:
    explicit Piece(std::vector<CVertex> pts) : m_pts(std::move(pts)) {}
    CVertex GetStartPoint() const override { return m_pts.front(); }
    CVertex GetEndPoint() const override { return m_pts.back(); }
    void Reverse() override { std::reverse(m_pts.begin(), m_pts.end()); }
    std::vector<CVertex> m_pts;
};

CGeo* Join(const CGeo* a, const CGeo* b, int, double)
{
    const auto& pa = static_cast<const Piece*>(a)->m_pts;
    const auto& pb = static_cast<const Piece*>(b)->m_pts;
    std::vector<CVertex> pts;
    pts.reserve(pa.size() + pb.size());
    pts = pa;
    pts.insert(pts.end(), pb.begin() + (Distance(pa.back(), pb.front()) < 1e-6 ? 1 : 0), pb.end());
    return new Piece(std::move(pts));
}

// Four nested wavy rings sharing the pieces; consecutive pieces meet within
// 1e-4, the rings lie millimetres apart.
std::vector<CGeo*> SectionPieces(std::size_t count, std::mt19937& rng)
{
    std::uniform_real_distribution<double> jitter(-1e-4, 1e-4);
    std::vector<CGeo*> pieces;
    pieces.reserve(count);
    const std::size_t rings = 4, perRing = count / rings;
    for (std::size_t r = 0; r < rings; ++r) {
        auto at = [&](std::size_t k) {
            const double a = 2 * std::numbers::pi * double(k % perRing) / double(perRing);
            const double radius = 40.0 + 8.0 * double(r) + 1.5 * std::sin(12 * a);
            return CVertex(radius * std::cos(a), radius * std::sin(a), 0.0);
        };
        for (std::size_t k = 0; k < perRing; ++k) {
            CVertex s = at(k);
            s += CVertex(jitter(rng), jitter(rng), 0.0);
            pieces.push_back(new Piece({s, at(k + 1)}));
        }
    }
    std::shuffle(pieces.begin(), pieces.end(), rng);
    for (CGeo* p : pieces)
        if (rng() & 1)
            p->Reverse();
    return pieces;
}

void BM_ChainShuffledSegments(benchmark::State& state)
{
    const CurveJoinFunction saved = GetCurveJoinFunction();
    SetCurveJoinFunction(&Join);
    std::mt19937 rng(11);
    std::size_t curves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<CGeo*> pieces = SectionPieces(static_cast<std::size_t>(state.range(0)), rng);
        state.ResumeTiming();
        ChainCurves(pieces, 0, 0.001);
        state.PauseTiming();
        curves = pieces.size();
        for (CGeo* p : pieces)
            delete p;
        state.ResumeTiming();
    }
    SetCurveJoinFunction(saved);
    state.counters["curves"] = double(curves);
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_ChainShuffledSegments)
    ->RangeMultiplier(2)
    ->Range(12500, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
