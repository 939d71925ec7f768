/*
 * Analyses a square matrix of bricks, each a height interval, along a spine line or around an
 * axis. For a given spine, AssignBricksToSpine labels bricks with sample indices,
 * FollowShortestFlowlines then corrects the labels of bricks that cannot see their sample through
 * material, and ProjectToSpineLine sums volumes by label into a curve. To find a spine,
 * ComputeBoundaryDistance, ThinRidge and TraceSpineLine run in that order and hand the ridge on
 * through the bricks' marks. Both chains keep their state in label, value and mark with different
 * meanings, so one may overwrite the other's. ComputeRotationProfile only reads the matrix.
 */
#include "Lumo_Techno/massdis/BrickMatrixAnalyses.h"

#include "Lumo_Basic/log/Progress.h"
#include "Lumo_Techno/massdis/SBrickMatrix.h"
#include "geometry/core/CPoint2DArray.h"
#include "geometry/core/FirstLoopException.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"

#include <fmt/printf.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Neighbours 0..7 of (m, t): the row before, the same row, the row after.
constexpr int kDm[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int kDt[8] = {-1, -1, -1, 0, 0, 1, 1, 1};

// Both comparisons are false for NaN and for an inverted interval, so such bricks count as empty.
// The second also excludes zero thickness whatever the minimum is.
bool IsMaterial(const SBrick& b)
{
    const double d = b.hi - b.lo;
    return d >= SBrickMatrix::kMinThickness && d > 0.0;
}

// A code without an axis falls back to 0, because the result is used directly as a vertex
// subscript.
int AxisIndex(AxisCode code)
{
    const int i = AxisOfCode(code);
    return i < 0 ? 0 : i;
}

// Index arithmetic and geometry of the bricks of one matrix.
class Grid {
public:
    // Holds a reference to the matrix but copies its size and axes: changes to bricks show
    // through, while the matrix itself must outlive the grid and keep its dimensions.
    explicit Grid(const SBrickMatrix& matrix)
        : m(matrix), n(int(matrix.n)), mainAxis(AxisIndex(matrix.mainAxis)), thirdAxis(AxisIndex(matrix.thirdAxis)),
          heightAxis(AxisIndex(matrix.heightAxis)), h(0.5 * std::min(matrix.mainWidth, matrix.thirdWidth))
    {
    }

    // Bricks are stored row by row in t: with n = 10, brick (3, 2) has index 23. Callers undo this
    // with index % n and index / n.
    std::size_t Index(int mi, int ti) const { return std::size_t(ti) * std::size_t(n) + std::size_t(mi); }
    const SBrick& At(int mi, int ti) const { return m.bricks[Index(mi, ti)]; }
    bool Inside(int mi, int ti) const { return mi >= 0 && mi < n && ti >= 0 && ti < n; }
    // Neighbour k exists: inside the matrix and a material brick.
    bool Neighbour(int mi, int ti, int k, int& nm, int& nt) const
    {
        // Both outputs are written even when the answer is false, and may then lie outside the
        // matrix.
        nm = mi + kDm[k];
        nt = ti + kDt[k];
        return Inside(nm, nt) && IsMaterial(At(nm, nt));
    }
    double StepLength(int k) const
    {
        // Neighbours 1 and 6 differ only in t, 3 and 4 only in m; the other four are diagonal.
        if (kDm[k] == 0)
            return m.thirdWidth;
        if (kDt[k] == 0)
            return m.mainWidth;
        return m.diagonal;
    }
    double MainCoordinate(int mi) const { return (mi + 0.5) * m.mainWidth + m.mainOrigin; }
    double ThirdCoordinate(int ti) const { return (ti + 0.5) * m.thirdWidth + m.thirdOrigin; }
    CVertex Centre(int mi, int ti) const
    {
        const SBrick& b = At(mi, ti);
        double height = 0.5 * (b.lo + b.hi);
        // Heights within rounding noise of zero become exactly zero.
        if (std::fabs(height) < 1e-6)
            height = 0.0;
        CVertex p;
        p[mainAxis] = MainCoordinate(mi);
        p[thirdAxis] = ThirdCoordinate(ti);
        p[heightAxis] = height;
        return p;
    }
    // The brick a point lies over; false when it lies outside the matrix.
    bool BrickOf(const CVertex& p, int& mi, int& ti) const
    {
        const double fm = (p[mainAxis] - m.mainOrigin) / m.mainWidth;
        const double ft = (p[thirdAxis] - m.thirdOrigin) / m.thirdWidth;
        // The range test has to precede the casts, since converting NaN or a double beyond the int
        // range is undefined. Truncation maps a position of -0.4 to brick 0, whereas a position of
        // exactly n is outside.
        if (!std::isfinite(fm) || !std::isfinite(ft) || fm <= -1.0 || ft <= -1.0 || fm >= n || ft >= n)
            return false;
        mi = int(fm); // truncated towards zero
        ti = int(ft);
        return Inside(mi, ti);
    }
    // Drops the height so that angles between directions are measured in plan only.
    CVertex Flat(const CVertex& v) const
    {
        CVertex f = v;
        f[heightAxis] = 0.0;
        return f;
    }

    const SBrickMatrix& m;
    const int n;
    const int mainAxis, thirdAxis, heightAxis;
    // Half the shorter brick edge, the slack by which a distance must differ before the searches
    // treat it as really longer or higher. Bricks of 2 x 3 give 1.
    const double h;
};

// Nearest sample by a coarse search over every d-th sample, then over the
// samples within d of the coarse winner; the lower index wins ties.
int NearestSample(const std::vector<CVertex>& s, const CVertex& p, int d)
{
    const int count = int(s.size());
    int coarse = 0;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < count; i += d) {
        const double q = SquaredDistance(s[std::size_t(i)], p);
        if (q < best) {
            best = q;
            coarse = i;
        }
    }
    // The second pass restarts from an infinite best, so the coarse winner competes again with its
    // neighbours on both sides. A sample further than d from the coarse winner is not considered
    // here.
    int winner = std::max(0, coarse - d);
    best = std::numeric_limits<double>::infinity();
    for (int i = std::max(0, coarse - d); i <= std::min(count - 1, coarse + d); ++i) {
        const double q = SquaredDistance(s[std::size_t(i)], p);
        if (q < best) {
            best = q;
            winner = i;
        }
    }
    return winner;
}

