#pragma once
// A quarter outline in the upper right quadrant built from arcs and lines,
// from the +Y axis clockwise to the +X axis, and its area by the shoelace
// rule over finely sampled arcs: an area computed from the geometry alone,
// independent of the closed formulas.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

struct Pt {
    double x, y;
};

class QuarterOutline {
public:
    // Arc of the circle (centre, radius) from angle a0 to a1 (radians).
    QuarterOutline& Arc(Pt c, double r, double a0, double a1, int samples = 40000)
    {
        for (int i = 0; i <= samples; ++i) {
            const double a = a0 + (a1 - a0) * i / samples;
            m_points.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
        }
        return *this;
    }
    // A corner point; straight lines join consecutive points.
    QuarterOutline& Point(Pt p)
    {
        m_points.push_back(p);
        return *this;
    }

    // Area of the whole shape: four quarters, closed through the origin.
    double FullArea() const
    {
        double twice = 0.0;
        Pt prev{0.0, 0.0};
        for (const Pt& p : m_points) {
            twice += prev.x * p.y - p.x * prev.y;
            prev = p;
        }
        return 4.0 * std::fabs(twice) / 2.0;
    }
    double MaxX() const { return Max([](Pt p) { return p.x; }); }
    double MaxY() const { return Max([](Pt p) { return p.y; }); }
    // Largest extent along the diagonal (1, 1) / sqrt 2.
    double MaxDiagonal() const { return Max([](Pt p) { return (p.x + p.y) / std::numbers::sqrt2; }); }

private:
    template <class F>
    double Max(F f) const
    {
        double m = -1e300;
        for (const Pt& p : m_points)
            m = std::max(m, f(p));
        return m;
    }
    std::vector<Pt> m_points;
};

inline double AngleOf(Pt from, Pt to)
{
    return std::atan2(to.y - from.y, to.x - from.x);
}

// Root of f on [lo, hi] where f changes sign, by plain bisection.
template <class F>
double RootBetween(F f, double lo, double hi)
{
    const bool rising = f(hi) > f(lo);
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2.0;
        ((f(mid) < 0.0) == rising ? lo : hi) = mid;
    }
    return (lo + hi) / 2.0;
}
