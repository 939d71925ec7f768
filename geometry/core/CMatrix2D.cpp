/*
 * Implements the point-grid members: closure tests, first-row copy, transform and the flat record.
 * A record is a 12-byte header (columns, rows, cell size) followed by x, y, z doubles per cell in
 * row order, so SaveFlat and LoadFlat must change together.
 */
#include "geometry/core/CMatrix2D.h"

#include "geometry/core/CTransform.h"
#include "geometry/core/FlatRecordIO.h"

namespace {
constexpr std::size_t kGridHeader = 12;
constexpr std::size_t kCellSize = 24;
}  // namespace

template <>
bool CMatrix2D<CVertex>::AreRowsClosed(double tol) const
{
    const std::uint32_t R = GetRows();
    if (columns == 0) return true;
    // A grid with columns but no rows passes, as does a one-column grid for tol >= 0.
    for (std::uint32_t r = 0; r < R; ++r)
        if (Distance(elements[Index(0, r)], elements[Index(columns - 1, r)]) > tol) return false;
    return true;
}

template <>
bool CMatrix2D<CVertex>::IsFirstRowClosed(double tol) const
{
    if (columns <= 2 || GetRows() == 0) return false;
    // Strict, unlike AreRowsClosed: with tol 0 even identical ends do not count as closed.
    return Distance(elements[0], elements[columns - 1]) < tol;
}

template <>
std::vector<CVertex> CMatrix2D<CVertex>::FirstRow() const
{
    const std::size_t n = std::min<std::size_t>(columns, elements.size());
    return std::vector<CVertex>(elements.begin(), elements.begin() + n);
}

template <>
void CMatrix2D<CVertex>::Transform(const CTransform& t)
{
    for (CVertex& p : elements) TransformPoint(p, t);
}

template <>
std::size_t CMatrix2D<CVertex>::SaveFlat(std::size_t size, void* buffer) const
{
    const std::uint32_t R = GetRows();
    const std::size_t cells = std::size_t(R) * columns;
    const std::size_t needed = kGridHeader + kCellSize * cells;
    // Callers can pass null first to learn the size; 2 columns by 3 rows need 12 + 24 * 6 = 156
    // bytes.
    if (!buffer || size < needed) return needed;
    auto* p = static_cast<unsigned char*>(buffer);
    flatio::PutU32(p, columns);
    flatio::PutU32(p + 4, R);
    flatio::PutU32(p + 8, kCellSize);
    p += kGridHeader;
    for (std::size_t i = 0; i < cells; ++i, p += kCellSize) {
        flatio::PutF64(p, elements[i].x);
        flatio::PutF64(p + 8, elements[i].y);
        flatio::PutF64(p + 16, elements[i].z);
    }
    return needed;
}

template <>
std::size_t CMatrix2D<CVertex>::LoadFlat(std::size_t size, const void* buffer)
{
    if (!buffer || size < kGridHeader) return 0;
    const auto* p = static_cast<const unsigned char*>(buffer);
    const std::uint32_t C = flatio::GetU32(p);
    const std::uint32_t R = flatio::GetU32(p + 4);
    const std::uint32_t cellSize = flatio::GetU32(p + 8);
    if (cellSize != kCellSize) return 0;
    // A grid without columns has no rows; a header saying otherwise is damaged.
    if (C == 0 && R != 0) return 0;
    const std::size_t room = (size - kGridHeader) / kCellSize;
    // Dividing avoids overflow in C * R: 60 bytes leave room for 2 cells, so C = 3, R = 1 is
    // refused before anything is allocated.
    if (R != 0 && C > room / R) return 0;
    const std::size_t cells = std::size_t(C) * R;
    std::vector<CVertex> read(cells);
    p += kGridHeader;
    for (std::size_t i = 0; i < cells; ++i, p += kCellSize)
        read[i] = CVertex(flatio::GetF64(p), flatio::GetF64(p + 8), flatio::GetF64(p + 16));
    // The grid changes only here, so a failed allocation above leaves it intact.
    elements = std::move(read);
    columns = C;
    return kGridHeader + kCellSize * cells;
}

// Supplies the instantiations that the header's extern template declarations suppress elsewhere.
template class CMatrix2D<CVertex>;
template class CMatrix2D<double>;
