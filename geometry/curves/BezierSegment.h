#pragma once
// Evaluation and in-place editing of one Bezier segment given by its control
// points. Written over any point type with public x, y, z doubles so that the
// chain code and the surface patches share one implementation.
//
// Degrees outside 1..kMaxBezierOrder never touch memory beyond the fixed
// scratch arrays: such a segment evaluates to its first point with zero
// derivatives (a chain holding one is refused by IsValid anyway).

#include "geometry/core/Bernstein.h"

namespace bezier_detail {

template <class P>
inline P MakePoint(double x, double y, double z)
{
    P r;
    r.x = x;
    r.y = y;
    r.z = z;
    return r;
}

inline bool OrderInRange(int m) { return m >= 1 && m <= kMaxBezierOrder; }

} // namespace bezier_detail

// C(u) = sum B(j, m)(u) cp[j], j = 0..m; coordinates summed in increasing j.
template <class P>
P BezierPoint(const P* cp, int m, double u)
{
    if (!bezier_detail::OrderInRange(m))
        return cp[0];
    double b[kMaxBezierOrder + 1];
    BernsteinValues(u, m, b);
    double x = 0.0, y = 0.0, z = 0.0;
    for (int j = 0; j <= m; ++j) {
        x += b[j] * cp[j].x;
        y += b[j] * cp[j].y;
        z += b[j] * cp[j].z;
    }
    return bezier_detail::MakePoint<P>(x, y, z);
}

// dC/du = m sum B(j, m - 1)(u) (cp[j + 1] - cp[j]), the local derivative.
template <class P>
P BezierDerivative(const P* cp, int m, double u)
{
    if (!bezier_detail::OrderInRange(m))
        return bezier_detail::MakePoint<P>(0.0, 0.0, 0.0);
    double b[kMaxBezierOrder + 1];
    BernsteinValues(u, m - 1, b);
    double x = 0.0, y = 0.0, z = 0.0;
    for (int j = 0; j < m; ++j) {
        x += b[j] * (cp[j + 1].x - cp[j].x);
        y += b[j] * (cp[j + 1].y - cp[j].y);
        z += b[j] * (cp[j + 1].z - cp[j].z);
    }
    return bezier_detail::MakePoint<P>(m * x, m * y, m * z);
}

// d2C/du2 = m (m - 1) sum B(j, m - 2)(u) (cp[j] - 2 cp[j + 1] + cp[j + 2]);
// zero for a straight segment.
template <class P>
P BezierSecondDerivative(const P* cp, int m, double u)
{
    if (m <= 1 || !bezier_detail::OrderInRange(m))
        return bezier_detail::MakePoint<P>(0.0, 0.0, 0.0);
    double b[kMaxBezierOrder + 1];
    BernsteinValues(u, m - 2, b);
    double x = 0.0, y = 0.0, z = 0.0;
    for (int j = 0; j + 2 <= m; ++j) {
        x += b[j] * (cp[j].x - 2.0 * cp[j + 1].x + cp[j + 2].x);
        y += b[j] * (cp[j].y - 2.0 * cp[j + 1].y + cp[j + 2].y);
        z += b[j] * (cp[j].z - 2.0 * cp[j + 1].z + cp[j + 2].z);
    }
    const double f = double(m) * double(m - 1);
    return bezier_detail::MakePoint<P>(f * x, f * y, f * z);
}

// De Casteljau split of a segment of order k at local parameter u, in place
// over 2k + 1 slots: on entry q[0..k-1] hold the first k control points and
// q[2k] the last one; on exit q[0..k] is the left half and q[k..2k] the right
// half (they share q[k]).
template <class P>
void SplitBezierInPlace(P* q, int k, double u)
{
    for (int i = k - 1; i >= 1; --i)
        q[2 * i] = q[i];
    const double v = 1.0 - u;
    for (int j = 0; j < k; ++j) {
        for (int m = j + 1; m <= 2 * k - j - 1; m += 2) {
            q[m].x = v * q[m - 1].x + u * q[m + 1].x;
            q[m].y = v * q[m - 1].y + u * q[m + 1].y;
            q[m].z = v * q[m - 1].z + u * q[m + 1].z;
        }
    }
}

// Raises a segment of order k by one without changing its shape. The k + 1
// points sit at q[1..k+1]; the k + 2 new points are written to q[0..k+1]
// (q[0] is a free slot in front, usually a copy of the first point).
template <class P>
void ElevateBezierInPlace(P* q, int k)
{
    const P* src = q + 1;
    q[0] = src[0];
    for (int j = 1; j <= k; ++j) {
        const double a = double(j) / double(k + 1);
        const double c = 1.0 - a;
        // q[j] is src[j - 1]: read both inputs before writing.
        const double x = a * src[j - 1].x + c * src[j].x;
        const double y = a * src[j - 1].y + c * src[j].y;
        const double z = a * src[j - 1].z + c * src[j].z;
        q[j].x = x;
        q[j].y = y;
        q[j].z = z;
    }
    // q[k + 1] already holds the old last point.
}
