/*
 * Keeps a sketched contour as a list of corners and lets the user draw, drag, dimension and edit
 * it. Mouse positions are converted to sketch coordinates first, then passed to the active tool;
 * dialogs change the contour through corner and dimension ids. The drawing and its markers are
 * derived from the outline: a change to the corners drops them, and the next Draw builds them
 * again. Pointers to dimensions therefore last only until the drawing is dropped, while ids are
 * looked up afresh on each call.
 */
#include "app/document/SRoundedProfile.h"

#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/util/NumberText.h"
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "app/document/CCADDocEx.h"
#include "app/document/ISketcherHost.h"
#include "drawing/dimension/BemCodes.h"
#include "drawing/dimension/CBem.h"
#include "drawing/templates/CSchablone.h"
#include "Lumo_Basic/profiles/CColorSetup.h"
#include "drawing/dimension/CBemGde.h"
#include "drawing/dimension/CBemVert.h"
#include "geometry/core/CGroupArray.h"
#include "render/DRAW_DESC.h"
#include "render/Draw.h"
#include "geometry/core/CMouseAttachment.h"

#include <cmath>

namespace {

// x runs along the axis and y is the distance from it, so a corner with y 30 stands for a height
// of 60.
struct SDefaultCorner {
    double x, y, radius;
};

// A bar with a waist: the contour a new sketch starts from.
constexpr SDefaultCorner kDefaultCorners[] = {
    {-100, 30, 0}, {-50, 30, 10}, {-40, 20, 25}, {40, 20, 25}, {50, 30, 10}, {100, 30, 0},
};

// Radius a newly clicked corner asks for.
constexpr double kClickedCornerRadius = 3.0;
// Closest a clicked point may come to the axis (mm).
constexpr double kMinClickHeight = 2.0;

// SetDimensionValue treats what passes here and is neither horizontal nor vertical as a radius, so
// a further kind needs its own case there.
bool IsSketchDimensionKind(std::uint8_t kind)
{
    return kind == BEM_KIND_HORZ || kind == BEM_KIND_VERT || kind == BEM_KIND_RADIUS;
}

} // namespace

SRoundedProfile::SRoundedProfile(int32_t id) : documentId(id)
{
    for (const SDefaultCorner& c : kDefaultCorners)
        outline.AddCorner(QPoint(c.x, c.y, 0.0, c.radius));
}

SRoundedProfile::~SRoundedProfile() = default;

// To be called after each change of the outline, since EnsureDrawing keeps an existing drawing as
// it is.
void SRoundedProfile::DropDrawing()
{
    drawing.reset();
    markers.reset();
}

// Screen y grows downwards, hence the reversed difference. With origin (400, 300) and scale 2, the
// pixel (500, 260) becomes (50, 20). Without a usable mapping the point is set to (0, 0), which
// also avoids dividing by zero.
void SRoundedProfile::SetCurrentPoint(int x, int y)
{
    SSketchMapping m;
    ISketcherHost* host = GetSketcherHost();
    if (!host || !host->GetSketchMapping(m) || m.scale == 0.0) {
        currentPoint[0] = currentPoint[1] = 0.0;
        return;
    }
    currentPoint[0] = (x - m.originX) / m.scale;
    currentPoint[1] = (m.originY - y) / m.scale;
}

// The drag tools call this after each step, so each movement is measured from the previous mouse
// position, not from where the drag began.
void SRoundedProfile::PressToCurrent()
{
    pressPoint[0] = currentPoint[0];
    pressPoint[1] = currentPoint[1];
}

// An expansion of 0.015 and a cooling of 0.005 give 1.01, so a point clicked at 50 is stored at
// 50.5. The factor is 1 when the coldWarm setting is on or no raw material can be reached. The
// plan is read under the document's lock.
double SRoundedProfile::ContourScaleFactor() const
{
    if (GetGlobalSettings().coldWarm)
        return 1.0;
    auto* doc = dynamic_cast<CCADDocEx*>(FindDocumentById(documentId));
    if (!doc)
        return 1.0;
    CPlanLockGuard lock(*doc);
    const CKaliberplan* plan = doc->GetPlan();
    if (!plan || !plan->rawMaterial)
        return 1.0;
    const SRawMaterialData& v = plan->rawMaterial->values;
    return 1.0 + v.expansion - v.cooling;
}

bool SRoundedProfile::HandleMouse(unsigned flags, int x, int y, int tool)
{
    SetCurrentPoint(x, y);
    switch (tool) {
    case kToolDrawContour:
        return DrawContour(flags);
    case kToolMarkerPressed:
        PressToCurrent();
        return false;
    case kToolDragCorner:
        return DragCorner();
    case kToolDragSegment:
        return DragSegment();
    case kToolEditDimension:
        return OpenDimensionDialog(x, y);
    default:
        return false;
    }
}