// Reports the row counter from thread 0 every hundredth of the rows.
void ReportRow(int row, int n, int& last, const char* format)
{
    // Other threads leave before touching `last`, which therefore needs no lock. With dynamic
    // scheduling thread 0 gets only some of the rows, so the test below asks for "at or past" the
    // next threshold instead of an exact row. With n = 500 the thresholds are at least 5 rows
    // apart.
    if (omp_get_thread_num() != 0)
        return;
    if (row + 1 >= last + std::max(1, n / 100)) {
        last = row + 1;
        ReportProgressText(PROGRESS_TEXT3, fmt::sprintf(format, last, n));
        ReportProgress(PROGRESS_POS, last);
    }
}

// Every brick on the grid line from (m, t) to (tm, tt), the target
// included, is material.
bool SeesAlongGridLine(const Grid& g, int mi, int ti, int tm, int tt)
{
    const int dm = tm - mi, dt = tt - ti;
    const int am = std::abs(dm), at = std::abs(dt);
    const int sm = dm > 0 ? 1 : -1, st = dt > 0 ? 1 : -1;
    const bool tMajor = at >= am;
    const int major = tMajor ? at : am;
    const int minor = tMajor ? am : at;
    // Integer line stepping: the major axis advances on every step, the minor one when the error
    // turns negative. For dm = 4, dt = 2 the error starts at 2 and the walk visits (1,0), (2,1),
    // (3,1), (4,2) relative to the start, ending exactly on the target.
    int error = major / 2;
    int cm = mi, ct = ti;
    for (int step = 0; step < major; ++step) {
        error -= minor;
        if (error < 0) {
            error += major;
            cm += sm;
            ct += st;
        } else if (tMajor) {
            ct += st;
        } else {
            cm += sm;
        }
        // The starting brick is never tested, so a brick that is its own target sees it with no
        // step taken. A target without material hides itself from each brick that has to step
        // towards it.
        if (!g.Inside(cm, ct) || !IsMaterial(g.At(cm, ct)))
            return false;
    }
    return true;
}

