#include "Lumo_Techno/massdis/CFilter.h"

#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "geometry/core/CPoint2DArray.h"

KS_IMPLEMENT_DYNCREATE(CFilter, CObject)

namespace {
// Width of the ramp between the unfiltered and the filtered curve.
constexpr double kRamp = 0.001;
// The text form of the project file keeps 13 digits, so an unbounded end
// (DBL_MAX) comes back as this; anything at least as far out is unbounded.
constexpr double kUnboundedAsText = 1.797693134862e308;

double Unbounded(double v)
{
    if (v >= kUnboundedAsText)
        return DBL_MAX;
    if (v <= -kUnboundedAsText)
        return -DBL_MAX;
    return v;
}
} // namespace

void CFilter::Apply(CPoint2DArray& points) const
{
    // InsertStation adds nothing at or beyond the curve's ends, so unbounded
    // ranges insert no stations.
    points.InsertStation(minimum - kRamp);
    points.InsertStation(minimum);
    points.InsertStation(maximum);
    points.InsertStation(maximum + kRamp);
    for (CPoint2D& p : points) {
        if (p.x < minimum)
            continue;
        if (p.x > maximum)
            break;
        p.y = faktor * p.y + offset;
    }
}

void CFilter::WriteNode(CArchiveNode& element) const
{
    CArchiveNode& node = element.AddChild("filter");
    node.SetDouble("faktor", faktor);
    node.SetDouble("offset", offset);
    node.SetDouble("minimum", minimum);
    node.SetDouble("maximum", maximum);
}

void CFilter::ReadNode(const CArchiveNode& element)
{
    const CArchiveNode* node = element.GetChild("filter");
    const CArchiveNode empty;
    if (!node)
        node = &empty;
    faktor = node->GetDouble("faktor", 1.0);
    offset = node->GetDouble("offset", 0.0);
    minimum = Unbounded(node->GetDouble("minimum", -DBL_MAX));
    maximum = Unbounded(node->GetDouble("maximum", DBL_MAX));
}
