#include "geometry/curves/CComposite.h"

#include "geometry/core/CEdge.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CRoundedPolygon.h"

KS_IMPLEMENT_DYNCREATE(CComposite, CGroupArray)

CComposite::CComposite(CRoundedPolygon& polygon)
{
    const auto& corners = polygon.GetCorners();
    const std::size_t n = corners.size();
    if (n < 2)
        return;
    if (n == 2) {
        Add(new CEdge(corners[0].Position(), corners[1].Position()));
        return;
    }
    polygon.UpdateCornerRadii();
    const std::vector<double> t = polygon.GetTangentLengths();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const CVertex a = corners[i].Position();
        const CVertex b = corners[i + 1].Position();
        const double d = Distance(a, b);
        if (d - t[i] - t[i + 1] > 1e-6)
            Add(new CEdge(LerpPoint(a, b, t[i] / d), LerpPoint(b, a, t[i + 1] / d)));
        if (t[i + 1] > 1e-6)
            if (CCircle* arc = polygon.GetCornerCircle(static_cast<int>(i + 1)))
                Add(arc);
    }
}

void CComposite::SetColor(std::uint32_t color) { CGeo::SetColor(color); }
void CComposite::SetColor2(std::uint32_t color) { CGeo::SetColor2(color); }
void CComposite::SetVisible(std::uint32_t flags) { CGeo::SetVisible(flags); }

CVertex CComposite::GetStartPoint() const
{
    for (CGeo* m : m_members)
        if (m)
            return m->GetStartPoint();
    return kOrigin;
}

CVertex CComposite::GetEndPoint() const
{
    for (auto it = m_members.rbegin(); it != m_members.rend(); ++it)
        if (*it)
            return (*it)->GetEndPoint();
    return kOrigin;
}

double CComposite::AreaIntegral() const
{
    double s = 0.0;
    for (CGeo* m : m_members)
        if (m)
            s += m->AreaIntegral();
    return s;
}

double CComposite::AreaIntegral(double a, double b) const
{
    double s = 0.0;
    for (CGeo* m : m_members)
        if (m)
            s += m->AreaIntegral(a, b);
    return s;
}

double CComposite::VolumeIntegral() const
{
    double s = 0.0;
    for (CGeo* m : m_members)
        if (m)
            s += m->VolumeIntegral();
    return s;
}

double CComposite::VolumeIntegral(double a, double b) const
{
    double s = 0.0;
    for (CGeo* m : m_members)
        if (m)
            s += m->VolumeIntegral(a, b);
    return s;
}