// Breadth-first relaxation of the bricks' values from the queued seeds;
// `update` decides for each existing neighbour and returns true when it
// changed it (then it is queued again). Reports progress by newly reached bricks.
template <class Update>
void RelaxFromQueue(SBrickMatrix& matrix, std::deque<std::size_t>& queue, int step, Update update)
{
    // Callers set value to -1 on unreached bricks and queue the seeds first. A brick may be queued
    // repeatedly, which lets a shorter route found later spread onwards. For the queue to drain,
    // `update` must refuse any change that does not lower the value of a brick already reached.
    const Grid g(matrix);
    int reached = 0, threshold = 0, counter = 0;
    while (!queue.empty()) {
        const std::size_t index = queue.front();
        queue.pop_front();
        const int mi = int(index % matrix.n), ti = int(index / matrix.n);
        for (int k = 0; k < 8; ++k) {
            int nm, nt;
            if (!g.Neighbour(mi, ti, k, nm, nt))
                continue;
            SBrick& nb = matrix.bricks[g.Index(nm, nt)];
            // Read before the update, which overwrites the negative value that tells an unreached
            // brick apart.
            const bool fresh = nb.value < 0.0f;
            if (!update(index, k, nb))
                continue;
            queue.push_back(g.Index(nm, nt));
            // The counter moves only for fresh bricks. With step = 5, progress is reported at the
            // 1st, 7th and 13th newly reached brick.
            if (fresh && ++reached > threshold) {
                threshold = reached + step;
                ++counter;
                ReportProgressText(PROGRESS_TEXT3, fmt::sprintf("Creating Flowlines: %d", counter));
                ReportProgress(PROGRESS_POS, reached);
            }
        }
    }
}

} // namespace

// ---- spine line ------------------------------------------------------------------

void AssignBricksToSpine(SBrickMatrix& matrix, const CVertexArray& samples)
{
    const int n = int(matrix.n);
    ReportProgress(PROGRESS_PHASE_MASSDIS, n);
    ReportProgressText(PROGRESS_DESCRIPTION, "Analyzing Spineline");
    const std::vector<CVertex>& s = samples.Points();
    if (s.empty() || matrix.bricks.empty()) {
        ReportProgress(PROGRESS_FULL, 0);
        return;
    }
    // Searching costs about count / d coarse plus 2d fine distances per brick, which is smallest
    // at d = sqrt(count / 2). For 200 samples d is 10: 20 coarse and at most 21 fine distances
    // instead of 200.
    const int d = std::max(1, int(std::floor(std::sqrt(double(s.size()) / 2.0))));
    const Grid g(matrix);
    FirstLoopException failure;
    int reported = 0; // thread 0 only
#pragma omp parallel for schedule(dynamic, 1)
    for (int t = 0; t < n; ++t)
        failure.Guard([&] {
            for (int mi = 0; mi < n; ++mi) {
                SBrick& b = matrix.bricks[g.Index(mi, t)];
                // Each iteration writes only bricks of its own row, so the threads need no lock.
                // Empty bricks keep whatever label they had.
                if (IsMaterial(b))
                    b.label = NearestSample(s, g.Centre(mi, t), d);
            }
            ReportRow(t, n, reported, "Processing Spineline: %d / %d");
        });
    // An exception may not leave the body of an OpenMP loop, so the loop body runs under Guard and
    // a failure surfaces here, after the threads have joined.
    failure.Rethrow();
    ReportProgress(PROGRESS_FULL, 0);
}

