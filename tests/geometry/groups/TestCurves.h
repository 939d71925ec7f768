#pragma once
// Test-only entities for the group tests: a polyline curve that can be
// joined, a point, and a counter of live instances to prove that every
// member is deleted exactly once.

#include "geometry/core/CGeo.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace grouptest {

inline int g_live = 0;

// A curve through a list of points: a line has two, an arc piece several.
class TestPolyline : public CGeo {
public:
    explicit TestPolyline(std::vector<CVertex> pts, GeoType type = GT_CSEG) : m_pts(std::move(pts)), m_type(type)
    {
        ++g_live;
    }
    TestPolyline(const TestPolyline& o) : CGeo(o), m_pts(o.m_pts), m_type(o.m_type), m_name(o.m_name) { ++g_live; }
    ~TestPolyline() override { --g_live; }

    GeoType GetType() const override { return m_type; }
    bool IsType(GeoType t) const override
    {
        return t == m_type || (t == GT_SPLINE_FAMILY && m_type == GT_CSEG);
    }
    bool IsCurve() const override { return true; }
    CVertex GetStartPoint() const override { return m_pts.front(); }
    CVertex GetEndPoint() const override { return m_pts.back(); }
    void SetStartPoint(const CVertex& p) override { m_pts.front() = p; }
    void SetEndPoint(const CVertex& p) override { m_pts.back() = p; }
    void Reverse() override { std::reverse(m_pts.begin(), m_pts.end()); }
    void Transform(const CTransform& t) override
    {
        for (CVertex& p : m_pts)
            TransformPoint(p, t);
    }
    BoundingBox GetBoundingBox() const override { return BoundingBox::FromPoints(m_pts); }
    std::string GetName() const override { return m_name; }
    void SetName(const std::string& n) override { m_name = n; }
    CVertexArray* ToPolyline(int, double, double) const override { return new CVertexArray(m_pts); }

    // Section polylines per plane, as a surface caches them.
    std::map<int, CVertexMatrix> cuts;
    bool surface = false;
    bool IsSurface() const override { return surface; }
    CVertexMatrix* GetCutLines(int plane) const override
    {
        auto it = cuts.find(plane);
        return it == cuts.end() || it->second.IsEmpty() ? nullptr : new CVertexMatrix(it->second);
    }

    std::vector<CVertex> m_pts;
    GeoType m_type;
    std::string m_name;
};

class TestPoint : public CGeo {
public:
    explicit TestPoint(const CVertex& p) : m_p(p) { ++g_live; }
    ~TestPoint() override { --g_live; }
    GeoType GetType() const override { return GT_VERTEX; }
    bool IsVertex() const override { return true; }
    CVertex GetStartPoint() const override { return m_p; }
    CVertex GetEndPoint() const override { return m_p; }
    CVertex m_p;
};

inline TestPolyline* Line(double x0, double y0, double x1, double y1)
{
    return new TestPolyline({CVertex(x0, y0, 0), CVertex(x1, y1, 0)});
}

// Joins like the curve code: from the first's start through the joint to
// the second's end; the joint point is shared when the ends coincide.
inline CGeo* JoinPolylines(const CGeo* a, const CGeo* b, int, double)
{
    auto points = [](const CGeo* e) {
        if (auto* p = dynamic_cast<const TestPolyline*>(e))
            return p->m_pts;
        return std::vector<CVertex>{e->GetStartPoint()};
    };
    std::vector<CVertex> pts = points(a);
    const std::vector<CVertex> tail = points(b);
    std::size_t skip = Distance(pts.back(), tail.front()) < 1e-6 ? 1 : 0;
    pts.insert(pts.end(), tail.begin() + static_cast<std::ptrdiff_t>(std::min(skip, tail.size())), tail.end());
    if (pts.size() < 2)
        pts.push_back(pts.front());
    return new TestPolyline(std::move(pts));
}

inline CGeo* RefuseJoin(const CGeo*, const CGeo*, int, double) { return nullptr; }

inline const std::vector<CVertex>& PointsOf(const CGeo* e) { return dynamic_cast<const TestPolyline&>(*e).m_pts; }

} // namespace grouptest
