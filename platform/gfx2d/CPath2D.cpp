/*
 * Records a figure as a list of elements in call order, without checking or computing geometry;
 * the shapes are built from the basic steps.
 */
#include "platform/gfx2d/CPath2D.h"

#include <cstddef>

void CPath2D::MoveTo(SPointF p) { m_elements.push_back({EOp::Move, {p, {}, {}}}); }

void CPath2D::LineTo(SPointF p) { m_elements.push_back({EOp::Line, {p, {}, {}}}); }

void CPath2D::CubicTo(SPointF c1, SPointF c2, SPointF end) { m_elements.push_back({EOp::Cubic, {c1, c2, end}}); }

void CPath2D::ArcTo(SPointF centre, float radius, float startDeg, float sweepDeg)
{
    // Packs the scalars into the point slots: radius 5, start 0 and sweep 90 become {5, 0} and
    // {90, 0} after the centre.
    m_elements.push_back({EOp::Arc, {centre, {radius, startDeg}, {sweepDeg, 0.0f}}});
}

void CPath2D::Close() { m_elements.push_back({EOp::Close, {}}); }

void CPath2D::AddPolygon(const std::vector<SPointF>& points)
{
    if (points.empty())
        return;
    MoveTo(points.front());
    for (size_t i = 1; i < points.size(); ++i)
        LineTo(points[i]);
    Close();
}

void CPath2D::AddRectangle(const SRectF& r)
{
    AddPolygon({{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}});
}