// Expects the labels AssignBricksToSpine made from the same samples, since a label is used as an
// index into them. When every labelled brick sees its sample, it returns after step 1 with labels
// and values untouched.
void FollowShortestFlowlines(SBrickMatrix& matrix, const CVertexArray& samples)
{
    const int n = int(matrix.n);
    const std::vector<CVertex>& s = samples.Points();
    if (s.empty() || matrix.bricks.empty())
        return;
    const Grid g(matrix);
    const int count = int(s.size());

    // The brick of every sample; one outside the matrix is replaced by the
    // nearest brick on the border, so that no walk leaves the matrix.
    const std::size_t sampleCount = s.size();
    std::vector<int> sampleM(sampleCount), sampleT(sampleCount);
    std::vector<bool> sampleInside(sampleCount);
    for (int k = 0; k < count; ++k) {
        int mi = 0, ti = 0;
        const CVertex& p = s[std::size_t(k)];
        sampleInside[std::size_t(k)] = g.BrickOf(p, mi, ti);
        if (!sampleInside[std::size_t(k)]) {
            // Each coordinate is clamped on its own: with n = 10 a sample at position (12.3, 4.6)
            // is moved to brick (9, 4). The finite test comes first because clamping does not
            // remove NaN.
            const double fm = (p[g.mainAxis] - matrix.mainOrigin) / matrix.mainWidth;
            const double ft = (p[g.thirdAxis] - matrix.thirdOrigin) / matrix.thirdWidth;
            mi = std::isfinite(fm) ? int(std::clamp(fm, 0.0, double(n - 1))) : 0;
            ti = std::isfinite(ft) ? int(std::clamp(ft, 0.0, double(n - 1))) : 0;
        }
        sampleM[std::size_t(k)] = mi;
        sampleT[std::size_t(k)] = ti;
    }

    // 1. Visibility.
    std::atomic<bool> allVisible{true};
    FirstLoopException failure;
#pragma omp parallel for schedule(dynamic, 1)
    for (int t = 0; t < n; ++t)
        failure.Guard([&] {
            for (int mi = 0; mi < n; ++mi) {
                SBrick& b = matrix.bricks[g.Index(mi, t)];
                if (b.label < 0 || b.label >= count)
                    continue;
                // Here mark means "sees its sample". Bricks skipped above keep an older mark,
                // which is why step 4 checks the label range again.
                b.mark = SeesAlongGridLine(g, mi, t, sampleM[std::size_t(b.label)], sampleT[std::size_t(b.label)]);
                // Relaxed order is enough: the flag only ever goes from true to false and is read
                // after the loop's closing barrier.
                if (!b.mark)
                    allVisible.store(false, std::memory_order_relaxed);
            }
        });
    failure.Rethrow();
    if (allVisible.load())
        return;

    ReportProgress(PROGRESS_PHASE_MASSDIS, 3);
    ReportProgressText(PROGRESS_DESCRIPTION, "Creating Flowlines");
    ReportProgressText(PROGRESS_TEXT3, fmt::sprintf("Init Flowlines: %d / %d", 1, 3));
    ReportProgress(PROGRESS_POS, 1);

    // 2. Seeds: the bricks that hold a sample inside their material. Few,
    // so they are set on this thread (several samples may name one brick).
    for (SBrick& b : matrix.bricks)
        b.value = -1.0f;
    for (int k = 0; k < count; ++k) {
        // A sample that was moved to the border is not really there, so it may serve as a sight
        // target but not as a seed.
        if (!sampleInside[std::size_t(k)])
            continue;
        SBrick& b = matrix.bricks[g.Index(sampleM[std::size_t(k)], sampleT[std::size_t(k)])];
        const double z = s[std::size_t(k)][g.heightAxis];
        // A sample above or below the material does not seed the brick it lies over.
        if (IsMaterial(b) && z >= b.lo && z <= b.hi)
            b.value = 0.0f;
    }
    ReportProgressText(PROGRESS_TEXT3, fmt::sprintf("Init Flowlines: %d / %d", 2, 3));
    ReportProgress(PROGRESS_POS, 2);

    // 3. Flowline distance from the seeds through material.
    int unreached = 0;
    std::deque<std::size_t> queue;
    for (std::size_t i = 0; i < matrix.bricks.size(); ++i) {
        const SBrick& b = matrix.bricks[i];
        if (IsMaterial(b) && b.value < 0.0f)
            ++unreached;
        // The exact comparison holds because seeds were assigned 0 and every other brick -1.
        if (b.value == 0.0f)
            queue.push_back(i);
    }
    ReportProgress(PROGRESS_RANGE, unreached);
    RelaxFromQueue(matrix, queue, unreached / 100, [&](std::size_t from, int k, SBrick& nb) {
        const double c = matrix.bricks[from].value + g.StepLength(k);
        // The slack g.h avoids requeuing for small gains, so a value may stay slightly above the
        // shortest route. With 2 x 2 bricks and c = 6, a neighbour at 6.5 stays and one at 7.5
        // becomes 6.
        if (nb.value < 0.0f || nb.value > c + g.h) {
            nb.value = float(c);
            return true;
        }
        return false;
    });
    ReportProgress(PROGRESS_FULL, 0);
    ReportProgressText(PROGRESS_TEXT3, fmt::sprintf("Creating Flowlines: %d / %d", 3, 3));
    ReportProgress(PROGRESS_POS, 3);

    // 4. Bricks hidden from their sample take the label of the neighbour
    // their flowline descends to. They are taken in ascending distance, so
    // every neighbour below a brick has its final label when the brick reads
    // it: the result does not depend on threads or scheduling.
    double largest = 0.0;
    for (const SBrick& b : matrix.bricks)
        largest = std::max(largest, double(b.value));
    const double w = std::min(matrix.mainWidth, matrix.thirdWidth);
    // The longest flowline in whole brick widths: 57 with w = 2 gives 28. If no sample seeded a
    // brick, every value is still -1, `largest` stays 0 and the relabelling is skipped.
    const int levels = w > 0.0 ? int(largest / w) : 0;
    ReportProgress(PROGRESS_RANGE, levels);
    ReportProgressText(PROGRESS_DESCRIPTION, "Analyzing Flowlines");
    if (levels >= 1) {
        std::vector<std::size_t> hidden;
        for (std::size_t i = 0; i < matrix.bricks.size(); ++i) {
            const SBrick& b = matrix.bricks[i];
            // The last condition leaves out seeds, at 0, and bricks no flowline reached, at -1;
            // both keep the label they have.
            if (!b.mark && IsMaterial(b) && b.label >= 0 && b.label < count && b.value > 0.5 * w)
                hidden.push_back(i);
        }
        // The index breaks ties because std::sort does not preserve the order of equal values. The
        // loop below changes labels but no values, so this order stays valid throughout.
        std::sort(hidden.begin(), hidden.end(), [&](std::size_t a, std::size_t b) {
            const float va = matrix.bricks[a].value, vb = matrix.bricks[b].value;
            return va < vb || (va == vb && a < b);
        });
        const int step = std::max(1, levels / 100);
        int lastLevel = 0;
        for (std::size_t index : hidden) {
            SBrick& b = matrix.bricks[index];
            const int mi = int(index % matrix.n), ti = int(index / matrix.n);
            const CVertex P = g.Centre(mi, ti);
            // The direction in plan from the brick to the sample it was first given. Among the
            // neighbours nearer to a seed, the one deviating least from it passes on its label,
            // the lowest k winning ties. Without such a neighbour the brick keeps its own label.
            const CVektor a = g.Flat(s[std::size_t(b.label)] - P);
            int label = b.label;
            double bestAngle = std::numeric_limits<double>::infinity();
            for (int k = 0; k < 8; ++k) {
                int nm, nt;
                if (!g.Neighbour(mi, ti, k, nm, nt))
                    continue;
                const SBrick& nb = g.At(nm, nt);
                // Only strictly lower neighbours qualify, since one with an equal value may not
                // have been relabelled yet.
                if (nb.value < 0.0f || nb.value >= b.value || nb.label < 0)
                    continue;
                const double angle = CVertex::AngleTo(a, g.Flat(g.Centre(nm, nt) - P));
                if (angle < bestAngle) {
                    bestAngle = angle;
                    label = nb.label;
                }
            }
            b.label = label;
            // Rounding can exceed the truncated total, hence the cap: 57 / 2 + 0.5 gives 29,
            // reported as 28.
            const int level = std::min(levels, int(b.value / w + 0.5));
            if (level >= lastLevel + step) {
                lastLevel = level;
                ReportProgressText(PROGRESS_TEXT3, fmt::sprintf("Processing Flowlines: %d / %d", level, levels));
                ReportProgress(PROGRESS_POS, level);
            }
        }
    }
    ReportProgress(PROGRESS_FULL, 0);
}

