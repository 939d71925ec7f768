// Mouse and keyboard navigation: camera moves in the 3D state, moves of the
// 2D mapping in the 2D state, the zoom box and the rubber boxes.

#include "app/view/CCADViewEx.h"

#include "app/document/CCADDocEx.h"

#include "render/CGLRenderContext.h"
#include "Lumo_Techno/massdis/diagram/CMassDisDiagram.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The last cursor position on the screen, shared by all views; INT_MIN
// while no move was seen yet.
std::pair<int, int> g_lastCursor{INT_MIN, INT_MIN};

// The two factors are reciprocal to seven digits, so one notch in and one notch out lead back to
// practically the same scale.
constexpr double kWheelIn = 1.1;
constexpr double kWheelOut = 0.9090909;
// The Zoom out button halves the scale: a step the user sees at once.
constexpr double kZoomOutFactor = 0.5;

} // namespace

// After this the next mouse move only records its position. Without it that move would be measured
// from a stale point and the picture would jump. The position is shared, so this acts on every
// view.
void CCADViewEx::ResetLastCursorPosition()
{
    g_lastCursor = {INT_MIN, INT_MIN};
}

// What a press does depends on m_navState. In 1 it picks the object under the cursor; 2 and 3 are
// the first and second corner of the zoom box; 4 starts a selection rectangle; 5 turns into 6. The
// zoom box is made with two clicks, not by dragging.
void CCADViewEx::OnLButtonDown(unsigned flags, SViewPoint p)
{
    if (!m_document)
        return;
    // m_buttons keeps one bit per button: 0x1 left, 0x2 right, 0x4 middle.
    m_buttons |= 0x1;
    switch (m_navState) {
    case 1:
        if (Is3DState() || (m_viewMode.caps & CAP_PICK)) {
            const auto [w, h] = m_host.ClientSize();
            const bool inside = p.x >= 0 && p.y >= 0 && p.x < w && p.y < h;
            // The pick is read only inside the client area and with a render context. Otherwise 0
            // is stored, which stands for no object.
            m_pressUid = (m_renderContext && inside) ? m_renderContext->ReadPickAt(p.x, p.y) : 0;
            PressMouseAttachment(flags, p);
        }
        m_pressPoint = p;
        break;
    case 2:
        m_navState = 3;
        m_pressPoint = p;
        // Both corners start at the same place, so the box has no size until the mouse moves.
        m_dragPoint = p;
        break;
    case 3:
        if (Is3DState()) {
            ZoomToScreenRect(m_pressPoint, p);
        } else {
            const auto [w, h] = m_host.ClientSize();
            // The corners may be clicked in any order, while the box is stored as left, top,
            // right, bottom: clicks at (300, 200) and (100, 50) give 100, 50, 300, 200.
            const int box[4] = {std::min(m_pressPoint.x, p.x), std::min(m_pressPoint.y, p.y),
                                std::max(m_pressPoint.x, p.x), std::max(m_pressPoint.y, p.y)};
            Fit2D(0, 0, w, h, box);
            Invalidate();
        }
        // Back to 2 and not to 1: the tool stays armed for another box until the right button ends
        // it.
        m_navState = 2;
        break;
    case 4:
        m_pressPoint = p;
        m_dragPoint = p;
        break;
    case 5:
    case 6:
        m_navState = 6;
        m_pressPoint = p;
        break;
    default:
        break;
    }
}

