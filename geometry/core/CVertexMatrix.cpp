/*
 * Holds points as rows of independent length and carries out work across all of them. Coordinates
 * change in place through a transform, a knot remapping or a projection, while removal, joining
 * and loading change the number of rows. Joining and removal shift later rows down, so row indices
 * taken before them may no longer fit. The archive form puts a class tag before each row and
 * leaves the points to the row's own Serialize.
 */
#include "geometry/core/CVertexMatrix.h"

#include "geometry/core/AxisLineChords.h"
#include "geometry/core/CKnots.h"
#include "geometry/core/CTransform.h"
#include "platform/CObjectArchive.h"

#include <cfloat>
#include <memory>
#include <stdexcept>
#include <string>

KS_IMPLEMENT_DYNCREATE(CVertexMatrix, CObject)

void CVertexMatrix::RemoveAt(int i)
{
    if (i < 0 || i >= GetSize()) throw std::out_of_range("CVertexMatrix::RemoveAt: row outside the matrix");
    m_rows.erase(m_rows.begin() + i);
}

BoundingBox CVertexMatrix::GetBoundingBox() const
{
    BoundingBox box;
    for (const CVertexArray& row : m_rows)
        for (const CVertex& p : row) box.Grow(p);
    return box;
}

void CVertexMatrix::Transform(const CTransform& t)
{
    for (CVertexArray& row : m_rows)
        for (CVertex& p : row) TransformPoint(p, t);
}

void CVertexMatrix::ScaleAbout(const CVertex& centre, const CVertex& factors)
{
    CTransform t;
    t.ScaleAbout(centre, factors);
    Transform(t);
}

// Carries a coordinate from one knot sequence to the other by span number and local position, so
// both sequences must number their spans alike.
void CVertexMatrix::Remap(const CKnots& from, const CKnots& to, int axis)
{
    for (CVertexArray& row : m_rows) {
        for (CVertex& p : row) {
            const double u = p[axis];
            const int i = from.FindSpan(u);
            const double t = from.ToLocal(u, i);
            if (i < 0 || i >= to.spans) throw std::out_of_range("CVertexMatrix: no matching span in the target knots");
            // For local position 0.25 in span 1, a uniform target gives 1.25; a target whose span
            // 1 runs from 10 to 30 gives 10 + 0.25 * 20 = 15.
            if (to.uniform) {
                p[axis] = i + t;
            } else {
                const double a = to.GetBoundary(i);
                p[axis] = a + t * (to.GetBoundary(i + 1) - a);
            }
        }
    }
}

void CVertexMatrix::RemapU(const CKnots& from, const CKnots& to)
{
    Remap(from, to, 0);
}

void CVertexMatrix::RemapV(const CKnots& from, const CKnots& to)
{
    Remap(from, to, 1);
}

// Greedy: each pass joins the two rows with the closest ends, then searches afresh because the
// joined row has new ends. A pass either removes one row or returns, so the loop ends.
void CVertexMatrix::JoinPolylines(double tol)
{
    while (m_rows.size() > 1) {
        double best = DBL_MAX;
        std::size_t bi = 0, bj = 0;
        bool found = false;
        for (std::size_t i = 0; i < m_rows.size() && best != 0.0; ++i) {
            const std::vector<CVertex>& a = m_rows[i].Points();
            if (a.empty()) continue;  // an empty row has no ends to join
            for (std::size_t j = i + 1; j < m_rows.size() && best != 0.0; ++j) {
                const std::vector<CVertex>& b = m_rows[j].Points();
                if (b.empty()) continue;
                const double d[4] = {SquaredDistance(a.back(), b.front()), SquaredDistance(a.back(), b.back()),
                                     SquaredDistance(a.front(), b.back()), SquaredDistance(a.front(), b.front())};
                for (double v : d) {
                    if (v < best) {
                        best = v;
                        bi = i;
                        bj = j;
                        found = true;
                        if (v == 0.0) break;
                    }
                }
            }
        }
        // Distances are squared, hence tol * tol: with tol 0.1, a gap of 0.05 compares 0.0025 with
        // 0.01 and is joined. When the closest pair fails, no other pair can pass.
        if (!found || tol * tol < best) return;
        std::unique_ptr<CVertexArray> joined(m_rows[bi].JoinAtNearestEnds(m_rows[bj], tol));
        if (!joined) return;
        m_rows[bi] = std::move(*joined);
        // bj is always larger than bi, so this erase does not move the joined row.
        m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(bj));
    }
}