// The first click clears the old contour and only notes its point; the second adds that point and
// its own; later ones add one corner each. drawingState follows this as -1, 0 and 1, and a right
// click sets it back to -1.
bool SRoundedProfile::DrawContour(unsigned flags)
{
    if (flags & kRightButton) {
        drawingState = -1;
        return true;
    }
    if (!(flags & kLeftButton))
        return false;
    if (drawingState < 0) {
        outline.SetCorners({});
        DropDrawing();
        drawingState = 0;
        PressToCurrent();
        return true;
    }
    // The contour runs along the axis from left to right and keeps clear of it.
    if (pressPoint[0] > currentPoint[0] || std::fabs(currentPoint[1]) < kMinClickHeight) {
        MessageBeep(0);
        return false;
    }
    // Applied only to the stored corners; pressPoint and currentPoint stay unscaled, so the
    // comparison above stays in one measure.
    const double m = ContourScaleFactor();
    auto corner = [m](const double p[2]) { return QPoint(p[0] * m, p[1] * m, 0.0, kClickedCornerRadius); };
    if (drawingState == 0) {
        outline.AddCorner(corner(pressPoint));
        drawingState = 1;
    }
    outline.AddCorner(corner(currentPoint));
    DropDrawing();
    PressToCurrent();
    return false;
}

bool SRoundedProfile::DragCorner()
{
    const int i = outline.IndexOfPointId(selectedId);
    bool moved = false;
    const double dx = currentPoint[0] - pressPoint[0];
    const double dy = currentPoint[1] - pressPoint[1];
    if (i >= 0 && std::hypot(dx, dy) >= 1e-6) {
        const QPoint& c = outline.GetCorners()[static_cast<size_t>(i)];
        moved = outline.MoveCorner(i, CVertex(c.x + dx, c.y + dy, c.z));
        if (moved)
            DropDrawing();
    }
    // Done even when the move was refused, so the next step does not add up the refused distance.
    PressToCurrent();
    return moved;
}

bool SRoundedProfile::DragSegment()
{
    const int i = outline.IndexOfPointId(selectedId);
    bool moved = false;
    // An edge goes by the id of its right-hand corner, so index i means the edge from corner i - 1
    // to i, and corner 0 names none.
    if (i >= 1) {
        moved = outline.MoveEdge(i, CVektor(currentPoint[0] - pressPoint[0], currentPoint[1] - pressPoint[1], 0.0));
        if (moved)
            DropDrawing();
    }
    PressToCurrent();
    return moved;
}

// The id 0 stands for no dimension. The pointer belongs to the drawing and is invalid after
// DropDrawing.
CBem* SRoundedProfile::FindDimension(int32_t dimensionId) const
{
    if (!drawing || dimensionId == 0)
        return nullptr;
    for (const auto& d : drawing->annotations)
        if (d && d->id == dimensionId)
            return d.get();
    return nullptr;
}

// A dimension carries the point id of its corner, not an index, so it survives changes in the
// corner order; the result is negative if that corner is gone.
int SRoundedProfile::CornerOfDimension(const CBem& dimension) const
{
    return outline.IndexOfPointId(dimension.carriedWord);
}

bool SRoundedProfile::OpenDimensionDialog(int x, int y)
{
    const CBem* d = FindDimension(selectedId);
    if (!d || outline.GetCornerCount() < 2)
        return false;
    const int c = CornerOfDimension(*d);
    if (c < 0)
        return false;
    // A corner's actual radius is only known once the fillets were fitted.
    outline.UpdateCornerRadii();
    const auto& corners = outline.GetCorners();
    const QPoint& p = corners[static_cast<size_t>(c)];
    SDimensionDialogRequest r;
    r.dimensionId = d->id;
    r.upper = 1000.0;
    r.x = x;
    r.y = y;
    // On the default contour, the corner at x -50 after the one at -100 gives a length of 50, and
    // y 30 gives a height of 60. The first corner has no length, as nothing precedes it.
    switch (d->kind) {
    case BEM_KIND_HORZ:
        if (c < 1)
            return false;
        r.value = p.x - corners[static_cast<size_t>(c) - 1].x;
        r.lower = 0.1;
        break;
    case BEM_KIND_VERT:
        r.value = 2.0 * std::fabs(p.y);
        r.lower = 1.0;
        break;
    case BEM_KIND_RADIUS:
        r.value = std::fabs(p.effectiveRadius);
        r.lower = 1.0;
        break;
    default:
        return false;
    }
    r.oldValueSuffix = " " + DoubleToString(r.value, 1);
    ISketcherHost* host = GetSketcherHost();
    return host && host->ShowDimensionDialog(r);
}

// A negative index clears the whole contour; an index past the last corner changes nothing.
bool SRoundedProfile::DeleteCorner(int index)
{
    if (index < 0) {
        outline.SetCorners({});
    } else {
        if (index >= outline.GetCornerCount())
            return false;
        std::vector<QPoint> corners = outline.GetCorners();
        corners.erase(corners.begin() + index);
        outline.SetCorners(std::move(corners));
    }
    DropDrawing();
    return true;
}