// Moves the middle of the box to the middle of the window, then zooms by the smaller of the two
// ratios so that the whole box stays visible. In a window of 800 by 600 a box of 200 by 100 gives
// the ratios 4 and 6, so the zoom grows fourfold.
void CCADViewEx::ZoomToScreenRect(SViewPoint a, SViewPoint b)
{
    if (!m_renderContext)
        return;
    const auto [w, h] = m_host.ClientSize();
    const int dx = std::abs(b.x - a.x);
    const int dy = std::abs(b.y - a.y);
    double gx = 1.0, gy = 1.0;
    // Two clicks on the same pixel keep the factor 1 and only recentre the picture. If just one
    // side is zero, its ratio becomes huge and the other side decides.
    if (dx != 0 || dy != 0) {
        gx = w / std::max(double(dx), 1e-6);
        gy = h / std::max(double(dy), 1e-6);
    }
    CGLCameraState& camera = m_renderContext->Camera();
    const double z = camera.zoom;
    if (std::fabs(z) > 1e-20) {
        const int boxX = (a.x + b.x) / 2;
        const int boxY = (a.y + b.y) / 2;
        // The shift in pixels is divided by the old zoom, so this has to come before the zoom
        // changes. With zoom 2 in a window of 800 by 600, a box centred on (500, 200) moves the
        // pan by -50 in x and, since screen y points down, by (200 - 300) / 2 = -50 in y.
        camera.pan.x += (w / 2 - boxX) / z;
        camera.pan.y += (boxY - h / 2) / z;
    }
    camera.zoom = z * std::min(gx, gy);
    // The camera was changed directly through its reference, so the pick cache, which belongs to
    // the old picture, and the matrices have to be renewed here.
    m_renderContext->InvalidatePickCache();
    m_renderContext->UploadMatrices();
    Invalidate();
}

void CCADViewEx::OnMButtonDown(unsigned, SViewPoint p)
{
    m_buttons |= 0x4;
    // The starting point for dragging the diagram; OnMouseMove carries it along with every step.
    m_middlePoint = p;
}

void CCADViewEx::OnMButtonUp(unsigned, SViewPoint)
{
    m_buttons &= ~0x4u;
}

// Ends whatever is under way. The order of the checks matters: first the spine tool away from the
// CAD page, then the digitising page, then the diagram's tools, and only then the navigation
// states. On the CAD page an active spine tool goes on to those states.
void CCADViewEx::OnRButtonDown(unsigned, SViewPoint p)
{
    m_buttons |= 0x2;
    if (!m_document)
        return;
    if (m_activeTool == TOOL_SPINE_LINE && m_viewMode.mode != VIEWMODE_CAD) {
        // Spine points are placed on the CAD page only: elsewhere (the
        // digitising page) the right press just ends the tool.
        m_activeTool = 0;
        m_navState = 1;
        Invalidate();
        return;
    }
    if (m_viewMode.mode == VIEWMODE_DIGITIZE) {
        OnDigitizeRButtonDown(p);
        return;
    }
    if (m_viewMode.mode == VIEWMODE_DIAGRAM) {
        if (m_activeTool == CMassDisDiagram::TOOL_SKETCH_TARGET) {
            if (EndTargetSketch(p)) {
                if (m_renderContext)
                    m_renderContext->UploadMatrices();
                Invalidate();
            }
        } else if (m_activeTool != 0) {
            // The closing phase has to run while m_activeTool still names the tool, because
            // RunDiagramTool chooses the handler by it. Cleared first, the tool would never hear
            // of its end.
            const bool changed = RunDiagramTool(p, CMassDisDiagram::TOOL_END);
            m_activeTool = 0;
            if (changed) {
                // A sketched target or a placed label is stored with the project.
                if (m_document)
                    m_document->NoteUserEdit();
                if (m_renderContext)
                    m_renderContext->UploadMatrices();
                Invalidate();
            }
        }
        return;
    }
    switch (m_navState) {
    case 2:
    case 4:
        m_navState = 1; // no repaint: nothing of the armed state shows
        break;
    case 3:
        // Drops the first corner but leaves the zoom box armed; a second right press then leads
        // from 2 to 1.
        m_navState = 2;
        break;
    case 5:
    case 6:
        m_navState = 1;
        if (m_renderContext)
            m_renderContext->UploadMatrices();
        Invalidate();
        break;
    default:
        break;
    }
}

// Tells whether the page must be repainted, which is more than whether it moved: in state 3
// nothing is panned, but the zoom box follows the cursor. The step is taken from the last cursor
// position, so the caller may update that only afterwards.
bool CCADViewEx::Pan2DByMouse(unsigned flags, SViewPoint screen)
{
    if (Is3DState())
        return false;
    if ((m_navState == 1 || m_navState == 5 || m_navState == 6) && g_lastCursor.first != INT_MIN &&
        (flags & MK_MIDDLE)) {
        // If the cursor goes from (500, 300) to (512, 295), the page moves 12 pixels right and 5
        // up.
        m_offset2D.x += screen.x - g_lastCursor.first;
        m_offset2D.y += screen.y - g_lastCursor.second;
        return true;
    }
    return m_navState == 3;
}

