#pragma once
// Weighted control point of rational evaluation: (x w, y w, z w, w). Sums of
// such points blend the weights with the coordinates, so rational curves and
// surfaces are evaluated, split and raised exactly like polynomial ones and
// projected back by dividing by w at the end.

#include "geometry/core/CVertex.h"

struct CHomogeneousPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 0.0;

    constexpr CHomogeneousPoint() = default;
    constexpr CHomogeneousPoint(double ax, double ay, double az, double aw) : x(ax), y(ay), z(az), w(aw) {}
    // The point p with weight w, stored as (p w, w).
    static CHomogeneousPoint Weighted(const CVertex& p, double weight)
    {
        return CHomogeneousPoint(p.x * weight, p.y * weight, p.z * weight, weight);
    }

    CHomogeneousPoint& operator+=(const CHomogeneousPoint& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }

    // The Euclidean point; the weighted coordinates unchanged when the
    // weight is too small to divide by.
    CVertex Project() const
    {
        if (w > 1e-20 || w < -1e-20)
            return CVertex(x / w, y / w, z / w);
        return CVertex(x, y, z);
    }
    CVertex Coordinates() const { return CVertex(x, y, z); }
};

inline CHomogeneousPoint operator*(double s, const CHomogeneousPoint& p)
{
    return CHomogeneousPoint(s * p.x, s * p.y, s * p.z, s * p.w);
}
inline CHomogeneousPoint operator+(const CHomogeneousPoint& a, const CHomogeneousPoint& b)
{
    return CHomogeneousPoint(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
// a (1 - alpha) + b alpha, the affine step of knot insertion.
inline CHomogeneousPoint Blend(const CHomogeneousPoint& a, const CHomogeneousPoint& b, double alpha)
{
    const double beta = 1.0 - alpha;
    return CHomogeneousPoint(beta * a.x + alpha * b.x, beta * a.y + alpha * b.y, beta * a.z + alpha * b.z,
                             beta * a.w + alpha * b.w);
}
