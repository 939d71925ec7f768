// Picking and selection: what is under the cursor, clicks and boxes that
// select, the hover highlight, the context menus and the selection commands.

#include "app/view/CCADViewEx.h"
#include "app/view/IViewPaneHook.h"

#include "app/document/CCADDocEx.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/util/IdCounter.h"
#include "geometry/core/BoundingBox.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/mesh/CTrirep.h"
#include "render/CCoordSymbol.h"
#include "render/CGLRenderContext.h"
#include "Lumo_Techno/massdis/diagram/CMassDisDiagram.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Queues a change event for one entity. The callers below pass kind 20 after a selection change
// and kind 21 after a highlight change. When the whole selection may have changed, the uid is that
// of the shown root.
void PostGeoChange(int kind, int documentId, UID uid)
{
    CEventManager::GetInstance().PostEvent(std::make_unique<CGeoChangedEvent>(kind, documentId, uid));
}

// The axis code of a vector's dominant component (negative codes 4-6).
int DominantAxisCode(double x, double y, double z)
{
    const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    // Ties go to the earlier axis, since the comparisons accept equality: (0.7, 0.7, 0) gives 1,
    // and (0, -0.7, 0.7) gives 5. A zero vector also ends up as 1.
    if (ax >= ay && ax >= az)
        return x >= 0 ? 1 : 4;
    if (ay >= az)
        return y >= 0 ? 2 : 5;
    return z >= 0 ? 3 : 6;
}

// Turns a code from DominantAxisCode back into a signed unit vector. The sign depends only on the
// code being above 3, and any axis other than 0 or 1 is taken as Z.
CVektor UnitOfCode(int code)
{
    const double s = code > 3 ? -1.0 : 1.0;
    switch (AxisOfCode(code)) {
    case 0: return CVektor(s, 0, 0);
    case 1: return CVektor(0, s, 0);
    default: return CVektor(0, 0, s);
    }
}

// The direction the view looks along after a click on a part of the axis
// triad: the +X, +Y arrows, letters and box faces look along their axis, the
// left, bottom and back faces against it, the rest along +Z.
CVektor TriadDirection(GeoIdent ident)
{
    switch (ident) {
    case SYMBOL_ARROW_X: case SYMBOL_LETTER_X: case SYMBOL_BOX_RIGHT: return CVektor(1, 0, 0);
    case SYMBOL_ARROW_Y: case SYMBOL_LETTER_Y: case SYMBOL_BOX_TOP: return CVektor(0, 1, 0);
    case SYMBOL_BOX_LEFT: return CVektor(-1, 0, 0);
    case SYMBOL_BOX_BOTTOM: return CVektor(0, -1, 0);
    case SYMBOL_BOX_BACK: return CVektor(0, 0, -1);
    default: return CVektor(0, 0, 1);
    }
}

// What a click selects in the CAD geometry: surfaces, and the meshes that
// stand for whole parts read from STL files.
bool IsSelectableShape(const CGeo* e)
{
    return e && (e->IsSurface() || e->GetType() == GT_TRIREP);
}