// The first move after a reset is only recorded and a repeated position is dropped. The rest goes
// by page: the diagram, the digitising page and the flat plan pages have their own handling, and
// the camera is moved in the 3D state alone.
void CCADViewEx::OnMouseMove(unsigned flags, SViewPoint p)
{
    // The last position is shared by all views, so it is kept in screen coordinates; client
    // coordinates of two views could not be compared.
    const auto [sx, sy] = m_host.ClientToScreen(p.x, p.y);
    if (g_lastCursor.first == INT_MIN) {
        g_lastCursor = {sx, sy};
        return;
    }
    if (g_lastCursor == std::pair<int, int>{sx, sy})
        return; // a repeated message of the same position
    if (!m_document) {
        // Recorded even without a document, so that the first move after one is set does not start
        // from an old place.
        g_lastCursor = {sx, sy};
        return;
    }
    const int mode = m_viewMode.mode;
    m_dragPoint = p;
    if (mode == VIEWMODE_DIAGRAM) {
        UpdateDiagramTip(flags, p);
        if (m_diagram && m_navState == 1 && !(p == m_pressPoint)) {
            bool changed = false;
            if (flags & MK_MIDDLE) {
                // Old minus new: dragging 10 pixels to the right passes -10. The middle point then
                // moves to the cursor, so the next message adds only its own step.
                changed = m_diagram->PanByPixels(m_middlePoint.x - p.x, m_middlePoint.y - p.y);
                m_middlePoint = p;
            } else if (m_activeTool != 0) {
                changed = RunDiagramTool(p, CMassDisDiagram::TOOL_MOVE);
            }
            if (changed)
                Invalidate();
        }
    } else if (mode == VIEWMODE_DIGITIZE && !Is3DState()) {
        const bool changed = OnDigitizeMouseMove(flags, p);
        // Worked out before the two results are combined, so the hover is brought up to date even
        // when the digitising move already asks for a repaint.
        const bool hover = !(flags & (MK_LEFT | MK_MIDDLE | MK_RIGHT)) && UpdateHover(p);
        if (changed || hover)
            Invalidate();
    } else if (mode == VIEWMODE_INFO) {
        // The information page scrolls with its bar.
    } else if ((mode == VIEWMODE_PLAN || mode == VIEWMODE_TOOLS || mode == VIEWMODE_SHEET) && !Is3DState()) {
        if (Pan2DByMouse(flags, {sx, sy}))
            Invalidate();
    } else if (!Is3DState()) {
        // Another flat presentation (the roller products' 2D state): the
        // hidden camera stays as the 3D picture left it.
    } else {
        switch (m_navState) {
        case 1: {
            const int dx = sx - g_lastCursor.first;
            // Reversed against dx because screen y grows downwards: a move upwards gives a
            // positive dy for the camera.
            const int dy = g_lastCursor.second - sy;
            bool moved = false;
            if (m_renderContext && (flags & MK_LEFT))
                moved = m_renderContext->RotateBy(dx, dy, 1.0);
            else if (m_renderContext && (flags & MK_MIDDLE))
                moved = m_renderContext->PanBy(dx, dy, 1.0);
            else if (!(flags & (MK_LEFT | MK_MIDDLE | MK_RIGHT))) {
                // Over iso colours the tip tells the value; a hover
                // highlight would cover the very colours it reads.
                // (The call also takes a value tip down once the isolines
                // are off.)
                UpdateIsoValueTip(flags, p);
                if (!(m_displayFlags & DISPLAY_ISOLINES) && UpdateHover(p))
                    Invalidate();
            }
            // moved can be true only if a render context exists, so the pointer needs no further
            // check here.
            if (moved) {
                m_renderContext->InvalidatePickCache();
                m_renderContext->UploadMatrices();
                Invalidate();
            }
            break;
        }
        case 3:
        case 5:
        case 6:
            Invalidate();
            break;
        case 4:
            // The selection is made anew with each move while the left button is held, always from
            // the press point to the cursor.
            if (flags & MK_LEFT) {
                SelectGeoByRect(m_pressPoint, p);
                Invalidate();
            }
            break;
        default:
            break;
        }
    }
    // Must stay last, since the branches above measure their step against the previous position.
    g_lastCursor = {sx, sy};
}

