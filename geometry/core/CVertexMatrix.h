#pragma once
// List of polylines: trimming loops of a surface (outer loop first, then the
// holes), section lines, wireframe rows, section outlines. Rows are held by
// value; taking a row out copies or moves its points. Row access is guarded
// like point access (std::out_of_range).

#include "geometry/core/AxisCode.h"
#include "geometry/core/BoundingBox.h"
#include "geometry/core/CVertexArray.h"
#include "platform/RuntimeClass.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <vector>

class CKnots;
class CTransform;

class CObjectArchive;

class CVertexMatrix : public CObject {
    KS_DECLARE_DYNCREATE(CVertexMatrix)

public:
    CVertexMatrix() = default;
    CVertexMatrix(const CVertexMatrix&) = default;
    CVertexMatrix(CVertexMatrix&&) noexcept = default;
    CVertexMatrix& operator=(const CVertexMatrix&) = default;
    CVertexMatrix& operator=(CVertexMatrix&&) noexcept = default;
    ~CVertexMatrix() override = default;

    // Object-archive form; loading throws CObjectArchiveException on damaged
    // data and never allocates more than the data left can fill.
    virtual void Serialize(CObjectArchive& ar);

    CVertexMatrix(std::initializer_list<CVertexArray> rows) : m_rows(rows) {}

    int GetSize() const { return static_cast<int>(m_rows.size()); }
    std::size_t size() const { return m_rows.size(); }
    bool IsEmpty() const { return m_rows.empty(); }
    CVertexArray& operator[](int i) { return m_rows.at(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i))); }
    const CVertexArray& operator[](int i) const
    {
        return m_rows.at(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i)));
    }
    int Add(const CVertexArray& row)
    {
        m_rows.push_back(row);
        return GetSize() - 1;
    }
    int Add(CVertexArray&& row)
    {
        m_rows.push_back(std::move(row));
        return GetSize() - 1;
    }
    void RemoveAt(int i);
    void RemoveAll() { m_rows.clear(); }
    void Reserve(std::size_t n) { m_rows.reserve(n); }
    std::vector<CVertexArray>& Rows() { return m_rows; }
    const std::vector<CVertexArray>& Rows() const { return m_rows; }
    auto begin() { return m_rows.begin(); }
    auto end() { return m_rows.end(); }
    auto begin() const { return m_rows.begin(); }
    auto end() const { return m_rows.end(); }

    // Box of all points of all rows; the empty box without points.
    BoundingBox GetBoundingBox() const;
    void Transform(const CTransform& t);
    // Every point p becomes centre + factors (p - centre), per axis.
    void ScaleAbout(const CVertex& centre, const CVertex& factors);
    // Re-parameterises every x (u) from the knot vector from to the vector
    // to: same span index, same local parameter. Throws std::out_of_range
    // when to has no such span (points before stay changed).
    void RemapU(const CKnots& from, const CKnots& to);
    // The same for every y (v).
    void RemapV(const CKnots& from, const CKnots& to);
    // Joins rows end to end while the nearest ends of two rows are within tol.
    void JoinPolylines(double tol);
    void ProjectRowsToAxes(AxisCode a, AxisCode b);
    void ProjectToAxes(AxisCode a, AxisCode b) { ProjectRowsToAxes(a, b); }
    // The segment on the line through the origin along dir (normalised)
    // covering the projections of all points, widened by margin at both ends.
    std::array<CVertex, 2> ExtentAlongDirection(const CVektor& dir, double margin) const;
    // Chords of the line through the region of row 0 minus the other rows;
    // throws std::out_of_range without rows. Returns the number of values.
    int AxisLineChords(AxisCode axis, double value, std::vector<double>& out) const;

    // The same operation under the name the wireframe code uses: direction 1
    // for the line u = x, 2 for v = x.
    int EvaluateAllRows(int direction, double x, std::vector<double>& out) const
    {
        return AxisLineChords(direction, x, out);
    }

private:
    void Remap(const CKnots& from, const CKnots& to, int axis);

    std::vector<CVertexArray> m_rows;
};
