// The sketcher's markers: flat pick patches over every segment, over every
// corner above and below the axis and over every dimension text, each with
// the mouse handler that tells the view what was grabbed.

#include "app/document/CSketcherMouseAttachments.h"
#include "app/document/SRoundedProfile.h"

#include "Lumo_Basic/util/IdCounter.h"
#include "drawing/dimension/BemCodes.h"
#include "drawing/dimension/CBem.h"
#include "drawing/dimension/CBemGde.h"
#include "drawing/templates/CSchablone.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/surfaces/CBezSurf.h"

#include <cmath>
#include <string>

namespace {

constexpr double kSegmentStripWidth = 0.8;
constexpr double kCornerSquare = 2.0;
// Lifts above the drawing so that the patches win the pick: corners over
// segments over the contour.
constexpr double kSegmentLift = 1.0;
constexpr double kCornerLift = 2.0;
constexpr std::uint32_t kMarkerColor = 0xFFFFAA;

char CodeOfDimensionKind(std::uint8_t kind)
{
    switch (kind) {
    case BEM_KIND_HORZ: return kMarkerLength;
    case BEM_KIND_VERT: return kMarkerHeight;
    case BEM_KIND_RADIUS: return kMarkerRadius;
    default: return 0;
    }
}

CBezSurf* SegmentMarker(const QPoint& p, const QPoint& q, int number)
{
    const CVektor d(q.x - p.x, q.y - p.y, q.z - p.z);
    CVektor s(-d.y, d.x, 0.0);
    const double length = std::hypot(d.x, d.y);
    if (length >= 1e-20)
        s = (1.0 / length) * s;
    s = kSegmentStripWidth * s;
    auto* patch = new CBezSurf(p.Position() - 0.5 * s, d, s, "Marker_Top_" + std::to_string(number));
    return patch;
}

// The patch over a dimension's first text, null for a dimension without
// text.
CBezSurf* DimensionMarker(const CBem& dimension)
{
    CVertex origin(0.0, 0.0, 0.0);
    for (const auto& item : dimension.items) {
        if (!item || item->style.itemType != BEM_ITEM_TEXT)
            continue;
        const BoundingBox2D box = item->GetTextBox(1.0);
        const double a = item->style.textAngle;
        const double c = std::cos(a);
        const double s = std::sin(a);
        const CBemGde* text = static_cast<const CBemGde*>(item.get());
        origin = CVertex(c * box.xmin - s * box.ymin + text->p1.x, s * box.xmin + c * box.ymin + text->p1.y, text->p1.z);
        break;
    }
    const auto [w, h] = dimension.ComputeDimensionTextCorners(1.0);
    return new CBezSurf(origin, w, h, "Bem");
}

} // namespace

void SRoundedProfile::BuildMarkers()
{
    const int n = outline.GetCornerCount();
    if (markers || n < 2)
        return;
    auto group = std::make_unique<CGroupArray>();
    group->SetName("Marker");
    const auto& corners = outline.GetCorners();

    for (int k = 1; k < n; ++k) {
        const QPoint& q = corners[static_cast<size_t>(k)];
        CBezSurf* patch = SegmentMarker(corners[static_cast<size_t>(k) - 1], q, k);
        patch->AddAttachment(new CSketcherPointMoveMouseAttachment(kMarkerSegment, documentId, q.pointId));
        patch->Translate(CVektor(0.0, 0.0, kSegmentLift));
        group->Add(patch);
    }
    for (int k = 0; k < n; ++k) {
        const QPoint& c = corners[static_cast<size_t>(k)];
        // One handler id for both markers of a corner: they are one handle.
        const std::int32_t shared = DrawGlobalId();
        const CVertex centres[2] = {CVertex(c.x, c.y, c.z), CVertex(c.x, -c.y, 0.0)};
        const char* names[2] = {"Marker_Top_", "Marker_Bot_"};
        for (int side = 0; side < 2; ++side) {
            CBezSurf* patch =
                CBezSurf::CBezSurfRect(centres[side], kCornerSquare, kCornerSquare, names[side] + std::to_string(k));
            patch->AddAttachment(
                new CSketcherPointMoveMouseAttachment(kMarkerCorner, shared, documentId, c.pointId));
            patch->Translate(CVektor(0.0, 0.0, kCornerLift));
            group->Add(patch);
        }
    }
    if (drawing) {
        for (const auto& d : drawing->annotations) {
            if (!d || !d->visible)
                continue;
            const char code = CodeOfDimensionKind(d->kind);
            if (!code)
                continue;
            CBezSurf* patch = DimensionMarker(*d);
            patch->AddAttachment(new CSketcherDimChangedMouseAttachment(code, documentId, d->id));
            group->Add(patch);
        }
    }
    group->SetColor(kMarkerColor);
    group->SetVisible(0);
    markers = std::move(group);
}