// Scales the 2D mapping so that the pixel (px, py) keeps showing the same spot. With offset 100,
// scale 1 and px 300 the spot there has the coordinate 200; a factor of 1.1 gives the offset (100
// - 300) * 1.1 + 300 = 80, and 80 + 200 * 1.1 is 300 again.
void CCADViewEx::Zoom2DAbout(double f, double px, double py)
{
    m_scale2D *= f;
    // The background picture zooms with the sketch.
    m_sketchBackground.scaleX *= f;
    m_sketchBackground.scaleY *= f;
    m_offset2D.x = (m_offset2D.x - px) * f + px;
    m_offset2D.y = (m_offset2D.y - py) * f + py;
    m_offset2D.z *= f;
}

// Also the guard of ZoomOut, which uses the diagram or the render context without testing it
// again. A new kind of page has to be handled in both methods.
bool CCADViewEx::CanZoomOut() const
{
    if (!m_document)
        return false;
    const int mode = m_viewMode.mode;
    if (mode == VIEWMODE_DIAGRAM)
        return m_diagram != nullptr;
    if (Is3DState())
        return m_renderContext != nullptr;
    return mode == VIEWMODE_PLAN || mode == VIEWMODE_TOOLS || mode == VIEWMODE_SHEET || mode == VIEWMODE_DIGITIZE;
}

bool CCADViewEx::ZoomOut()
{
    if (!CanZoomOut())
        return false;
    const auto [w, h] = m_host.ClientSize();
    if (m_viewMode.mode == VIEWMODE_DIAGRAM)
        m_diagram->ZoomAtPoint(w / 2, h / 2, -1.0); // each range grows to twice its width
    else if (Is3DState())
        m_renderContext->ZoomAt(kZoomOutFactor, w / 2, h / 2, 0, 0, w, h);
    else
        Zoom2DAbout(kZoomOutFactor, w / 2, h / 2);
    Invalidate();
    return true;
}

// Returns true only if the wheel was used. The size of delta counts on the diagram alone;
// elsewhere just its sign matters, and each message is one step.
bool CCADViewEx::OnMouseWheel(unsigned, int delta, SViewPoint p)
{
    if (delta == 0 || !m_document)
        return false;
    const double f = delta > 0 ? kWheelIn : kWheelOut;
    const int mode = m_viewMode.mode;
    if (mode == VIEWMODE_INFO) {
        Navigate(0, 0, delta > 0 ? 1 : -1, 1.0);
        return true;
    }
    if (mode == VIEWMODE_DIAGRAM) {
        // While the middle button drags the diagram the wheel is ignored.
        if (!m_diagram || (m_buttons & 0x4))
            return false;
        // Each full 120 of delta counts 0.05, with one step as the least: 240 gives 0.1, and -60,
        // which divides to 0, still gives -0.05.
        const double amount = std::max(1, std::abs(delta) / 120) * 0.05 * (delta < 0 ? -1 : 1);
        m_diagram->ZoomAtPoint(p.x, p.y, amount);
        Invalidate();
        return true;
    }
    if (!Is3DState()) {
        if (mode == VIEWMODE_PLAN || mode == VIEWMODE_TOOLS || mode == VIEWMODE_SHEET || mode == VIEWMODE_DIGITIZE) {
            Zoom2DAbout(f, p.x, p.y);
            Invalidate();
            return true;
        }
        return false;
    }
    // In states 2, 3 and 4 the wheel does nothing in 3D, so a box or selection in progress keeps
    // its corners over the same picture.
    if (!m_renderContext || (m_navState != 1 && m_navState != 5 && m_navState != 6))
        return false;
    // A value shown in the tip belongs to the picture before the zoom.
    m_host.SetTip({});
    const auto [w, h] = m_host.ClientSize();
    m_renderContext->ZoomAt(f, p.x, p.y, 0, 0, w, h);
    // The last spine-line point keeps its place on the screen for the next click.
    CVertex q = m_pickPoint;
    const CGLCameraState& camera = m_renderContext->Camera();
    TransformPoint(q, camera.rotation);
    TransformPoint(q, camera.view);
    TransformPoint(q, camera.projection);
    // The same mapping as in ProjectToClient, but with the overlay's size and whole pixels: at a
    // width of 800 an x of 0.25 gives 1.25 * 400 = 500.
    m_pressPoint = {int(std::lround((q.x + 1) * m_overlay.GetWidth() * 0.5)),
                    int(std::lround((1 - q.y) * m_overlay.GetHeight() * 0.5))};
    Invalidate();
    return true;
}