// Returns a new array owned by the caller, empty when there are no samples. Each point holds arc
// length along the spine in x and volume per unit of length in y. It relies on the labels being
// indices into these same samples.
CVertexArray* ProjectToSpineLine(const SBrickMatrix& matrix, const CVertexArray& samples)
{
    const std::vector<CVertex>& s = samples.Points();
    const int count = int(s.size());
    auto* out = new CVertexArray;
    if (count == 0)
        return out;
    std::vector<double> u(std::size_t(count), 0.0);
    for (int i = 1; i < count; ++i)
        u[std::size_t(i)] = u[std::size_t(i) - 1] + Distance(s[std::size_t(i)], s[std::size_t(i) - 1]);
    std::vector<double> y(std::size_t(count), 0.0);

    const int n = int(matrix.n);
    ReportProgressText(PROGRESS_DESCRIPTION, "Projection to Spine Line");
    ReportProgress(PROGRESS_RANGE, n);
    // Half the width over which a sample's volume is spread: one percent of the spine length, at
    // most 10. A length of 500 gives 5, a length of 3000 gives 10.
    const double b = std::min(0.01 * u.back(), 10.0);

    // The spread of a brick depends on its sample alone: the volumes are
    // summed per sample first, then each sum is spread once.
    std::vector<double> volume(std::size_t(count), 0.0);
    const double cell = matrix.mainWidth * matrix.thirdWidth;
    int reported = 0;
    for (int t = 0; t < n; ++t) {
        for (int mi = 0; mi < n; ++mi) {
            const SBrick& br = matrix.bricks[std::size_t(t) * matrix.n + std::size_t(mi)];
            if (IsMaterial(br) && br.label >= 0 && br.label < count)
                volume[std::size_t(br.label)] += (br.hi - br.lo) * cell;
        }
        if (t + 1 >= reported + std::max(1, n / 100) || t + 1 == n) {
            reported = t + 1;
            ReportProgressText(PROGRESS_TEXT3, fmt::sprintf("Processing element: %d / %d", reported, n));
            ReportProgress(PROGRESS_POS, reported);
        }
    }
    for (int k = 0; k < count; ++k) {
        const double V = volume[std::size_t(k)];
        if (V == 0.0)
            continue;
        const double D = u[std::size_t(k)];
        // a and e are the nearest samples at least b away on either side, where the spread falls
        // to zero. Without one, the spread ends at the end of the spine, and a = -1 or e = count
        // lets the loops below include the end sample.
        int a = -1;
        double c = u.front();
        for (int i = std::max(k - 1, 0); i >= 0; --i)
            if (u[std::size_t(i)] <= D - b) {
                a = i;
                c = u[std::size_t(i)];
                break;
            }
        int e = count;
        double o = u.back();
        for (int i = std::min(k + 1, count - 1); i < count; ++i)
            if (u[std::size_t(i)] >= D + b) {
                e = i;
                o = u[std::size_t(i)];
                break;
            }
        // A spine line without length gives the whole volume to its sample.
        if (!(o > c)) {
            y[std::size_t(k)] += V;
            continue;
        }
        // Height of a triangle over c..o with area V. For V = 100, c = 40, D = 50 and o = 60, p is
        // 10 and a sample at 45 receives 5. At an end of the spine one flank has no length, and
        // the same formula still gives area V.
        const double p = 2.0 * V / (o - c);
        // Samples that repeat the apex position (duplicates) lie at the apex.
        for (int i = a + 1; i <= k - 1; ++i)
            y[std::size_t(i)] += D > c ? (u[std::size_t(i)] - c) * p / (D - c) : p;
        y[std::size_t(k)] += p;
        for (int i = k + 1; i <= e - 1; ++i)
            y[std::size_t(i)] += o > D ? (o - u[std::size_t(i)]) * p / (o - D) : p;
    }
    out->Reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        out->Add(CVertex(u[std::size_t(i)], y[std::size_t(i)], 0.0));
    ReportProgress(PROGRESS_FULL, 0);
    return out;
}

