#pragma once
// Area enclosed by one plane's section polylines, for comparing the sections
// of a part before and after a format copy with reference areas.
#include "geometry/core/CVertex.h"
#include "geometry/core/CVertexMatrix.h"

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace importtest {

// Coordinates a, b of the points span the plane; a loop inside an odd number
// of larger loops is a hole.
inline double SectionArea(const CVertexMatrix& lines, int a, int b)
{
    struct Loop {
        double area = 0.0;
        std::vector<std::pair<double, double>> points;
    };
    std::vector<Loop> loops;
    for (int i = 0; i < lines.GetSize(); ++i) {
        Loop loop;
        for (const CVertex& p : lines[i])
            loop.points.emplace_back(p[a], p[b]);
        for (std::size_t k = 0; k + 1 < loop.points.size(); ++k)
            loop.area += loop.points[k].first * loop.points[k + 1].second -
                         loop.points[k + 1].first * loop.points[k].second;
        loop.area = std::abs(loop.area) / 2.0;
        if (!loop.points.empty())
            loops.push_back(std::move(loop));
    }
    auto inside = [](const Loop& loop, std::pair<double, double> p) {
        bool in = false;
        const auto& q = loop.points;
        for (std::size_t i = 0, j = q.size() - 1; i < q.size(); j = i++)
            if ((q[i].second > p.second) != (q[j].second > p.second) &&
                p.first < (q[j].first - q[i].first) * (p.second - q[i].second) / (q[j].second - q[i].second) + q[i].first)
                in = !in;
        return in;
    };
    double total = 0.0;
    for (std::size_t i = 0; i < loops.size(); ++i) {
        int depth = 0;
        for (std::size_t j = 0; j < loops.size(); ++j)
            if (j != i && loops[j].area > loops[i].area && inside(loops[j], loops[i].points.front()))
                ++depth;
        total += depth % 2 == 0 ? loops[i].area : -loops[i].area;
    }
    return total;
}

} // namespace importtest