// The key becomes a direction and the modifiers a kind: 0 pans, 1 zooms, 2 rotates. Navigate is
// asked first; it refuses only in the 3D state, and then the camera is moved here.
bool CCADViewEx::OnKeyDown(ViewKey key)
{
    if (!m_document)
        return false;
    if (key == ViewKey::Escape) {
        // Escape leaves the diagram's tool: a target curve half sketched is
        // dropped, a label half placed too.
        if (m_viewMode.mode != VIEWMODE_DIAGRAM || m_activeTool == 0)
            return false;
        if (m_activeTool == CMassDisDiagram::TOOL_SKETCH_TARGET)
            CancelTargetSketch();
        else
            EndDiagramTool();
        return true;
    }
    // The values 10 and 99 are codes for a page and for an end of the information page, which
    // Navigate decodes. Elsewhere they act as plain amounts: Home moves a flat page by 99 * 10 =
    // 990 pixels.
    int dx = 0, dy = 0;
    switch (key) {
    case ViewKey::PageUp: dy = 10; break;
    case ViewKey::PageDown: dy = -10; break;
    case ViewKey::Home: dy = 99; break;
    case ViewKey::End: dy = -99; break;
    case ViewKey::Left: dx = -1; break;
    case ViewKey::Right: dx = 1; break;
    case ViewKey::Up: dy = 1; break;
    case ViewKey::Down: dy = -1; break;
    default: return false;
    }
    const bool shift = m_host.IsModifierDown(ViewModifier::Shift);
    const bool control = m_host.IsModifierDown(ViewModifier::Control);
    const bool alt = m_host.IsModifierDown(ViewModifier::Alt);
    int kind = 2;
    double step = 1.0;
    // Tested before the single modifiers, since Shift with Control would otherwise count as Shift
    // alone. The kind stays 2, so this rotates with a step of 90 in place of 1.
    if ((shift && control) || alt) {
        step = 90.0;
    } else if (shift) {
        kind = 0;
    } else if (control) {
        kind = 1;
    }
    if (!Navigate(kind, dx, dy, step) && m_renderContext) {
        CGLRenderContext& rc = *m_renderContext;
        if (kind == 1) {
            double f = m_host.IsModifierDown(ViewModifier::RightControl) ? 1.1 : 1.01;
            // Left and down use the reciprocal, so the opposite key undoes a zoom step exactly,
            // apart from rounding.
            if (dx < 0 || dy < 0)
                f = 1.0 / f;
            rc.ZoomAt(f, 0, 0, 0, 0, 0, 0);
        } else if (kind == 0) {
            rc.PanBy(dx, dy, m_host.IsModifierDown(ViewModifier::RightShift) ? 10.0 : 1.0);
        } else {
            rc.RotateBy(dx, dy, step);
        }
    }
    if (m_renderContext) {
        m_renderContext->InvalidatePickCache();
        m_renderContext->UploadMatrices();
    }
    Invalidate();
    return true;
}

void CCADViewEx::OnKeyUp(ViewKey key)
{
    if (key != ViewKey::Shift && key != ViewKey::Control)
        return;
    // The background-image tools change with the modifier held.
    const int swapped[] = {0, 20, 19, 22, 21};
    if (m_activeTool >= 19 && m_activeTool <= 22) {
        // The tools form the pairs 19 with 20 and 21 with 22. Tool 19 reads entry 1 and becomes
        // 20, tool 20 reads entry 2 and becomes 19, so a second release brings the first tool
        // back.
        m_activeTool = swapped[m_activeTool - 18];
        Invalidate();
    }
}