// Whether a surface lies in the client box: its projected bounding box
// overlaps the box and at least one of its mesh vertices lies strictly
// inside it.
bool RectHitTest(const CGeo& entity, const CGLRenderContext& rc, double left, double top, double right,
                 double bottom)
{
    if (!entity.IsSurface())
        return false;
    const double W = rc.Width();
    const double H = rc.Height();
    BoundingBox box = entity.GetBoundingBox();
    rc.ProjectBoundingBox(box);
    // Normalised x runs from -1 to 1 and maps to pixels as (x + 1) / 2 * W: with W = 800, x = 0.5
    // lies at pixel 600. This cheap test rejects far surfaces before their vertices are
    // transformed.
    if ((box.xmin + 1) / 2 * W > right || left > (box.xmax + 1) / 2 * W)
        return false;
    // Client y grows downwards, so the box's ymax is its upper edge on the screen: with H = 600,
    // ymax = 0.5 lies at pixel 150.
    if ((1 - (box.ymax + 1) / 2) * H > bottom || top > (1 - (box.ymin + 1) / 2) * H)
        return false;
    // Without a mesh there are no vertices to test, so the surface does not count as hit even if
    // its box overlaps.
    const CTrirep* mesh = entity.GetTrirep();
    if (!mesh)
        return false;
    const CGLCameraState& camera = rc.Camera();
    // The vertex is taken by value because TransformPoint changes its argument in place; a
    // reference would distort the stored mesh. The order rotation, view, projection must stay, as
    // each step works on the result of the one before.
    for (CVertex p : mesh->vertices) {
        TransformPoint(p, camera.rotation);
        TransformPoint(p, camera.view);
        TransformPoint(p, camera.projection);
        const double x = W * (p.x + 1) / 2;
        const double y = H * (1 - (p.y + 1) / 2);
        // The comparisons are strict, so a vertex on the border does not count, and a box without
        // width or height catches nothing.
        if (left < x && x < right && top < y && y < bottom)
            return true;
    }
    return false;
}

} // namespace

// Handles a click at a client point, which either turns the view by the axis triad or changes the
// selection. True means that something changed; OnLButtonUp repaints on it.
bool CCADViewEx::PickAt(unsigned keyFlags, SViewPoint p)
{
    if (!m_document || !m_renderContext)
        return false;
    const auto [w, h] = m_host.ClientSize();
    if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h)
        return false; // outside the window nothing is under the cursor
    // The pick yields a uid, not a pointer, so an entity deleted in the meantime is simply not
    // found.
    CGeo* entity = CGeo::FindByUIDGlobal(m_renderContext->ReadPickAt(p.x, p.y));
    if (!entity)
        return false; // the background, or an entity gone since the frame
    // The triad must be tested before the selection: handed on to SelectGeoGroup, a click on it
    // without Shift or Ctrl would clear the selection. It also works in view modes without
    // CAP_PICK, which is checked only there.
    if (const CGroupArray* symbol = CCoordSymbol::Get(); symbol && symbol->Contains(entity)) {
        LookAlong(TriadDirection(entity->GetIdent()));
        return true;
    }
    if (!SelectGeoGroup(keyFlags, entity))
        return false;
    m_document->UpdateAllViews(this, 0x04);
    return true;
}

// Applies a click to the shown geometry. A plain click replaces the selection, Ctrl adds the
// entity to it, and Shift takes the entity away, also when Ctrl is held with it. The result tells
// whether the selection was touched, not whether the entity was accepted.
bool CCADViewEx::SelectGeoGroup(unsigned keyFlags, CGeo* picked)
{
    if (!m_document || !(m_viewMode.caps & CAP_PICK))
        return false;
    CGeo* shown = GetDisplayedGeometry();
    if (!shown)
        return false;
    bool result = false;
    // The clearing comes before the entity is checked, so a plain click on something outside the
    // shown geometry still empties the selection and returns true.
    if (!(keyFlags & (MK_SHIFT_KEY | MK_CONTROL_KEY))) {
        shown->SetSelected(false);
        result = true;
    }
    auto* group = dynamic_cast<CGroupArray*>(shown);
    const bool hasShape = shown->FindIf([](const CGeo* e) { return IsSelectableShape(e); }) != nullptr;
    // The owner search makes sure that the entity belongs to the geometry shown now, as the uid
    // lookup in PickAt is global and may find entities from elsewhere.
    if (!picked || !group || !hasShape || !FindOwnerGroup(picked, shown))
        return result;
    const bool select = !(keyFlags & MK_SHIFT_KEY);
    picked->SetSelected(select);
    result = true;
    if (m_viewMode.mode == VIEWMODE_CAD) {
        const UID uid = picked->GetUID();
        PostGeoChange(20, m_document->GetDocumentId(), uid);
        // The page shows what is selected now: a Shift+click that took the
        // entity away announces nothing (the shown page follows the change
        // event), since the explorer would select what it is told of.
        if (uid != 0 && select) {
            SSelectionIdent ident;
            ident.kind = SELKIND_GEOMETRY;
            ident.serial = DrawGlobalId();
            ident.documentId = static_cast<uint32_t>(m_document->GetDocumentId());
            ident.objectId = static_cast<int32_t>(uid);
            ident.index1 = -1;
            CSelectionEvent event(ident);
            CEventManager::GetInstance().SendEvent(event);
        }
    }
    return result;
}

