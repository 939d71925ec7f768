#pragma once
// The polyline y(x) of a mass-distribution curve: 2D points in ascending x,
// linear between its points and constant beyond its ends.
//
// The ascending order is established by the code that fills the list and is
// a precondition of the searches (equal neighbouring x values are allowed).

#include "geometry/core/BoundingBox.h"
#include "geometry/core/CPoint2D.h"
#include "platform/RuntimeClass.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

class CVertexArray;

class CObjectArchive;

class CPoint2DArray : public CObject {
    KS_DECLARE_DYNCREATE(CPoint2DArray)

public:
    CPoint2DArray() = default;
    CPoint2DArray(const CPoint2DArray&) = default;
    CPoint2DArray(CPoint2DArray&&) noexcept = default;
    CPoint2DArray& operator=(const CPoint2DArray&) = default;
    CPoint2DArray& operator=(CPoint2DArray&&) noexcept = default;
    ~CPoint2DArray() override = default;

    // Object-archive form; loading throws CObjectArchiveException on damaged
    // data and never allocates more than the data left can fill.
    virtual void Serialize(CObjectArchive& ar);

    explicit CPoint2DArray(std::vector<CPoint2D> points) : m_points(std::move(points)) {}
    CPoint2DArray(std::initializer_list<CPoint2D> points) : m_points(points) {}
    // (x, y) of every point of the list, in its order (z dropped, not sorted).
    explicit CPoint2DArray(const CVertexArray& points);

    int GetSize() const { return static_cast<int>(m_points.size()); }
    std::size_t size() const { return m_points.size(); }
    bool IsEmpty() const { return m_points.empty(); }
    // Guarded: an index outside the list throws std::out_of_range.
    CPoint2D& operator[](int i) { return m_points.at(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i))); }
    const CPoint2D& operator[](int i) const
    {
        return m_points.at(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i)));
    }
    int Add(const CPoint2D& p)
    {
        m_points.push_back(p);
        return GetSize() - 1;
    }
    void RemoveAll() { m_points.clear(); }
    std::vector<CPoint2D>& Points() { return m_points; }
    const std::vector<CPoint2D>& Points() const { return m_points; }
    auto begin() { return m_points.begin(); }
    auto end() { return m_points.end(); }
    auto begin() const { return m_points.begin(); }
    auto end() const { return m_points.end(); }

    // i with x_i <= x < x_(i+1) (an exact hit gives that point's index);
    // -1 for no points, x at or beyond either end, and one-point curves.
    int FindInterval(double x) const;
    // (x, y(x)): linear inside, the end value beyond the ends, 0 for no points.
    CPoint2D InterpolateAt(double x) const;
    // Inserts (x, y(x)) after point FindInterval(x); nothing at or beyond the ends.
    void InsertPointAt(double x);
    void InsertStation(double x) { InsertPointAt(x); }
    // x and y range of the points, z 0..0; the empty box for no points.
    BoundingBox GetBoundingBox() const;
    // (x, P.y) on the polyline nearest to P along the horizontal through P;
    // (0, P.y) when P lies outside the curve's box or there is no crossing.
    CPoint2D NearestCrossingAtY(const CPoint2D& P) const;
    // Volume swept about the Y axis by the region under the curve between
    // the abscissas a and b.
    double RotationVolume(double a, double b) const;
    double VolumeOfRevolutionBetween(double a, double b) const { return RotationVolume(a, b); }
    // Levels nearly horizontal steps and thins straight runs of an area
    // curve, working on the radii of the circles of those areas.
    void SimplifyAreaProfile();

private:
    std::vector<CPoint2D> m_points;
};

// Sutherland-Hodgman clip of a polygon (x, y used, z carried) against the
// rectangle; the polygon is replaced by the clipped one and a closed polygon
// stays closed. True when anything was clipped and something remains.
bool ClipPolygonToRect(const BoundingRect& rect, CVertexArray& polygon);