// Serves the keys and, on the information page, the wheel. It returns false in the 3D state only;
// true means the camera must be left alone, even if the page had nothing to do for this kind.
bool CCADViewEx::Navigate(int kind, int dx, int dy, double)
{
    if (Is3DState())
        return false;
    const int mode = m_viewMode.mode;
    if (mode == VIEWMODE_INFO) {
        if (dx != 0)
            OnHScroll(dx < 0 ? SCROLL_LINE_UP : SCROLL_LINE_DOWN);
        // Here dy is a code and not a distance. The value -1 of the Down key and of the wheel ends
        // in the default branch as one line down.
        switch (dy) {
        case 0: break;
        case 1: OnVScroll(SCROLL_LINE_UP); break;
        case 10: OnVScroll(SCROLL_PAGE_UP); break;
        case -10: OnVScroll(SCROLL_PAGE_DOWN); break;
        case 99: OnVScroll(SCROLL_TOP); break;
        case -99: OnVScroll(SCROLL_BOTTOM); break;
        default: OnVScroll(SCROLL_LINE_DOWN); break;
        }
        return true;
    }
    if (mode == VIEWMODE_DIAGRAM) {
        if (m_diagram) {
            const auto [w, h] = m_host.ClientSize();
            // Ten pixels per step; dy counts upwards and screen y downwards, hence the minus sign.
            if (kind == 0)
                m_diagram->PanByPixels(dx * 10, -dy * 10);
            else if (kind == 1)
                m_diagram->ZoomAtPoint(w / 2, h / 2, (dx + dy) * 0.02);
        }
        return true;
    }
    if (mode == VIEWMODE_PLAN || mode == VIEWMODE_TOOLS || mode == VIEWMODE_SHEET || mode == VIEWMODE_DIGITIZE) {
        if (kind == 1) {
            const auto [w, h] = m_host.ClientSize();
            // Only the sign of dx + dy counts, so Page Up zooms no further than the Up key.
            Zoom2DAbout(dx + dy >= 0 ? 1.1 : 1.0 / 1.1, w / 2, h / 2);
        } else {
            // Kinds 0 and 2 both pan here, since a flat page cannot be rotated: plain arrow keys
            // move it as well as those with Shift.
            m_offset2D.x += dx * 10;
            m_offset2D.y -= dy * 10;
        }
    }
    return true;
}

// A page is the client height and a line a tenth of it. With contents 1000 high and a page of 600
// the furthest position is 400, so a line down from 380 would reach 440 and is held at 400. Only
// SCROLL_THUMB uses the position passed in.
void CCADViewEx::OnVScroll(ScrollCode code, int position)
{
    const int page = std::max(m_host.ClientSize().second, 1);
    const int line = page / 10;
    // Never below 0: contents smaller than the window do not scroll, and std::clamp needs an upper
    // bound no lower than the lower one.
    const int maximum = std::max(m_infoHeight - page, 0);
    int y = m_infoScroll;
    switch (code) {
    case SCROLL_LINE_UP: y -= line; break;
    case SCROLL_LINE_DOWN: y += line; break;
    case SCROLL_PAGE_UP: y -= page; break;
    case SCROLL_PAGE_DOWN: y += page; break;
    case SCROLL_THUMB: y = position; break;
    case SCROLL_TOP: y = 0; break;
    case SCROLL_BOTTOM: y = maximum; break;
    }
    m_infoScroll = std::clamp(y, 0, maximum);
    m_host.SetVerticalScroll(m_infoHeight, page, m_infoScroll);
    Invalidate();
}