// Replaces the selection with the surfaces found by RectHitTest. The modifier keys play no part
// here, and a box that hits nothing leaves everything deselected.
void CCADViewEx::SelectGeoByRect(SViewPoint a, SViewPoint b)
{
    CGeo* shown = GetDisplayedGeometry();
    if (!shown || !m_renderContext || !m_document)
        return;
    // The corners may come in any order: a drag from (300, 200) to (100, 50) gives left 100, right
    // 300, top 50 and bottom 200.
    const double left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const double top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    const CGLRenderContext& rc = *m_renderContext;
    std::unique_ptr<CGroupArray> hits(shown->CollectIf(
        [&](const CGeo* e) { return e && RectHitTest(*e, rc, left, top, right, bottom); }));
    shown->SetSelected(false);
    if (hits) {
        hits->SetSelected(true);
        // The group is only a temporary list, while the entities still belong to the shown
        // geometry. They must be detached before the unique_ptr destroys the group.
        hits->DetachMembers();
    }
    // One event for the shown root stands for the whole change, instead of one for each surface.
    PostGeoChange(20, m_document->GetDocumentId(), shown->GetUID());
    Invalidate();
}

// Turns the camera to look along an axis, or against it with Shift held, while keeping the
// screen's horizontal as near as possible to the present one.
void CCADViewEx::LookAlong(const CVektor& direction)
{
    if (!m_renderContext)
        return;
    const CTransform& r = m_renderContext->Camera().rotation;
    // The first two rows of the rotation are the model directions that now run along the screen's
    // horizontal and vertical; a and b are the axes nearest to them.
    const int a = DominantAxisCode(r(0, 0), r(0, 1), r(0, 2));
    const int b = DominantAxisCode(r(1, 0), r(1, 1), r(1, 2));
    CVektor d = direction;
    if (m_host.IsModifierDown(ViewModifier::Shift))
        d = d * -1.0;
    CVektor s = UnitOfCode(a);
    const CVektor ds = Cross(d, s);
    // If the present horizontal is parallel to the new viewing direction, the cross product
    // vanishes and s is derived from the vertical instead. With d = +X, a = 1 and b = 2, s becomes
    // (0, 0, -1).
    if (ds.x * ds.x + ds.y * ds.y + ds.z * ds.z < 1e-6)
        s = Cross(UnitOfCode(b), d);
    // The screen's depth axis points at the viewer: looking along d puts -d
    // there; s becomes the horizontal axis, the vertical one completes it.
    const CVektor z = d * -1.0;
    const CVektor y = Cross(z, s);
    const CVektor x = Cross(y, z);
    // The rotation is passed as two axis codes. For d = +Z and a = 1, z is (0, 0, -1), y is (0,
    // -1, 0) and x is (1, 0, 0), which gives the codes 1 and 5.
    m_renderContext->SetRotation(DominantAxisCode(x.x, x.y, x.z), DominantAxisCode(y.x, y.y, y.z), 0, 0);
    ResizeToClient();
}

