// The view commands: display styles, the 2D presentation, hidden geometry,
// navigation states, standard viewpoints, iso modes, the 2D drawing
// contents, sheet pages, diagram tools and the page commands, with the
// enabled state and check mark of each.

#include "app/view/CCADViewEx.h"
#include "app/view/IViewPaneHook.h"

#include "app/document/CCADDocEx.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/profiles/IsoColorSettings.h"
#include "render/CGLRenderContext.h"
#include "render/IsoColors.h"
#include "Lumo_Techno/massdis/diagram/CMassDisDiagram.h"
#include "drawing/sheet/C2DTemplateContainer.h"

#include <algorithm>
#include <memory>

namespace {

// One row per standard viewpoint command. The axis pair and the two angles go to SetRotation of
// the render context unchanged. The table is indexed by the distance of the id from
// CMD_STANDARD_VIEW_FIRST, so rows must stay in command order and without gaps.
struct SStandardView {
    int axis1, axis2;
    double angle1, angle2;
};

// Commands 20700-20712.
constexpr SStandardView kStandardViews[] = {
    {1, 2, 0, 0}, {1, 2, 0, 0},   {1, 5, 0, 0},     {1, 3, 0, 0},   {1, 6, 0, 0},     {2, 1, 0, 0},  {2, 4, 0, 0},
    {2, 3, 0, 0}, {2, 6, 0, 0},   {1, 2, -20, -30}, {1, 2, 20, 30}, {1, 3, -20, -30}, {1, 3, 20, 30},
};

// Gives the bit of m_displayFlags that a style command switches. Zero doubles as "not a style
// command": OnCommand and OnUpdateCommand both use it as their test, so a new style works in both
// places once it has a case with a nonzero bit here.
uint32_t StyleBitOf(int id)
{
    switch (id) {
    case CMD_STYLE_SHADED: return DISPLAY_SHADED;
    case CMD_STYLE_WIREFRAME: return DISPLAY_WIREFRAME;
    case CMD_STYLE_TRIANGLES: return DISPLAY_TRIANGLES;
    case CMD_STYLE_ISOLINES: return DISPLAY_ISOLINES;
    case CMD_STYLE_3363: return DISPLAY_3363;
    case CMD_STYLE_3475: return DISPLAY_3475;
    default: return 0;
    }
}

// The iso mode whose command is the id (the first in mode order), 0 for none.
int IsoModeOfCommand(int id)
{
    // Several modes may share one command. The first match wins here, and OnUpdateCommand
    // therefore compares commands rather than modes when it sets the tick.
    for (const auto& [mode, row] : GetIsoModeTable())
        if (row.command == id)
            return mode;
    return 0;
}

// The toolbar drop-downs a page shows, refilled before the page appears:
// the profile lists may have changed while another page was shown.
void RefreshDropDownsOfMode(int mode)
{
    IViewPaneHook* hook = GetViewPaneHook();
    if (!hook)
        return;
    switch (mode) {
    case VIEWMODE_PLAN: hook->RefreshToolbarDropDowns(2495); break;
    case VIEWMODE_TOOLS:
        hook->RefreshToolbarDropDowns(33184);
        hook->RefreshToolbarDropDowns(33185);
        break;
    case VIEWMODE_DIAGRAM:
        hook->RefreshToolbarDropDowns(20669);
        hook->RefreshToolbarDropDowns(20626);
        break;
    default: break;
    }
}

void PostIsoModeChanged()
{
    CEventManager::GetInstance().PostEvent(std::make_unique<CGlobalSettingChangedEvent>(1, 0));
}

} // namespace

