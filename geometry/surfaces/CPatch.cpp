#include "geometry/surfaces/CPatch.h"

#include "platform/CObjectArchive.h"

#include <stdexcept>
#include <utility>

KS_IMPLEMENT_DYNCREATE(CPatch, CObject)

CPatch::CPatch(const CVertex& p0, const CVertex& p1, const CVertex& p2, const CVertex& p3)
{
    net.columns = 2;
    net.elements = {p0, p1, p2, p3};
}

CPatch::CPatch(CMatrix2D<CVertex> source, std::uint32_t column, std::uint32_t row, std::uint32_t degreeU,
               std::uint32_t degreeV)
    : net(std::move(source))
{
    net.Crop(column, row, degreeU + 1, degreeV + 1);
}

void CPatch::Serialize(CObjectArchive& ar)
{
    if (ar.IsStoring()) {
        const std::uint32_t R = net.GetRows(), C = net.GetColumns();
        // The counts are single bytes: a larger patch would be stored with
        // wrapped counts and all its points, which no reader can take apart.
        if (R > 255 || C > 255) throw CObjectArchiveException("patch: more than 255 control points in a direction");
        ar << static_cast<std::uint8_t>(R) << static_cast<std::uint8_t>(C);
        for (const CVertex& p : net.elements) ar << p.x << p.y << p.z;
        return;
    }
    std::uint8_t R = 0, C = 0;
    ar >> R >> C;
    if (std::size_t(R) * C > ar.Remaining() / 24) throw CObjectArchiveException("patch: more points than data left");
    CMatrix2D<CVertex> read(C, R);
    for (CVertex& p : read.elements) ar >> p.x >> p.y >> p.z;
    net = std::move(read);
}

bool CPatch::SideControlIndex(int flags, int k, int& column, int& row) const
{
    if (k < 0) return false;
    const int C = static_cast<int>(net.GetColumns());
    const int R = static_cast<int>(net.GetRows());
    const int inward = (flags & kSideIndexInward) ? 1 : 0;
    int d;
    if (flags & kSideIndexMin) d = inward;
    else if (flags & kSideIndexU) d = C - 1 - inward;
    else d = R - 1 - inward;
    if (flags & kSideIndexU) {
        column = d;
        row = k;
    } else {
        column = k;
        row = d;
    }
    // A patch too small for the inward line gives a negative index: that is
    // no position in the net either.
    return column >= 0 && row >= 0 && column <= C - 1 && row <= R - 1;
}

namespace {

// Share of the polygon length from point 0 to point k of a control line
// with n points, read through at(index). A line whose points all coincide
// has no length to share: its points are spread evenly instead of giving 0/0.
template <class At>
double ChordShare(std::uint32_t k, std::uint32_t n, At at)
{
    if (k == 0) return 0.0;
    if (k + 1 == n) return 1.0;
    double upto = 0.0, total = 0.0;
    for (std::uint32_t i = 1; i < n; ++i) {
        const double d = Distance(at(i - 1), at(i));
        total += d;
        if (i <= k) upto += d;
    }
    if (total <= 0.0) return double(k) / double(n - 1);
    return upto / total;
}

} // namespace

CVertex CPatch::ChordParamsOfControlPoint(std::uint32_t i, std::uint32_t j) const
{
    const std::uint32_t C = net.GetColumns(), R = net.GetRows();
    if (i >= C || j >= R) throw std::out_of_range("CPatch::ChordParamsOfControlPoint: no such control point");
    const double s = ChordShare(i, C, [&](std::uint32_t k) -> const CVertex& { return net(k, j); });
    const double t = ChordShare(j, R, [&](std::uint32_t k) -> const CVertex& { return net(i, k); });
    return CVertex(s, t, 0.0);
}

std::size_t CPatch::CheckedIndex(std::uint32_t i, std::uint32_t j) const
{
    if (i >= net.GetColumns() || j >= net.GetRows()) throw std::out_of_range("CPatch: no such control point");
    return std::size_t(j) * net.columns + i;
}

void CPatch::ReverseU() { net.Reverse(0); }

void CPatch::ReverseV() { net.Reverse(1); }

void CPatch::SwapUV() { net.Transpose(); }