// The same rules as OnVScroll, across the width: contents 700 wide in a window of 800 give a
// maximum of 0 and stay at the left edge.
void CCADViewEx::OnHScroll(ScrollCode code, int position)
{
    const int page = std::max(m_host.ClientSize().first, 1);
    const int line = page / 10;
    const int maximum = std::max(m_infoWidth - page, 0);
    int x = m_infoScrollX;
    switch (code) {
    case SCROLL_LINE_UP: x -= line; break;
    case SCROLL_LINE_DOWN: x += line; break;
    case SCROLL_PAGE_UP: x -= page; break;
    case SCROLL_PAGE_DOWN: x += page; break;
    case SCROLL_THUMB: x = position; break;
    case SCROLL_TOP: x = 0; break;
    case SCROLL_BOTTOM: x = maximum; break;
    }
    m_infoScrollX = std::clamp(x, 0, maximum);
    m_host.SetHorizontalScroll(m_infoWidth, page, m_infoScrollX);
    Invalidate();
}

// Hands the point and the phase of the action to the diagram's handler for m_activeTool. The
// result says whether something changed and a repaint is due; without a diagram or for other tool
// numbers it is false.
bool CCADViewEx::RunDiagramTool(SViewPoint p, int phase)
{
    if (!m_diagram)
        return false;
    switch (m_activeTool) {
    case 1: return m_diagram->OnSketchTargetCurve(p.x, p.y, phase);
    case 2: return m_diagram->OnPlaceDiameterLabel(p.x, p.y, phase);
    case 3: return m_diagram->OnPlaceSquareLabel(p.x, p.y, phase);
    case 4: return m_diagram->OnPlaceAreaDifferenceLabel(p.x, p.y, phase);
    case 5: return m_diagram->OnPlaceLengthLabel(p.x, p.y, phase);
    case 6: return m_diagram->OnClearCurveLabels(p.x, p.y, phase);
    default: return false;
    }
}

void CCADViewEx::UpdateDiagramTip(unsigned flags, SViewPoint p)
{
    if (!m_diagram || p == m_pressPoint)
        return;
    // Dragging or an active tool takes the tip down. The scales are tested here because the next
    // lines divide by them.
    if ((flags & MK_MIDDLE) || m_activeTool != 0 || m_diagram->GetScaleX() == 0.0 ||
        m_diagram->GetScaleY() == 0.0) {
        m_host.SetTip({});
        return;
    }
    // Turns the pixel back into a diagram value: with offset 50 and scale 2 the pixel 250 stands
    // for (250 - 50) / 2 = 100.
    const double u = (p.x - m_diagram->GetOffsetX()) / m_diagram->GetScaleX();
    const double w = (p.y - m_diagram->GetOffsetY()) / m_diagram->GetScaleY();
    const SMassDisRange r = m_diagram->GetRange();
    // The range's bounds may come in either order.
    const auto within = [](double v, double a, double b) { return std::min(a, b) <= v && v <= std::max(a, b); };
    if (!within(u, r.xFrom, r.xTo) || !within(w, r.yFrom, r.yTo)) {
        m_host.SetTip({});
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.1f, %.0f", u, w);
    m_host.SetTip(text);
}

// Gives the resource number of the cursor for the current tool, or 0 if the tool has none of its
// own.
int CCADViewEx::CursorId() const
{
    // The target sketch shows the pencil: the mode is on until it ends.
    static const int diagramCursors[] = {0, 551, 545, 546, 548, 547, 549};
    // The range test also guards the table, whose entries are indexed by the tool number from 1 to
    // 6.
    if (m_viewMode.mode == VIEWMODE_DIAGRAM)
        return (m_activeTool >= 1 && m_activeTool <= 6) ? diagramCursors[m_activeTool] : 0;
    if (m_viewMode.mode == VIEWMODE_DIGITIZE) {
        switch (m_activeTool) {
        case 8:
        case 9: return 551;
        case 13: return 552;
        case 14: return 553;
        case 15: return 554;
        case 16: return 555;
        case 17: return 556;
        // Tools 19 and 21 share one cursor, 20 and 22 the other. OnKeyUp swaps within 19 and 20 or
        // 21 and 22, so its swap always shows as a change of cursor.
        case 19:
        case 21: return 557;
        case 20:
        case 22: return 558;
        default: return 0;
        }
    }
    return (m_navState == 2 || m_navState == 3) ? 544 : 0;
}
