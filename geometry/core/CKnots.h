#pragma once
// Knot vector of a spline curve or of one parameter direction of a surface.
//
// Two uses share the class: piecewise curves and patch nets keep a plain
// list of breakpoints with order 0 (segment i runs from breakpoint i to
// i + 1), B-splines keep the full knot vector with their order (degree + 1).
// The common sequence 0, 1, .., spans (ends repeated order times) is kept
// implicitly (the uniform form) so that most curves store no knots at all.
//
// Terms: knot(j) is the j-th knot of the full vector; boundary i is
// knot(order - 1 + i) (knot(i) for order 0), span i runs from boundary i to
// boundary i + 1 and the parameter range is [boundary 0, boundary spans].
// count = 2 order + spans - 1 (spans + 1 for order 0).

#include "platform/RuntimeClass.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CObjectArchive;

class CKnots : public CObject {
    KS_DECLARE_DYNCREATE(CKnots)

public:
    // Largest order the basis evaluation works with; its scratch arrays and
    // the row length of the derivative table are this long.
    static constexpr int kMaxOrder = 16;
    // Knots, parameters and pivots compare within this distance.
    static constexpr double kTol = 1e-12;
    // Most spans a vector built from multiplicities may have: the segment
    // limit of the spline curves.
    static constexpr int kMaxSpans = 0x8000;

    std::vector<double> values;  // explicit knots in ascending order; empty in uniform form
    bool uniform = true;
    std::uint8_t order = 0;
    std::int32_t spans = 0;
    std::int32_t count = 0;

    CKnots() = default;
    // Distinct values with their multiplicities (one per value), then tidied
    // and switched to the uniform form where it applies. A negative
    // multiplicity, or more knots than kMaxSpans spans need, gives the empty
    // vector instead.
    CKnots(const std::vector<double>& distinct, const std::vector<int>& multiplicities, int order);
    CKnots(const CKnots&) = default;
    CKnots& operator=(const CKnots&) = default;
    ~CKnots() override = default;

    // --- form -------------------------------------------------------------
    bool IsEqual(const CKnots& other) const;
    void DetectUniform();
    // Writes the uniform sequence into values; the flag is left to the caller.
    void Expand();
    void Tidy();
    std::vector<double> GetValues() const;
    // knot(j); j < 0 reads the first and j >= count the last knot. An index
    // outside the stored values of the explicit form throws std::out_of_range.
    // Inline: a surface point asks for a dozen knots and more (the span
    // search, the basis), and the call was most of their cost.
    double GetKnot(int j) const
    {
        if (uniform) {
            const int k = order;
            const int km1 = k > 0 ? k - 1 : 0;
            if (j <= km1) return 0.0;
            if (j >= count - k) return spans;
            return j - km1;
        }
        if (j < 0) j = 0;
        if (j >= count) j = count - 1;
        if (j < 0 || static_cast<std::size_t>(j) >= values.size()) ThrowKnotIndex();
        return values[static_cast<std::size_t>(j)];
    }
    // Value of boundary i (start of span i).
    double GetBoundary(int i) const
    {
        if (uniform) return i;
        return GetKnot(BoundaryKnotIndex(i));
    }

    // --- search and local parameters --------------------------------------
    // Span of t; where that span is empty (repeated end knots), the nearest
    // non-empty span below it, else above it, so that evaluation never runs
    // on a span of zero length.
    int FindSpan(double t) const;
    int NearestBoundary(double t) const;
    bool IsAtKnot(double t) const;
    double BoundaryBelow(double t, int n) const;
    double BoundaryAbove(double t, int i) const;
    int BoundaryAtOrAbove(double t) const;
    double KnotAtOrBelow(double t) const;
    int FirstIndexOfKnot(double t) const;
    int LastIndexOfKnot(double t) const;
    double ClampStepToKnot(double t, double step) const;
    double ClampToRange(double t) const;
    double SpanMid(int i) const;
    double ToLocal(double t, int i) const;
    // Midpoints of 32 equal parts of span i; returns 32.
    int SampleSpan(int i, double out[32]) const;
    int Multiplicity(double t) const;
    int CountNonEmptySpans() const;
    // Distinct boundary values and (optionally) their multiplicities; returns their number.
    int GetBreakpoints(std::vector<double>& breakpoints, std::vector<int>* multiplicities = nullptr) const;
    // Order-0 vector holding only the breakpoints.
    CKnots BreakpointKnots() const;