// Moves the hover highlight to the entity under the cursor. It does not repaint by itself; true
// tells the caller that the highlight changed.
bool CCADViewEx::UpdateHover(SViewPoint p)
{
    if (!(m_viewMode.caps & CAP_PICK) || !m_renderContext || !m_document)
        return false;
    const auto [w, h] = m_host.ClientSize();
    const bool inside = p.x >= 0 && p.y >= 0 && p.x < w && p.y < h;
    // A point outside the client area counts as uid 0, the same as the background, so the old
    // highlight goes out.
    const UID uid = inside ? m_renderContext->ReadPickAt(p.x, p.y) : 0;
    // Moving within the same entity ends here, so no events are posted for it.
    if (uid == m_hoverUid)
        return false;
    const int documentId = m_document->GetDocumentId();
    // The old entity is looked up again by its uid, since it may have been deleted while
    // highlighted.
    if (CGeo* old = CGeo::FindByUIDGlobal(m_hoverUid)) {
        old->SetHighlighted(false);
        PostGeoChange(21, documentId, m_hoverUid);
    }
    if (CGeo* now = CGeo::FindByUIDGlobal(uid)) {
        now->SetHighlighted(true);
        PostGeoChange(21, documentId, uid);
    }
    m_hoverUid = uid;
    return true;
}

void CCADViewEx::OnMouseLeave()
{
    // With a press pending, leaving only drops the press and keeps the highlight. The release that
    // follows then finds no pressed entity and selects nothing in the geometry.
    if (m_pressUid != 0) {
        m_pressUid = 0;
        return;
    }
    if (CGeo* old = CGeo::FindByUIDGlobal(m_hoverUid)) {
        old->SetHighlighted(false);
        if (m_document)
            PostGeoChange(21, m_document->GetDocumentId(), m_hoverUid);
    }
    m_hoverUid = 0;
    Invalidate();
}

// Ends a left click and hands it to the first handler that fits the view mode and the active tool.
// Ordinary picking comes last and needs a press that began on an entity.
void CCADViewEx::OnLButtonUp(unsigned keyFlags, SViewPoint p)
{
    m_buttons &= ~0x1u;
    if (!m_document)
        return;
    const bool onEntity = m_pressUid != 0;
    const int mode = m_viewMode.mode;
    // In the diagram an active tool takes the click first; curves are picked only with no tool
    // active and in navigation state 1.
    if (mode == VIEWMODE_DIAGRAM && m_diagram) {
        if (m_activeTool == CMassDisDiagram::TOOL_SKETCH_TARGET) {
            OnSketchClick(p);
        } else if (m_activeTool != 0) {
            // The label tools add labels on clicks; they are stored with
            // the project.
            if (RunDiagramTool(p, CMassDisDiagram::TOOL_CLICK)) {
                m_document->NoteUserEdit();
                Invalidate();
            }
        } else if (m_navState == 1) {
            // A curve number of 0 means that none was hit, in which case the properties page is
            // cleared instead.
            if (const int curve = m_diagram->PickCurve(p.x, p.y)) {
                SSelectionIdent ident;
                ident.kind = SELKIND_MASSDIS_CURVE;
                ident.serial = DrawGlobalId();
                ident.documentId = static_cast<uint32_t>(m_document->GetDocumentId());
                ident.objectId = curve;
                ident.index1 = -1;
                CSelectionEvent event(ident);
                CEventManager::GetInstance().SendEvent(event);
            } else if (IViewPaneHook* hook = GetViewPaneHook()) {
                hook->ClearPropertiesPage(); // a click beside every curve
            }
            Invalidate();
        }
        return;
    }
    if (mode == VIEWMODE_DIGITIZE) {
        OnDigitizeLButtonUp(p);
        return;
    }
    if (mode == VIEWMODE_CAD && m_activeTool == TOOL_SPINE_LINE) {
        AddSpineLinePoint(p);
        return;
    }
    if (mode == VIEWMODE_SHEET)
        return;
    // When SelectPlanItem returns false, the click goes on to the ordinary picking below.
    if (mode == VIEWMODE_PLAN && onEntity && SelectPlanItem(m_pressUid))
        return;
    if (!onEntity)
        return;
    if (m_navState == 1) {
        // The release counts as a click only at exactly the pressed point; the test stands first
        // so that PickAt, which changes the selection, does not run after a drag.
        if (p == m_pressPoint && PickAt(keyFlags, p))
            Invalidate();
    } else if (m_navState == 4) {
        m_navState = 1;
        Invalidate();
    }
}