// ---- automatic spine line ---------------------------------------------------------

void ComputeBoundaryDistance(SBrickMatrix& matrix)
{
    // Grows distances inward from the border bricks. In this chain a label is the index of the
    // border brick the distance is measured from, so any sample labels are overwritten.
    const Grid g(matrix);
    const int n = g.n;
    int material = 0;
    for (SBrick& b : matrix.bricks) {
        if (b.hi - b.lo > SBrickMatrix::kMinThickness)
            ++material;
        b.value = -1.0f;
    }
    std::deque<std::size_t> queue;
    for (int t = 0; t < n; ++t)
        for (int mi = 0; mi < n; ++mi) {
            SBrick& b = matrix.bricks[g.Index(mi, t)];
            if (!IsMaterial(b))
                continue;
            bool border = false;
            for (int k = 0; k < 8 && !border; ++k) {
                int nm, nt;
                // A neighbour beyond the matrix counts as missing, so material on the matrix edge
                // is border too, as is a brick with only a diagonal gap.
                border = !g.Neighbour(mi, t, k, nm, nt);
            }
            if (border) {
                b.value = 0.0f;
                b.label = int(g.Index(mi, t));
                queue.push_back(g.Index(mi, t));
            }
        }
    ReportProgress(PROGRESS_RANGE, material);
    const auto planar = [&g](std::size_t index) {
        const int mi = int(index % g.m.n), ti = int(index / g.m.n);
        return std::pair<double, double>(g.MainCoordinate(mi), g.ThirdCoordinate(ti));
    };
    RelaxFromQueue(matrix, queue, material / 100, [&](std::size_t from, int k, SBrick& nb) {
        const SBrick& fb = matrix.bricks[from];
        const double c = fb.value + g.StepLength(k);
        double value;
        // A first visit, or a clearly shorter route, takes the sum of grid steps; later visits may
        // refine it. With unit bricks and a diagonal of 1.414, a brick two across and one up from
        // its seed first gets 2.414, then 2.236 when another neighbour with that seed visits it.
        if (nb.value < 0.0f || nb.value > c + g.h) {
            value = c;
        } else {
            // Distance to the seed itself, which keeps the distance field
            // Euclidean rather than a sum of grid steps.
            const auto [sx, sy] = planar(std::size_t(fb.label));
            const int mi = int(from % matrix.n) + kDm[k], ti = int(from / matrix.n) + kDt[k];
            const double e = std::hypot(g.MainCoordinate(mi) - sx, g.ThirdCoordinate(ti) - sy);
            // The margin keeps float rounding from passing as an improvement and queuing bricks
            // again and again. A NaN distance is refused as well.
            if (!(nb.value > e + 0.001))
                return false;
            value = e;
        }
        nb.value = float(value);
        nb.label = fb.label;
        nb.mark = true;
        return true;
    });

    // Only bricks without a clearly higher neighbour remain marked. Across a rib five unit bricks
    // wide the distances are 0, 1, 2, 1, 0 and just the middle one stays. Nearly level ridges
    // survive as bands, which ThinRidge narrows.
    for (SBrick& b : matrix.bricks)
        b.mark = IsMaterial(b);
    for (int t = 0; t < n; ++t)
        for (int mi = 0; mi < n; ++mi) {
            SBrick& b = matrix.bricks[g.Index(mi, t)];
            if (!b.mark)
                continue;
            for (int k = 0; k < 8; ++k) {
                int nm, nt;
                if (g.Neighbour(mi, t, k, nm, nt) && g.At(nm, nt).value > b.value + g.h) {
                    b.mark = false;
                    break;
                }
            }
        }
    ReportProgress(PROGRESS_FULL, 0);
}