// Tries the groups in turn and hands the id to the first one that claims it; false tells the
// caller that the command was not taken. The range tests also protect the handlers, because
// OnStandardView and OnDiagramTool index their tables with the id and do not check it again.
bool CCADViewEx::OnCommand(int id)
{
    // Handlers further down, OnSheetPage for one, use m_document without a test of their own.
    if (!m_document)
        return false;
    // The sketcher is asked before the ranges, so it can claim an id that would otherwise go to a
    // handler below. OnUpdateCommand asks it first as well; the two must agree, or the state shown
    // would belong to another handler.
    if (OnSketcherCommand(id))
        return true;
    if (id >= CMD_VIEW_PAGE_FIRST && id <= CMD_VIEW_PAGE_LAST)
        return OnViewPage(id);
    if (id >= CMD_VIEW_SETUP_FIRST && id <= CMD_VIEW_SETUP_LAST)
        return ChooseViewSetup(id);
    if (StyleBitOf(id) != 0)
        return OnDisplayStyle(id);
    if (id >= CMD_STANDARD_VIEW_FIRST && id <= CMD_STANDARD_VIEW_LAST)
        return OnStandardView(id);
    if (id >= CMD_ISO_MODE_FIRST && id <= CMD_ISO_MODE_LAST)
        return OnIsoMode(id);
    if (id >= CMD_DIAGRAM_TOOL_FIRST && id <= CMD_DIAGRAM_TOOL_LAST)
        return OnDiagramTool(id);
    if (id >= CMD_SHEET_FIRST_PAGE && id <= CMD_SHEET_LAST_PAGE)
        return OnSheetPage(id);
    if (id >= CMD_VIEW2D_FIRST && id <= CMD_VIEW2D_LAST)
        return OnView2D(id);
    if (id >= CMD_PRODUCT_NEXT_CYCLIC && id <= CMD_PRODUCT_FINISHED)
        return OnProductCommand(id);
    switch (id) {
    case CMD_TOGGLE_2D:
        return OnToggle2D();
    case CMD_SHOW_HIDDEN:
        return OnShowHidden();
    case CMD_DYNAMIC_VIEW:
        return SetNavigationState(1);
    case CMD_ZOOM_IN:
        return SetNavigationState(2);
    case CMD_SELECT_BY_RECT:
        return SetNavigationState(4);
    case CMD_ZOOM_OUT:
        return ZoomOut();
    case CMD_ZOOM_ALL:
        ResizeToClient();
        return true;
    case CMD_SELECT_ALL:
    case CMD_SELECT_NONE:
    case CMD_INVERT_SELECTION:
    case CMD_SELECT_HIDDEN:
        return SelectionCommand(id);
    default:
        return false;
    }
}

bool CCADViewEx::OnViewPage(int id)
{
    const ViewModeRecord& record = ViewModeRecordForCommand(id);
    // Choosing the page that is already open switches to its alternate mode if it has one, and
    // otherwise does nothing but still counts as handled.
    if (record.mode == m_viewMode.mode) {
        if (!m_viewMode.alternate)
            return true;
        return SetViewMode(*m_viewMode.alternate);
    }
    // The CAD page opens in 3D. The flag is cleared before SetViewMode, so the mode change already
    // runs with the 2D presentation off.
    if (record.mode == VIEWMODE_CAD)
        m_show2D = false;
    RefreshDropDownsOfMode(record.mode);
    return SetViewMode(record);
}

bool CCADViewEx::OnDisplayStyle(int id)
{
    const uint32_t bit = StyleBitOf(id);
    if (bit == 0)
        return false;
    // The last remaining style stays on.
    if (m_displayFlags != bit) {
        // The styles combine, so the command toggles its bit. With shaded and wireframe on, the
        // shaded command leaves wireframe alone; a second style command for wireframe then finds
        // it the only bit and keeps it.
        m_displayFlags ^= bit;
        Invalidate();
    }
    if (id == CMD_STYLE_ISOLINES)
        PostIsoModeChanged();
    return true;
}

bool CCADViewEx::OnStandardView(int id)
{
    // The same conditions on presentation and camera grey the command in OnUpdateCommand; the
    // context is tested in addition because it is used below.
    if (m_show2D || !(m_viewMode.caps & CAP_CAMERA_3D) || !m_renderContext)
        return false;
    // For example, command 20709 takes row 9: axes 1 and 2 with the angles -20 and -30.
    const SStandardView& v = kStandardViews[id - CMD_STANDARD_VIEW_FIRST];
    m_renderContext->SetRotation(v.axis1, v.axis2, v.angle1, v.angle2);
    ResizeToClient();
    return true;
}

bool CCADViewEx::OnIsoMode(int id)
{
    const int mode = IsoModeOfCommand(id);
    IsoColorSettings& iso = GetIsoColorSettings();
    // The same mode is skipped only while the isolines are visible. If they are off, choosing the
    // current mode must still go on to switch them on. Unlike the style command, this one never
    // switches them off.
    if ((m_displayFlags & DISPLAY_ISOLINES) && mode == iso.isoMode)
        return true;
    m_displayFlags |= DISPLAY_ISOLINES;
    iso.isoMode = mode;
    // Runs after the new mode is stored, since it works on the settings object that holds it.
    ApplyCurvatureSign(iso);
    PostIsoModeChanged();
    Invalidate();
    return true;
}

namespace {

// The diagram's tool of each command 20655..20660.
constexpr int kDiagramToolOfCommand[] = {1, 2, 3, 5, 4, 6};

} // namespace

