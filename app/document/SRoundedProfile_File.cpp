// The sketch in the project file: the corners of the contour (position and
// the radius asked for). The drawing, the markers and the ids are derived
// and made anew when the file is read.

#include "app/document/SRoundedProfile.h"

#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Basic/serialize/CArchiveValue.h"

#include <cmath>

namespace {

constexpr char kSketchNode[] = "sketcher";
constexpr char kCorners[] = "corners";

} // namespace

void SRoundedProfile::WriteText(CArchiveNode& root) const
{
    const std::vector<QPoint>& corners = outline.GetCorners();
    CArchiveNodeArray elements(corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) {
        elements[i].SetDouble("x", corners[i].x);
        elements[i].SetDouble("y", corners[i].y);
        elements[i].SetDouble("radius", corners[i].radius);
    }
    root.AddChild(kSketchNode).SetValue(kCorners, CArchiveValue::NodeArray(std::move(elements)));
}

bool SRoundedProfile::ReadText(const CArchiveNode& root)
{
    // Files written before the sketch was kept have no node: the project
    // starts from the default contour, as it always did.
    const CArchiveNode* node = root.GetChild(kSketchNode);
    const CArchiveNodeArray* elements = node ? node->GetNodeArray(kCorners) : nullptr;
    if (!elements)
        return false;
    std::vector<QPoint> corners;
    corners.reserve(elements->size());
    for (const CArchiveNode& element : *elements) {
        const double x = element.GetDouble("x", NAN);
        const double y = element.GetDouble("y", NAN);
        const double radius = element.GetDouble("radius", 0.0);
        // A corner without a finite position cannot be drawn or edited;
        // the rest of the contour still can.
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        corners.emplace_back(x, y, 0.0, std::isfinite(radius) && radius > 0.0 ? radius : 0.0);
    }
    outline.SetCorners(std::move(corners));
    drawingState = -1;
    selectedId = 0;
    DropDrawing();
    return true;
}