void ThinRidge(SBrickMatrix& matrix)
{
    // Marks are cleared in place, so the next brick already sees the removal. Judged on a copy,
    // both rows of a band two bricks wide would lose their interior at once.
    const Grid g(matrix);
    const int n = g.n;
    const auto marked = [&](int mi, int t, int k) {
        int nm, nt;
        return g.Neighbour(mi, t, k, nm, nt) && g.At(nm, nt).mark;
    };
    // Neighbour numbers of the four full sides: row before, row after, column before, column
    // after. Phase 0 peels bricks that have a completely marked side.
    const int sides[4][3] = {{0, 1, 2}, {5, 6, 7}, {0, 3, 5}, {2, 4, 7}};
    // Pairs of edge neighbours around one corner. Phase 1 removes the brick in the bend of a
    // staircase, whose two neighbours still touch each other diagonally.
    const int corners[4][2] = {{1, 4}, {1, 3}, {3, 6}, {4, 6}};
    for (int phase = 0; phase < 2; ++phase) {
        // Repeats until a pass clears nothing; this ends because marks are never set here.
        for (bool changed = true; changed;) {
            changed = false;
            for (int t = 0; t < n; ++t)
                for (int mi = 0; mi < n; ++mi) {
                    SBrick& b = matrix.bricks[g.Index(mi, t)];
                    if (!b.mark)
                        continue;
                    bool clear = false;
                    if (phase == 0) {
                        for (const auto& s : sides)
                            clear = clear || (marked(mi, t, s[0]) && marked(mi, t, s[1]) && marked(mi, t, s[2]));
                    } else {
                        for (const auto& c : corners)
                            clear = clear || (marked(mi, t, c[0]) && marked(mi, t, c[1]));
                    }
                    if (clear) {
                        b.mark = false;
                        changed = true;
                    }
                }
        }
    }
}

