#include "Lumo_Techno/massdis/SectionPolylineJoin.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"

#include <array>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The closest pair of ends is searched in a fixed order: rows ascending;
// for a row first its own two ends (when it has points enough to enclose
// anything), then each later row in turn with the pairings back-front,
// back-back, front-back, front-front. The first pair of the smallest
// distance wins. Each row keeps the winner of its own part of that order,
// so that a join only reconsiders the rows it touches instead of searching
// all pairs again (a section of many faces has hundreds of pieces).
struct SEnds {
    double squared = std::numeric_limits<double>::infinity();
    std::size_t other = 0;   // the row itself for its own two ends
    int pairing = -1;        // -1: no candidate
};

double Squared(const CVertex& a, const CVertex& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

// The four pairings of two rows' ends, in search order.
std::array<double, 4> PairDistances(const std::vector<CVertex>& a, const std::vector<CVertex>& b)
{
    return {Squared(a.back(), b.front()), Squared(a.back(), b.back()), Squared(a.front(), b.back()),
            Squared(a.front(), b.front())};
}

class COpenRows {
public:
    explicit COpenRows(std::vector<CVertexArray> rows) : m_rows(std::move(rows)), m_alive(m_rows.size(), true)
    {
        m_best.resize(m_rows.size());
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            m_best[i] = SearchRow(i);
    }

    // The first closest pair of all rows (pairing -1 when there is none).
    SEnds Nearest(std::size_t& row) const
    {
        SEnds best;
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            if (m_alive[i] && m_best[i].squared < best.squared) {
                best = m_best[i];
                row = i;
            }
        return best;
    }

    CVertexArray& Row(std::size_t i) { return m_rows[i]; }

    // Row i leaves the search (closed or joined into another).
    void Remove(std::size_t i)
    {
        m_alive[i] = false;
        for (std::size_t k = 0; k < i; ++k)
            if (m_alive[k] && m_best[k].pairing >= 0 && m_best[k].other == i)
                m_best[k] = SearchRow(k);
    }

    // Row i has new ends: its own search starts over, and every earlier
    // row weighs its pairs with row i again.
    void Changed(std::size_t i)
    {
        m_best[i] = SearchRow(i);
        for (std::size_t k = 0; k < i; ++k) {
            if (!m_alive[k])
                continue;
            if (m_best[k].pairing >= 0 && m_best[k].other == i) {
                m_best[k] = SearchRow(k);
                continue;
            }
            const SEnds pair = BestPair(k, i);
            // Row i's pairs come before a later row's in the search order.
            if (pair.squared < m_best[k].squared || (pair.squared == m_best[k].squared && m_best[k].pairing >= 0 &&
                                                     m_best[k].other != k && i < m_best[k].other))
                m_best[k] = pair;
        }
    }

    // The rows still open, in their order.
    std::vector<CVertexArray> TakeOpen()
    {
        std::vector<CVertexArray> open;
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            if (m_alive[i])
                open.push_back(std::move(m_rows[i]));
        return open;
    }

private:
    SEnds BestPair(std::size_t i, std::size_t j) const
    {
        SEnds best;
        const std::array<double, 4> d = PairDistances(m_rows[i].Points(), m_rows[j].Points());
        for (int k = 0; k < 4; ++k)
            if (d[std::size_t(k)] < best.squared)
                best = {d[std::size_t(k)], j, k};
        return best;
    }

    SEnds SearchRow(std::size_t i) const
    {
        SEnds best;
        const std::vector<CVertex>& a = m_rows[i].Points();
        if (a.size() >= 3) {
            const double self = Squared(a.front(), a.back());
            if (self < best.squared)
                best = {self, i, 0};
        }
        for (std::size_t j = i + 1; j < m_rows.size(); ++j) {
            if (!m_alive[j])
                continue;
            const SEnds pair = BestPair(i, j);
            if (pair.squared < best.squared)
                best = pair;
        }
        return best;
    }

    std::vector<CVertexArray> m_rows;
    std::vector<bool> m_alive;
    std::vector<SEnds> m_best;
};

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
    COpenRows rows(std::move(open));
    for (;;) {
        std::size_t i = 0;
        const SEnds best = rows.Nearest(i);
        if (best.pairing < 0 || !(best.squared <= tolerance * tolerance))
            break;
        if (best.other == i) {
            CVertexArray& row = rows.Row(i);
            if (best.squared > 0.0) {
                const CVertex first = row.Points().front();
                row.Add(first);
            }
            closed.push_back(std::move(row));
            rows.Remove(i);
            continue;
        }
        std::unique_ptr<CVertexArray> joined(rows.Row(i).JoinAtNearestEnds(rows.Row(best.other), tolerance));
        if (!joined)
            break;
        rows.Row(i) = std::move(*joined);
        rows.Remove(best.other);
        rows.Changed(i);
    }
    std::vector<CVertexArray>& out = polylines.Rows();
    out.clear();
    for (CVertexArray& row : closed)
        out.push_back(std::move(row));
    for (CVertexArray& row : rows.TakeOpen())
        out.push_back(std::move(row));
}
