// Degree reduction and equalisation of Bezier surfaces, and the write-back of
// the first patch row's control rows.

#include "geometry/surfaces/CBezSurf.h"

#include <algorithm>

// Each patch is reduced on its own, with no step here to match the degrees of neighbours.
void CBezSurf::Reduce()
{
    for (CPatch& patch : patchNet.elements)
        patch.ReduceDegree();
}

// ---- degrees -------------------------------------------------------------------------

void CBezSurf::EqualizeColumnDegreesU()
{
    for (int i = 0; i < nu; ++i) {
        // Patches stacked in one column share border rows, so they are all raised to the column's
        // highest u degree. With degrees 2, 3, 1, the first patch copies its last row from the
        // second, and the third copies its first row from the second.
        int m = 0;
        for (int j = 0; j < nv; ++j)
            m = std::max(m, Patch(i, j).DegreeU());
        for (int j = 0; j < nv; ++j) {
            CPatch& patch = Patch(i, j);
            if (!patch.ElevateDegreeU(m))
                continue;
            // Elevation of two neighbours' shared row gives the same points
            // only up to rounding: copy them so the rows stay identical.
            if (j > 0) {
                const CPatch& below = Patch(i, j - 1);
                const int lastRow = int(below.GetRows()) - 1;
                // Corners are left out because degree elevation keeps end points exactly; for m =
                // 3 only points 1 and 2 are copied.
                for (int k = 1; k < m && k < int(below.GetColumns()); ++k)
                    patch.Point(k, 0) = below.Point(k, lastRow);
            }
            // An upper neighbour still below degree m is skipped: it is raised on its own turn and
            // then copies from this patch.
            if (j + 1 < nv && Patch(i, j + 1).DegreeU() == m) {
                const CPatch& above = Patch(i, j + 1);
                const int lastRow = int(patch.GetRows()) - 1;
                for (int k = 1; k < m; ++k)
                    patch.Point(k, lastRow) = above.Point(k, 0);
            }
        }
    }
}

void CBezSurf::EqualizeRowDegreesV()
{
    for (int j = 0; j < nv; ++j) {
        int m = 0;
        for (int i = 0; i < nu; ++i)
            m = std::max(m, Patch(i, j).DegreeV());
        for (int i = 0; i < nu; ++i) {
            CPatch& patch = Patch(i, j);
            if (!patch.ElevateDegreeV(m))
                continue;
            // The same repair as in EqualizeColumnDegreesU, with shared columns in place of shared
            // rows.
            if (i > 0) {
                const CPatch& left = Patch(i - 1, j);
                const int lastColumn = int(left.GetColumns()) - 1;
                for (int k = 1; k < m && k < int(left.GetRows()); ++k)
                    patch.Point(0, k) = left.Point(lastColumn, k);
            }
            if (i + 1 < nu && Patch(i + 1, j).DegreeV() == m) {
                const CPatch& right = Patch(i + 1, j);
                const int lastColumn = int(patch.GetColumns()) - 1;
                for (int k = 1; k < m; ++k)
                    patch.Point(lastColumn, k) = right.Point(0, k);
            }
        }
    }
}

void CBezSurf::ElevateToMaxDegrees()
{
    const int mu = GetMaxDegreeU(), mv = GetMaxDegreeV();
    for (CPatch& patch : patchNet.elements) {
        patch.ElevateDegreeU(mu);
        patch.ElevateDegreeV(mv);
    }
}

// Writes one control row across the first patch row. The points list each corner shared by two
// patches once: two cubic patches take 7 points, and the second starts at offset 3. If the list
// runs short, the remaining control points keep their values.
void CBezSurf::SetBorderRow(int k, const CMatrix2D<CVertex>& points)
{
    std::size_t offset = 0;
    for (int i = 0; i < nu; ++i) {
        CPatch& patch = Patch(i, 0);
        const int r = ControlRowIndex(patch, k);
        const std::uint32_t C = patch.GetColumns();
        if (r >= 0)
            for (std::uint32_t c = 0; c < C && offset + c < points.elements.size(); ++c)
                patch.Point(c, std::uint32_t(r)) = points.elements[offset + c];
        // Advances even when this patch has no such row, so later patches still read their own
        // points.
        if (C > 0)
            offset += C - 1;
        if (r < 0 || r != int(patch.GetRows()) - 1 || nv == 1)
            continue;
        // The last control row is the border to the patch row above: keep
        // the two rows joined.
        CPatch& above = Patch(i, 1);
        // The joined rows need equally many points, so the lower degree is raised first. The copy
        // then reads from the patch, not from the input, as elevation may have changed its points.
        if (above.DegreeU() < patch.DegreeU())
            above.ElevateDegreeU(patch.DegreeU());
        else if (patch.DegreeU() < above.DegreeU())
            patch.ElevateDegreeU(above.DegreeU());
        for (std::uint32_t c = 0; c < patch.GetColumns() && c < above.GetColumns(); ++c)
            above.Point(c, 0) = patch.Point(c, std::uint32_t(ControlRowIndex(patch, k)));
    }
}