// Announces the plan item that a clicked body stands for. It returns false without sending
// anything if the body is gone, has a negative index, or there is no plan.
bool CCADViewEx::SelectPlanItem(uint64_t uid)
{
    const CGeo* body = CGeo::FindByUIDGlobal(uid);
    if (!body || body->GetIdentIndex() < 0)
        return false;
    SSelectionIdent ident;
    {
        // The inner block limits the lock to reading the plan, and ends before the event is sent.
        CPlanLockGuard lock(*m_document);
        const CKaliberplan* plan = m_document->GetPlan();
        if (!plan)
            return false;
        const auto [p0, q0] = plan->FindSelectedPosition();
        // An index above the product count names no product, so the plan's selected position takes
        // its place: with 12 products, index 7 stays 7 and index 15 becomes p0.
        const int g = body->GetIdentIndex() > plan->GetProductCount() ? p0 : body->GetIdentIndex();
        ident.kind = g == 0 ? SELKIND_FIRST_PRODUCT : SELKIND_PASS_ITEM;
        ident.index1 = g;
        // A negative q0 is raised to 0, so index2 is never below zero.
        ident.index2 = std::max(q0, 0);
    }
    ident.serial = DrawGlobalId();
    ident.documentId = static_cast<uint32_t>(m_document->GetDocumentId());
    ident.objectId = 0;
    // Sent without the plan lock: the pages it opens lock the plan themselves.
    CSelectionEvent event(ident);
    CEventManager::GetInstance().SendEvent(event);
    return true;
}

void CCADViewEx::OnRButtonUp(unsigned, SViewPoint p)
{
    m_buttons &= ~0x2u;
    if (!m_document)
        return;
    if (m_viewMode.mode == VIEWMODE_CAD && m_activeTool == TOOL_SPINE_LINE) {
        FinishSpineLine(); // no menu: the right click ends the sketch
        return;
    }
    ShowContextMenu(p);
}