bool CCADViewEx::OnDiagramTool(int id)
{
    // The last id of the range selects no tool. It is answered before the table lookup and leaves
    // the active tool running.
    if (id == CMD_DIAGRAM_TOOL_LAST)
        return true;
    // Command order and tool numbers differ near the end: 20658 gives tool 5 and 20659 gives tool
    // 4.
    const int tool = kDiagramToolOfCommand[id - CMD_DIAGRAM_TOOL_FIRST];
    // Another tool ends the one under way: a target curve as the right
    // button would end it.
    if (tool != m_activeTool)
        EndDiagramTool();
    // Set only after EndDiagramTool, which thus runs while the member still names the old tool.
    // Choosing the active tool again does not interrupt it.
    m_activeTool = tool;
    if (tool == CMassDisDiagram::TOOL_SKETCH_TARGET)
        ShowSketchStatus("Digitize target curve: click the points from left to right, each at least 3 mm right of "
                         "the last and at an area of 10 or more; right button ends the curve, Escape drops it.");
    return true;
}

bool CCADViewEx::OnSheetPage(int id)
{
    const uint32_t pages = PrepareSheet();
    C2DTemplateContainer& sheet = m_document->GetTemplateSheet();
    uint32_t page = sheet.GetCurrentPage();
    // The count is unsigned, so with no pages a plain pages - 1 would wrap to a huge number; page
    // 0 is used instead.
    const uint32_t last = pages > 0 ? pages - 1 : 0;
    switch (id) {
    case CMD_SHEET_FIRST_PAGE: page = 0; break;
    case CMD_SHEET_PREVIOUS_PAGE: page = page > 0 ? page - 1 : 0; break;
    // With three pages last is 2, so from page 2 the result is min(3, 2) and the sheet stays where
    // it is.
    case CMD_SHEET_NEXT_PAGE: page = std::min(page + 1, last); break;
    default: page = last; break;
    }
    sheet.SetCurrentPage(page);
    ResizeToClient();
    Invalidate();
    return true;
}

bool CCADViewEx::OnView2D(int id)
{
    // The old values are kept so that the end of the method can tell what changed and do only the
    // work needed.
    const uint32_t flags0 = m_drawing2DFlags;
    const int plan0 = m_planView2D;
    const int tool0 = m_toolView2D;
    switch (id) {
    case 33176: m_planView2D = 1; break;
    case 33177: m_planView2D = 2; break;
    case 33178: m_toolView2D = 3; break;
    case 33179: m_toolView2D = 4; break;
    case 33180: m_toolView2D = 5; break;
    case 33181: m_toolView2D = 6; break;
    case 33182: m_toolView2D = 7; break;
    case 33183: m_drawing2DFlags ^= 0x10; DropToolTemplates(); break;
    case 33191: m_drawing2DFlags ^= 0x04; break;
    case 33192: m_drawing2DFlags ^= 0x08; break;
    case 33193: m_drawing2DFlags ^= 0x01; break;
    case 33194: m_drawing2DFlags ^= 0x02; break;
    default: return false;
    }
    // Another view is fitted to the window again, while a changed flag only needs a repaint.
    // Choosing the view already shown does neither.
    if (m_planView2D != plan0 || m_toolView2D != tool0)
        ResizeToClient();
    else if (m_drawing2DFlags != flags0)
        Invalidate();
    return true;
}

bool CCADViewEx::OnToggle2D()
{
    if (!(m_viewMode.caps & CAP_HAS_2D))
        return false;
    // The sketch page has no 3D state to switch to.
    if (m_viewMode.mode == VIEWMODE_DIGITIZE)
        return true;
    // The choice is also written to the global settings, so both must change together here.
    m_show2D = !m_show2D;
    GetGlobalSettings().view2D = m_show2D;
    if (m_show2D)
        ResizeToClient();
    Invalidate();
    return true;
}

bool CCADViewEx::OnShowHidden()
{
    m_showHidden = !m_showHidden;
    Invalidate();
    return true;
}

// Stores the state that OnUpdateCommand reads for the check marks: 1 for the dynamic view, 2 for
// zooming in and 4 for the selection rectangle.
bool CCADViewEx::SetNavigationState(int state)
{
    m_navState = state;
    Invalidate();
    return true;
}