    // --- editing ----------------------------------------------------------
    void InsertKnot(double t, int k);
    void RemoveKnots(int i, int k);
    void RemoveKnotAt(double t);
    // Appends other after this vector; with joined set the two share their
    // end knot, otherwise a connecting span of length 1 lies between them.
    void Join(const CKnots& other, bool joined);
    void Extract(int a, int b);
    void CutToRange(double t0, double t1);
    // Moves the start of a closed direction to the breakpoint t. Returns
    // false, changing nothing, when t is not a knot: the walk would then
    // produce a vector that no longer fits the control net.
    bool RotateStart(double t);
    void MakePiecewiseBezier(int k);
    void SetRange(double a, double b);
    void Reparametrize(double a, double b);
    void Shift(double d);
    void Scale(double f);
    void Reverse();

    // --- basis functions ----------------------------------------------------
    // The order non-zero basis functions at t of control points i .. i + order - 1.
    // Writes nothing when the order exceeds kMaxOrder.
    void EvalBasis(double t, int i, double* N) const;
    // D[k * kMaxOrder + j]: k-th derivative of basis function j, k = 0 .. min(n, order - 1).
    // Span i must have non-zero length. Writes nothing when the order exceeds kMaxOrder.
    void EvalBasisDerivs(double t, int i, int n, double* D) const;
    void EvalBasisDerivsFlat(double t, int i, int n, double* D) const { EvalBasisDerivs(t, i, n, D); }
    // EvalBasis's recurrence over the knots it reads, K[m] = knot
    // i + 1 + m (m = 0 .. 2 * order - 3), for an order of at most kMaxOrder;
    // Order > 0 fixes the order at compile time (loops of known length),
    // 0 takes `order`. Every caller gets the same numbers, bit for bit.
    template <int Order = 0>
    static void BasisOverKnots(double t, const double* K, int order, double* N)
    {
        const int k = Order ? Order : order;
        N[0] = 1.0;
        double left[kMaxOrder];
        double right[kMaxOrder];
        for (int j = 1; j < k; ++j) {
            left[j] = t - K[k - 1 - j];
            right[j] = K[k - 2 + j] - t;
            double saved = 0.0;
            for (int r = 0; r < j; ++r) {
                const double den = right[r + 1] + left[j - r];
                const double temp = den > 0.0 ? N[r] / den : 0.0;
                N[r] = saved + right[r + 1] * temp;
                saved = left[j - r] * temp;
            }
            N[j] = saved;
        }
    }

    // --- persistence ------------------------------------------------------
    // Bytes the flat record needs; written only when buffer is given and size suffices.
    std::size_t SaveFlat(std::size_t size, void* buffer) const;
    // Reads a flat record; returns the bytes used, or 0 (nothing changed) when
    // the buffer is short or the record is inconsistent.
    std::size_t LoadFlat(std::size_t size, const void* buffer);
    // Object-archive form: uniform, order, spans, count, then the knots in
    // explicit form. Loading refuses inconsistent counts (CObjectArchiveException).
    virtual void Serialize(CObjectArchive& ar);

private:
    [[noreturn]] static void ThrowKnotIndex();
    int NonEmptySpanNear(int i) const;
    int BoundaryKnotIndex(int i) const { return order > 0 ? order - 1 + i : i; }
    int CountFor(int spanCount) const { return order > 0 ? 2 * order + spanCount - 1 : spanCount + 1; }
    int SpansFor(int knotCount) const { return order > 0 ? knotCount - 2 * order + 1 : knotCount - 1; }
};
