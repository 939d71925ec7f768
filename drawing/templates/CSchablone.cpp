/*
 * Keeps one 2D drawing as a geometry group and a list of annotations, and applies copying,
 * scaling, visibility, measuring and selection to it. Both containers own what AddGeometry and
 * AddDimension hand them, and the walks over them skip null entries. Scaling has to move the
 * geometry, the stored side-view stations and the annotations together, or later dimensioning
 * would start from stale sizes.
 */
#include "drawing/templates/CSchablone.h"

#include "drawing/dimension/CBem.h"
#include "drawing/templates/TemplateRoles.h"
#include "geometry/core/BoundingBox.h"
#include "geometry/core/CGroupArray.h"

#include <algorithm>
#include <cmath>

KS_IMPLEMENT_DYNCREATE(CSchablone, CObject)

CSchablone::CSchablone() = default;

// The product and position pointers are shared with the source, so a copy must not outlive them
// either; geometry and annotations are duplicated and can be scaled on their own.
CSchablone::CSchablone(const CSchablone& other)
    : CObject(), IPassTemplate(), kind(other.kind), cold(other.cold), name(other.name), product(other.product),
      position(other.position), sideViewStations(other.sideViewStations), sideViewSymmetric(other.sideViewSymmetric),
      sideViewLine(other.sideViewLine), valuePerUnit(other.valuePerUnit)
{
    if (other.geometry)
        geometry = std::make_unique<CGroupArray>(*other.geometry);
    annotations.reserve(other.annotations.size());
    for (const auto& annotation : other.annotations) {
        // A kind without a clone cannot be carried over; leaving a null in
        // the list would only break every later walk over it.
        if (!annotation)
            continue;
        if (CBem* clone = annotation->Clone())
            annotations.emplace_back(clone);
    }
}

CSchablone::~CSchablone() = default;

namespace {

// A chain of curves (a contour) is drawn element by element, each in its own
// colour: elements without one would be drawn in the screen's wire colour,
// which is the paper's white, and the contour would vanish from the sheet.
void GiveMembersTheGroupsColour(CGeo& entity)
{
    auto* group = dynamic_cast<CGroupArray*>(&entity);
    if (!group || group->GetColor() == kColorNone)
        return;
    for (CGeo* member : group->GetMembers()) {
        if (!member)
            continue;
        if (member->GetColor() == kColorNone)
            member->SetColor(group->GetColor());
        // Runs after the member has received its colour, so that a nested chain can pass it on to
        // its own members.
        GiveMembersTheGroupsColour(*member);
    }
}

} // namespace

// The pointer is held by owned until the group has accepted it, so an exception on the way does
// not leak the entity.
void CSchablone::AddGeometry(CGeo* entity)
{
    std::unique_ptr<CGeo> owned(entity);
    if (!owned)
        return;
    GiveMembersTheGroupsColour(*owned);
    if (!geometry)
        geometry = std::make_unique<CGroupArray>();
    geometry->Add(owned.get());
    owned.release();
}

void CSchablone::AddDimension(CBem* annotation)
{
    std::unique_ptr<CBem> owned(annotation);
    if (owned)
        annotations.push_back(std::move(owned));
}

void CSchablone::SetVisibleParts(int mask)
{
    if (geometry)
        for (CGeo* member : geometry->GetMembers()) {
            if (!member)
                continue;
            bool visible = true;
            if (member->GetIdent() == ROLE_PRODUCT)
                visible = (mask & PART_PRODUCT) != 0;
            else if (member->GetIdent() == ROLE_PREVIOUS)
                visible = (mask & PART_PREVIOUS) != 0;
            member->SetVisible((visible ? 1u : 0u) | 0x1000u);
        }
    const bool annotationsShown = (mask & PART_ANNOTATIONS) != 0;
    // Flags need both bits: PART_FLAGS without PART_ANNOTATIONS shows none.
    const bool flagsShown = annotationsShown && (mask & PART_FLAGS) != 0;
    for (const auto& annotation : annotations)
        if (annotation)
            annotation->visible = annotation->kind == BEM_KIND_FLAG ? flagsShown : annotationsShown;
}

BoundingBox2D CSchablone::GetBoundingBox(bool withAnnotations) const
{
    BoundingBox2D box;
    if (!geometry)
        return box;
    const BoundingBox b = geometry->GetBoundingBox();
    // A group with nothing in it gives a point at the origin, which differs from the empty box
    // returned without a group.
    if (b.IsEmpty()) {
        box = BoundingBox2D{0.0, 0.0, 0.0, 0.0};
    } else {
        box.Add(b.xmin, b.ymin);
        box.Add(b.xmax, b.ymax);
    }
    if (withAnnotations)
        for (const auto& annotation : annotations)
            if (annotation)
                box.Add(annotation->GetBoundingBox());
    return box;
}

void CSchablone::Scale(double factor, bool scaleValues)
{
    if (std::fabs(factor - 1.0) < 1e-6)
        return;
    if (geometry)
        geometry->Scale(CVertex(factor, factor, factor));
    for (SSideViewStation& s : sideViewStations) {
        s.x *= factor;
        s.l *= factor;
        s.u *= factor;
    }
    sideViewLine *= factor;
    // Keeps the shown value when only the drawing scale changes: at factor 0.5 a length of 100
    // becomes 50 and valuePerUnit goes from 1 to 2, so 50 * 2 still shows 100.
    if (!scaleValues)
        valuePerUnit /= factor;
    for (const auto& annotation : annotations) {
        if (!annotation)
            continue;
        annotation->Scale(factor, scaleValues);
        // The annotation's drawn lines are derived from its data and have to follow the new size.
        annotation->RebuildGeometry();
    }
}

bool CSchablone::SetSelection(GeoIdent ident, int index, bool /*select*/)
{
    if (!geometry)
        return false;
    CGeo* member = geometry->FindIf(
        [&](const CGeo* g) { return g && g->GetIdent() == ident && g->GetIdentIndex() == index; });
    if (!member)
        return false;
    // A member that is already selected leaves the rest of the selection alone, so a multiple
    // selection survives picking one of its members again.
    if (!member->IsSelected())
        geometry->SetSelected(false);
    member->SetSelected(true);
    return true;
}

std::unique_ptr<IPassTemplate> CSchablone::Copy() const
{
    return std::make_unique<CSchablone>(*this);
}