// The id may name a corner or a dimension whose corner still exists. Anything else clears the
// selection, and the result then tells whether there was one.
bool SRoundedProfile::Select(int32_t id)
{
    bool found = id != 0 && outline.IndexOfPointId(id) >= 0;
    if (!found && id != 0)
        if (const CBem* d = FindDimension(id))
            found = CornerOfDimension(*d) >= 0;
    if (!found) {
        const bool had = selectedId != 0;
        selectedId = 0;
        return had;
    }
    if (markers) {
        markers->SetSelected(false);
        for (int k = 0; k < markers->GetSize(); ++k)
            if (CGeo* marker = markers->GetAt(k))
                if (const CMouseAttachment* a = marker->FindMouseAttachment(); a && a->GetItemId() == id)
                    marker->SetSelected(true);
    }
    const bool changed = selectedId != id;
    selectedId = id;
    return changed;
}

bool SRoundedProfile::SetSegmentLength(int32_t cornerId, double length)
{
    const int i = outline.IndexOfPointId(cornerId);
    // An edge of no positive length would reverse the corners' order.
    if (i < 1 || !std::isfinite(length) || length <= 0.0)
        return false;
    std::vector<QPoint> corners = outline.GetCorners();
    const size_t k = static_cast<size_t>(i);
    const double delta = length - (corners[k].x - corners[k - 1].x);
    if (delta == 0.0)
        return false;
    // Shifts the corner and all after it, so the later edges keep their length. On the default
    // contour, setting the edge from -100 to -50 to 60 gives a delta of 10: the corner moves to
    // -40 and the last one from 100 to 110.
    for (size_t j = k; j < corners.size(); ++j)
        corners[j].x += delta;
    outline.SetCorners(std::move(corners));
    DropDrawing();
    return true;
}

bool SRoundedProfile::SetDimensionValue(int32_t dimensionId, double value)
{
    const CBem* d = FindDimension(dimensionId);
    if (!d || !IsSketchDimensionKind(d->kind))
        return false;
    const int c = CornerOfDimension(*d);
    if (c < 0)
        return false;
    // The message carries any double: a length, height or radius that is not
    // a positive number would fold the contour onto the axis or reverse
    // its corners, so it changes nothing.
    if (!std::isfinite(value) || value <= 0.0)
        return false;
    const size_t k = static_cast<size_t>(c);
    const QPoint& p = outline.GetCorners()[k];
    switch (d->kind) {
    case BEM_KIND_HORZ:
        // By id: the call drops the drawing the dimension lives in.
        return SetSegmentLength(p.pointId, value);
    case BEM_KIND_VERT: {
        if (2.0 * p.y == value)
            return false;
        std::vector<QPoint> corners = outline.GetCorners();
        corners[k].y = value / 2.0;
        // Two neighbours of equal height share one height, drawn midway
        // between them: the value is both corners' height.
        const auto* height = dynamic_cast<const CBemVert*>(d);
        // A dimension drawn away from its corner's x is the shared kind. With corners at x -40 and
        // 40, both of height 40, it stands at 0; entering 50 sets both to y 25.
        if (height && k + 1 < corners.size() && std::fabs(height->p1.x - p.x) > 1e-9)
            corners[k + 1].y = value / 2.0;
        outline.SetCorners(std::move(corners));
        break;
    }
    default:
        // Compares with the radius asked for, while the dialog shows the fitted one. If 25 was
        // asked for and 18 fitted, entering 18 is a change.
        if (p.radius == value)
            return false;
        outline.SetCornerRadius(c, value);
        break;
    }
    DropDrawing();
    return true;
}

void SRoundedProfile::EnsureDrawing(const TemplateLayout& layout)
{
    // An existing drawing is kept, so another layout takes effect only after DropDrawing. Fewer
    // than two corners make no contour to draw.
    if (drawing || outline.GetCornerCount() < 2)
        return;
    std::unique_ptr<CSchablone> t(CSchablone::BuildProductView(outline));
    t->AddContourDimensions(outline, layout);
    drawing = std::move(t);
    markers.reset();
    BuildMarkers();
}

void SRoundedProfile::Draw(const DRAW_DESC& surface, const TemplateLayout& layout)
{
    EnsureDrawing(layout);
    if (!drawing)
        return;
    // A copy, so that the screen colours set here do not reach the caller's description.
    DRAW_DESC desc = surface;
    desc.colorSetup = static_cast<unsigned>(lumo::GetColorSetupIdFor(OUTPUT_SCREEN));
    // The leading :: is needed because the member Draw hides the free function of that name.
    if (drawing->geometry)
        ::Draw(drawing->geometry.get(), &desc);
    for (const auto& d : drawing->annotations) {
        if (!d || !d->visible)
            continue;
        for (const auto& item : d->items)
            if (auto* gde = dynamic_cast<CBemGde*>(item.get()))
                ::DrawBem(gde, &desc);
    }
}