// Works out the enabled state and the tick without changing the view. Its conditions repeat those
// of the command handlers, so a change to one side needs the same change on the other. Branches
// that do not set the tick leave the default of SCommandState.
SCommandState CCADViewEx::OnUpdateCommand(int id) const
{
    if (const SCommandState sketch = OnUpdateSketcherCommand(id); sketch.handled)
        return sketch;
    if (id >= CMD_PRODUCT_NEXT_CYCLIC && id <= CMD_PRODUCT_FINISHED)
        return OnUpdateProductCommand(id);
    SCommandState s;
    s.handled = true;
    const bool hasGeometry = GetDisplayedGeometry() != nullptr;
    if (id >= CMD_VIEW_PAGE_FIRST && id <= CMD_VIEW_PAGE_LAST) {
        s.enabled = true;
        s.checked = PageCommandOfMode(m_viewMode.mode) == id;
    } else if (const uint32_t bit = StyleBitOf(id)) {
        s.enabled = true;
        s.checked = (m_displayFlags & bit) != 0;
    } else if (id >= CMD_STANDARD_VIEW_FIRST && id <= CMD_STANDARD_VIEW_LAST) {
        s.enabled = !m_show2D && (m_viewMode.caps & CAP_CAMERA_3D);
    } else if (id >= CMD_ISO_MODE_FIRST && id <= CMD_ISO_MODE_LAST) {
        s.enabled = true;
        const auto& table = GetIsoModeTable();
        const auto row = table.find(GetIsoColorSettings().isoMode);
        // Compares commands, so a mode that shares its command with another still ticks the entry.
        // A mode without a table row ticks nothing.
        s.checked = row != table.end() && row->second.command == id;
    } else if (id >= CMD_DIAGRAM_TOOL_FIRST && id <= CMD_DIAGRAM_TOOL_LAST) {
        // Every tool of the diagram, "Delete labels of this curve" too; the
        // one in use is ticked.
        s.enabled = m_viewMode.mode == VIEWMODE_DIAGRAM;
        // The test for the last id must come first, because it guards the table index that
        // follows.
        s.checked = id != CMD_DIAGRAM_TOOL_LAST && s.enabled &&
                    kDiagramToolOfCommand[id - CMD_DIAGRAM_TOOL_FIRST] == m_activeTool;
    } else if (id >= CMD_VIEW2D_FIRST && id <= CMD_VIEW2D_LAST) {
        const bool e = m_viewMode.mode == VIEWMODE_SHEET || m_show2D;
        if (id >= 33178 && id <= 33182) {
            s.enabled = e;
            // The five tool views follow the ids in order: 33180 gives 33180 - 33178 + 3 = 5, the
            // value OnView2D stores for it.
            s.checked = m_toolView2D == id - 33178 + 3;
        } else if (id == 33191 || id == 33192 || id == 33193) {
            // The bits must match those OnView2D toggles for the same ids. These switches are
            // available only with tool view 3, though their ticks show the flags in any view.
            const uint32_t bit = id == 33191 ? 0x04 : id == 33192 ? 0x08 : 0x01;
            s.enabled = e && m_toolView2D == 3;
            s.checked = (m_drawing2DFlags & bit) != 0;
        } else if (id == 33184 || id == 33185) {
            s.enabled = !m_show2D;
        } else {
            s.enabled = e;
        }
    } else {
        switch (id) {
        case CMD_TOGGLE_2D:
            s.enabled = (m_viewMode.caps & CAP_HAS_2D) != 0 && m_viewMode.mode != VIEWMODE_DIGITIZE;
            s.checked = m_show2D;
            break;
        case CMD_SHOW_HIDDEN:
            s.enabled = hasGeometry;
            s.checked = m_showHidden;
            break;
        case CMD_DYNAMIC_VIEW:
            s.enabled = true;
            s.checked = m_navState == 1;
            break;
        case CMD_ZOOM_IN:
            s.enabled = true;
            // State 3 also counts as zooming in, although the command itself sets only 2.
            s.checked = m_navState == 2 || m_navState == 3;
            break;
        case CMD_SELECT_BY_RECT:
            s.enabled = true;
            s.checked = m_navState == 4;
            break;
        case CMD_ZOOM_ALL:
            s.enabled = true;
            break;
        case CMD_ZOOM_OUT:
            s.enabled = CanZoomOut();
            break;
        case CMD_SELECT_ALL:
        case CMD_SELECT_NONE:
        case CMD_INVERT_SELECTION:
        case CMD_SELECT_HIDDEN:
            s.enabled = m_viewMode.mode == VIEWMODE_CAD && hasGeometry;
            break;
        default:
            // Handled was assumed at the start; an id that no branch knows takes it back here.
            s.handled = false;
        }
    }
    // Placed last to override whatever the branches decided, in line with OnCommand, which refuses
    // everything without a document. Sketcher and product commands have returned earlier and do
    // not pass through here.
    if (!m_document)
        s.enabled = false;
    return s;
}
