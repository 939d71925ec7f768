#include "Lumo_Techno/massdis/SectionPolylineJoin.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"

#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The nearest pair of ends among the open rows: two rows, or one row with
// itself (i == j) when it has points enough to enclose anything.
struct SNearestEnds {
    std::size_t i = 0;
    std::size_t j = 0;
    double squared = std::numeric_limits<double>::infinity();
};

SNearestEnds FindNearestEnds(const std::vector<CVertexArray>& open)
{
    SNearestEnds best;
    for (std::size_t i = 0; i < open.size(); ++i) {
        const std::vector<CVertex>& a = open[i].Points();
        if (a.size() >= 3) {
            const double self = SquaredDistance(a.front(), a.back());
            if (self < best.squared)
                best = {i, i, self};
        }
        for (std::size_t j = i + 1; j < open.size(); ++j) {
            const std::vector<CVertex>& b = open[j].Points();
            for (const double d : {SquaredDistance(a.back(), b.front()), SquaredDistance(a.back(), b.back()),
                                   SquaredDistance(a.front(), b.back()), SquaredDistance(a.front(), b.front())})
                if (d < best.squared)
                    best = {i, j, d};
        }
    }
    return best;
}

} // namespace

void JoinSectionPolylines(CVertexMatrix& polylines, double tolerance)
{
    std::vector<CVertexArray> open, closed;
    for (CVertexArray& row : polylines.Rows()) {
        if (row.IsEmpty())
            continue;
        const std::vector<CVertex>& p = row.Points();
        if (p.size() >= 3 && p.front() == p.back())
            closed.push_back(std::move(row));
        else
            open.push_back(std::move(row));
    }
    while (!open.empty()) {
        const SNearestEnds best = FindNearestEnds(open);
        if (!(best.squared <= tolerance * tolerance))
            break;
        if (best.i == best.j) {
            CVertexArray& row = open[best.i];
            if (best.squared > 0.0) {
                const CVertex first = row.Points().front();
                row.Add(first);
            }
            closed.push_back(std::move(row));
            open.erase(open.begin() + std::ptrdiff_t(best.i));
            continue;
        }
        std::unique_ptr<CVertexArray> joined(open[best.i].JoinAtNearestEnds(open[best.j], tolerance));
        if (!joined)
            break;
        open[best.i] = std::move(*joined);
        open.erase(open.begin() + std::ptrdiff_t(best.j));
    }
    std::vector<CVertexArray>& rows = polylines.Rows();
    rows.clear();
    for (CVertexArray& row : closed)
        rows.push_back(std::move(row));
    for (CVertexArray& row : open)
        rows.push_back(std::move(row));
}