// Builds the menu for the current mode, shows it and carries out the choice. The digitize mode and
// the 3D tools view have menus of their own and return early.
void CCADViewEx::ShowContextMenu(SViewPoint p)
{
    std::vector<SViewMenuItem> items;
    const int mode = m_viewMode.mode;
    uint64_t menuTarget = 0; // the geometry the menu's Select commands start from
    if (mode == VIEWMODE_DIGITIZE) {
        ShowDigitizeMenu(p);
        return;
    }
    if (mode == VIEWMODE_CAD) {
        if (m_activeTool == 7 || m_navState != 1 || !(m_viewMode.caps & CAP_CAMERA_3D))
            return;
        CGeo* shown = GetDisplayedGeometry();
        if (!shown)
            return;
        // The right click first selects like a plain left click, so the menu applies to the entity
        // under the cursor. On the background PickAt returns before it clears anything.
        PickAt(0, p);
        std::unique_ptr<CGroupArray> surfaces(
            shown->CollectIf([](const CGeo* e) { return IsSelectableShape(e) && e->IsSelected(); }));
        if (!surfaces || surfaces->GetSize() == 0)
            return;
        // The first selected shape alone decides the check mark of "Visible", even if the others
        // differ from it.
        const bool visible = surfaces->GetAt(0) && surfaces->GetAt(0)->IsVisible();
        menuTarget = surfaces->GetAt(0) ? surfaces->GetAt(0)->GetUID() : 0;
        // On the background the selection stays; on an entity it is the one clicked.
        if (m_renderContext)
            if (const CGeo* under = CGeo::FindByUIDGlobal(m_renderContext->ReadPickAt(p.x, p.y));
                under && under->IsSelected() && shown->Contains(under))
                menuTarget = under->GetUID();
        // As in SelectGeoByRect, the members are released before the temporary group is destroyed;
        // the entities stay with the shown geometry.
        surfaces->DetachMembers();
        items = {{19011, "Visible", visible, {}}, {19012, "Copy", false, {}},  {19013, "Cut", false, {}},
                 {19014, "Paste", false, {}},     {19015, "Delete", false, {}},
                 {0, "Select", false, {{19016, "Same Color", false, {}}, {19017, "Same Type", false, {}},
                                       {19018, "Siblings", false, {}}, {19019, "Parent Group", false, {}}}}};
    } else if (mode == VIEWMODE_PLAN && m_show2D) {
        items = {{33176, "Cross section", m_planView2D == 1, {}}, {33177, "Side view", m_planView2D != 1, {}}};
    } else if (mode == VIEWMODE_TOOLS && m_show2D) {
        // The check marks compare with the view number each entry stands for, which does not
        // follow the order of the entries. The drawing options in the submenu are independent
        // bits, so several can be checked at once.
        items = {{33178, "Cross section", m_toolView2D == 3, {}},
                 {33180, "Center cross section top", m_toolView2D == 5, {}},
                 {33179, "Center cross section bottom", m_toolView2D == 4, {}},
                 {33182, "Front view top", m_toolView2D == 7, {}},
                 {33181, "Front view bottom", m_toolView2D == 6, {}},
                 {0,
                  "2D drawing",
                  false,
                  {{33192, "Previous pass", (m_drawing2DFlags & 0x08) != 0, {}},
                   {33191, "Product contour", (m_drawing2DFlags & 0x04) != 0, {}},
                   {33193, "Show segment break points", (m_drawing2DFlags & 0x01) != 0, {}},
                   {33194, "Show dimensioning", (m_drawing2DFlags & 0x02) != 0, {}},
                   {33183, "Flat tool segment", (m_drawing2DFlags & 0x10) != 0, {}}}}};
    } else if (mode == VIEWMODE_TOOLS && Is3DState()) {
        ShowViewSetupMenu(p);
        return;
    } else if (mode == VIEWMODE_SHEET) {
        items = {{33187, "First page", false, {}},
                 {33188, "Previous page", false, {}},
                 {33189, "Next page", false, {}},
                 {33190, "Last page", false, {}}};
    } else {
        return;
    }
    // A result of 0 runs no command. "Visible" acts on all selected surfaces through the document,
    // the other CAD entries start from menuTarget, and the remaining menus go through OnCommand.
    const int chosen = m_host.PopupMenu(items, p.x, p.y);
    if (chosen == CMD_GEO_VISIBLE && m_document)
        m_document->ToggleSelectedSurfacesVisible();
    else if (mode == VIEWMODE_CAD && chosen != 0)
        GeometryMenuCommand(chosen, menuTarget);
    else if (chosen != 0)
        OnCommand(chosen);
}

void CCADViewEx::GeometryMenuCommand(int id, uint64_t target)
{
    // The explorer's geometry rows carry these commands (copy, cut, paste,
    // delete, the Select extensions): the menu here offers the same.
    if (IViewPaneHook* hook = GetViewPaneHook(); hook && m_document && target != 0)
        hook->GeometryCommand(m_document->GetDocumentId(), target, id);
    Invalidate();
}

// Runs the selection commands on the whole shown geometry, in CAD mode only. False means that the
// command was not handled here.
bool CCADViewEx::SelectionCommand(int id)
{
    CGeo* shown = GetDisplayedGeometry();
    if (m_viewMode.mode != VIEWMODE_CAD || !shown)
        return false;
    switch (id) {
    case CMD_SELECT_ALL: shown->SetSelected(true); break;
    case CMD_SELECT_NONE: shown->SetSelected(false); break;
    case CMD_INVERT_SELECTION: shown->ToggleSelected(); break;
    case CMD_SELECT_HIDDEN:
        // The selection is cleared first, so that no visible entity stays selected beside the
        // hidden ones.
        shown->SetSelected(false);
        shown->SelectHidden();
        break;
    default: return false;
    }
    // Reached only after a handled command, as the default case returns before it; the root's uid
    // stands for the whole change, as with the box.
    PostGeoChange(20, m_document->GetDocumentId(), shown->GetUID());
    Invalidate();
    return true;
}