// Uses up the marks: none is left afterwards, so a second call finds no line. Returns a new array
// owned by the caller, or null when nothing was marked.
CVertexArray* TraceSpineLine(SBrickMatrix& matrix)
{
    const Grid g(matrix);
    const int n = g.n;
    // Walks from (mi, t) along marked neighbours, nearest centre first,
    // clearing the marks; each visited centre goes to the sink.
    const auto walk = [&](int mi, int t, auto sink) {
        CVertex current = g.Centre(mi, t);
        for (;;) {
            int bestM = -1, bestT = -1;
            double best = std::numeric_limits<double>::infinity();
            for (int k = 0; k < 8; ++k) {
                int nm, nt;
                if (!g.Neighbour(mi, t, k, nm, nt) || !g.At(nm, nt).mark)
                    continue;
                const double d = SquaredDistance(g.Centre(nm, nt), current);
                if (d < best) {
                    best = d;
                    bestM = nm;
                    bestT = nt;
                }
            }
            if (bestM < 0)
                return;
            mi = bestM;
            t = bestT;
            // Clearing the mark on arrival keeps the walk from turning back or circling.
            matrix.bricks[g.Index(mi, t)].mark = false;
            current = g.Centre(mi, t);
            sink(current);
        }
    };
    CVertexMatrix lines;
    for (int t = 0; t < n; ++t)
        for (int mi = 0; mi < n; ++mi) {
            SBrick& b = matrix.bricks[g.Index(mi, t)];
            if (!b.mark)
                continue;
            b.mark = false;
            // The start goes into the forward half only, so it appears once. Starting at C in a
            // chain A to E, forward may collect C, D, E and backward B, A; reversing the latter
            // gives A to E in order.
            std::vector<CVertex> forward{g.Centre(mi, t)};
            walk(mi, t, [&forward](const CVertex& p) { forward.push_back(p); });
            std::vector<CVertex> backward;
            walk(mi, t, [&backward](const CVertex& p) { backward.push_back(p); });
            std::vector<CVertex> line(backward.rbegin(), backward.rend());
            line.insert(line.end(), forward.begin(), forward.end());
            lines.Add(CVertexArray(std::move(line)));
        }
    if (lines.IsEmpty())
        return nullptr;
    lines.JoinPolylines(1000.0);
    const CVertexArray* longest = nullptr;
    // Starts below zero so that a line of a single point, with no extent, can still be chosen.
    // Size is the diagonal of the bounding box, not the length along the line.
    double largest = -1.0;
    for (const CVertexArray& line : lines) {
        const BoundingBox box = line.GetBoundingBox();
        const double d = Distance(box.Min(), box.Max());
        if (d > largest) {
            largest = d;
            longest = &line;
        }
    }
    // The pointer refers into `lines`, which ends with this function, so the caller gets a copy.
    return new CVertexArray(*longest);
}

// ---- rotation profile ----------------------------------------------------------------

CPoint2DArray ComputeRotationProfile(const SBrickMatrix& matrix)
{
    CPoint2DArray out;
    const Grid g(matrix);
    const int n = g.n;
    // At least two bins are needed, since the bin width divides by n - 1.
    if (n < 2 || matrix.bricks.empty())
        return out;
    // The radius of every corner of the box in the XY plane, so that every
    // brick centre of a part off the axis still finds its bin.
    const BoundingBox& box = matrix.bounds;
    double R = 0.0;
    for (double x : {box.xmin, box.xmax})
        for (double y : {box.ymin, box.ymax})
            R = std::max(R, std::hypot(x, y));
    // Bins are centred on multiples of E, the last one on R. With R = 50 and n = 101, E is 0.5 and
    // a brick at radius 12.3 falls into bin 25, plotted at 12.5.
    const double E = R / (n - 1);
    if (!(E > 0.0) || !std::isfinite(E))
        return out;
    std::vector<double> sum(std::size_t(n), 0.0);
    std::vector<long long> counted(std::size_t(n), 0);
    for (int t = 0; t < n; ++t)
        for (int mi = 0; mi < n; ++mi) {
            const CVertex c = g.Centre(mi, t);
            const double r = std::hypot(c.x, c.y);
            const long long bin = std::llround(r / E);
            if (bin < 0 || bin >= n)
                continue;
            sum[std::size_t(bin)] += SBrickMatrix::Thickness(g.At(mi, t));
            // Counts every brick in the bin, with or without material, so the result is a mean
            // over all bricks at that radius.
            ++counted[std::size_t(bin)];
        }
    std::vector<CPoint2D> pts;
    // A bin without thickness gives no point, which also keeps an empty bin from dividing by zero;
    // the points on either side of it follow each other directly.
    for (int k = 0; k < n; ++k)
        if (sum[std::size_t(k)] > 0.0)
            pts.emplace_back(k * E, sum[std::size_t(k)] / double(counted[std::size_t(k)]));
    if (pts.empty())
        return out;
    // Closes the outline with a drop to zero at the outer radius, then extends the innermost
    // thickness to the axis. Points (2,5), (3,4) become (0,5), (2,5), (3,4), (3,0).
    pts.emplace_back(pts.back().x, 0.0);
    if (pts.front().x != 0.0)
        pts.insert(pts.begin(), CPoint2D(0.0, pts.front().y));
    return CPoint2DArray(std::move(pts));
}