void CVertexMatrix::ProjectRowsToAxes(AxisCode a, AxisCode b)
{
    for (CVertexArray& row : m_rows) row.ProjectToAxes(a, b);
}

std::array<CVertex, 2> CVertexMatrix::ExtentAlongDirection(const CVektor& dir, double margin) const
{
    // With u at unit length, d is a distance along the direction. The results lie on the line
    // through the origin and need not be points of the matrix: x values from 1 to 4 along the x
    // axis with margin 0.5 give (0.5, 0, 0) and (4.5, 0, 0).
    const CVektor u = Normalized(dir);
    double lo = DBL_MAX, hi = -DBL_MAX;
    for (const CVertexArray& row : m_rows) {
        for (const CVertex& p : row) {
            const double d = Dot(p, u);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
    }
    return {(lo - margin) * u, (hi + margin) * u};
}

// Rows are stored as archive objects: a class tag before each row's own
// form. The first row names the class (new-class tag, schema, name), the
// following rows refer back to it.
namespace {
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassRefTag = 0x8001;
constexpr std::uint16_t kRowSchema = 0;
constexpr char kRowClass[] = "CVertexArray";
// Smallest stored row: class reference and an empty point list.
constexpr std::size_t kMinRowBytes = 2 + 8;
}  // namespace

void CVertexMatrix::Serialize(CObjectArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(m_rows.size());
        // Three rows are written with one new-class tag and name, then two reference tags; a
        // matrix without rows writes just its count.
        bool classWritten = false;
        for (CVertexArray& row : m_rows) {
            if (!classWritten) {
                const std::string name = kRowClass;
                ar << kNewClassTag << kRowSchema << static_cast<std::uint16_t>(name.size());
                ar.Write(name.data(), name.size());
                classWritten = true;
            } else {
                ar << kClassRefTag;
            }
            row.Serialize(ar);
        }
        return;
    }
    const std::uint32_t n = ar.ReadCount(kMinRowBytes);
    // Rows gather here first, so an exception on damaged data leaves the matrix as it was.
    std::vector<CVertexArray> read;
    read.reserve(n);
    bool classSeen = false;
    for (std::uint32_t r = 0; r < n; ++r) {
        std::uint16_t tag = 0;
        ar >> tag;
        // The class name must come with the first row and only there: a second new-class tag, or a
        // reference before the first, ends in the error below.
        if (tag == kNewClassTag && !classSeen) {
            std::uint16_t schema = 0, length = 0;
            ar >> schema >> length;
            // Checked before the string is made, so a damaged length cannot cause a large
            // allocation. sizeof counts the closing null, hence 13 - 1 = 12.
            if (length != sizeof kRowClass - 1) throw CObjectArchiveException("point matrix: row of another class");
            std::string name(length, '\0');
            ar.Read(name.data(), length);
            if (name != kRowClass || schema != kRowSchema)
                throw CObjectArchiveException("point matrix: row of another class");
            classSeen = true;
        } else if (tag != kClassRefTag || !classSeen) {
            throw CObjectArchiveException("point matrix: damaged row tag");
        }
        CVertexArray row;
        row.Serialize(ar);
        read.push_back(std::move(row));
    }
    // Loaded rows follow the rows the matrix already holds.
    for (CVertexArray& row : read) m_rows.push_back(std::move(row));
}

int CVertexMatrix::AxisLineChords(AxisCode axis, double value, std::vector<double>& out) const
{
    // The free function takes an array of plain point vectors, so the rows are copied and handed
    // over together in one call.
    std::vector<std::vector<CVertex>> loops;
    loops.reserve(m_rows.size());
    for (const CVertexArray& row : m_rows) loops.push_back(row.Points());
    return ::AxisLineChords(loops.data(), loops.size(), axis, value, out);
}
