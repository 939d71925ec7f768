// The sketch page (digitising): the sketch over its background picture and
// millimetre grid, the mouse tools that draw and edit the sketch and place
// and calibrate the picture, the sketch commands and the messages of the
// sketch dialogs.

#include "app/view/CCADViewEx.h"

#include "app/document/CCADDocEx.h"
#include "app/document/SRoundedProfile.h"
#include "app/view/ISketchDialogs.h"

#include "Lumo_Basic/host/FilePrompt.h"
#include "Lumo_Basic/profiles/CColorSetup.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/profiles/SetupFont.h"
#include "Lumo_Basic/util/NumberText.h"
#include "drawing/sheet/C2DTemplateContainer.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CMouseAttachment.h"
#include "app/document/CSketcherMouseAttachments.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/ResourceCache.h"
#include "render/CGLRenderContext.h"
#include "render/DRAW_DESC.h"
#include "render/Draw.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

namespace {

enum SketchCommand : int {
    CMD_SKETCH_FIRST = 2434,
    CMD_SKETCH_RESET = 2434,
    CMD_SKETCH_DELETE_CORNER = 2435,
    CMD_SKETCH_DRAW = 2437,
    CMD_SKETCH_NO_TOOL = 2438,
    CMD_SKETCH_GRID = 2442,
    CMD_SKETCH_IMAGE = 2453,
    CMD_SKETCH_ORIGIN = 2455,
    CMD_SKETCH_MEASURE_X = 2456,
    CMD_SKETCH_MEASURE_Y = 2457,
    CMD_SKETCH_RESET_OFFSET = 2458,
    CMD_SKETCH_LAST = 2458,
};

enum SketchTool : int {
    TOOL_NONE = 0,
    TOOL_DRAW = 8,
    TOOL_DRAG_CORNER = 11,
    TOOL_DRAG_SEGMENT = 12,
    TOOL_DIMENSION = 18,
    TOOL_ORIGIN_X = 19,
    TOOL_ORIGIN_Y = 20,
    TOOL_MEASURE_X = 21,
    TOOL_MEASURE_Y = 22,
};

enum SketchMessage : unsigned {
    MSG_SCALE_APPLY = 0x8006,
    MSG_SCALE_RESET = 0x8007,
    MSG_SCALE_CANCEL = 0x8008,
    MSG_DIMENSION_VALUE = 0x8009,
};

// The entry of the page's context menu (answered by the view itself).
constexpr int kMenuBackgroundPicture = 1;

constexpr ARGB kAxisBlue = 0xFF0000FF;
constexpr unsigned kThinLine = 1;
// The grid and axes keep this far from the page's edges.
constexpr float kEdge = 5.0f;
// More lines than this per axis are no grid anyone can read (a scale gone
// astray); the page then shows the axes only.
constexpr long kMaxGridLines = 2000;

// Lines closer than this on the screen are no grid anyone can read: a
// grid size the user chose is then shown with every 2nd, 5th, 10th ... line.
constexpr double kMinGridPixels = 6.0;

// The step of a grid of the user's size at that scale: the size, or the
// smallest multiple of it (1, 2, 5, 10, 20, ...) whose lines lie far enough apart.
double UserGridStep(double size, double scale)
{
    double step = size;
    for (int i = 0; step * scale < kMinGridPixels && i < 60; ++i)
        step = size * std::pow(10.0, i / 3) * (i % 3 == 0 ? 2.0 : i % 3 == 1 ? 5.0 : 10.0);
    return step;
}

ARGB ToARGB(uint32_t colorRef)
{
    return MakeARGB(0xFF, uint8_t(colorRef & 0xFF), uint8_t((colorRef >> 8) & 0xFF), uint8_t((colorRef >> 16) & 0xFF));
}

} // namespace

// ---- commands ---------------------------------------------------------------------

bool CCADViewEx::OnSketcherCommand(int id)
{
    if (id < CMD_SKETCH_FIRST || id > CMD_SKETCH_LAST)
        return false;
    SketcherSettings& settings = GetSketcherSettings();
    SRoundedProfile* sketch = m_document ? m_document->GetSketcher() : nullptr;
    const auto measuringTool = [&](int tool) {
        settings.showBackgroundImage = true;
        settings.showGrid = false;
        m_activeTool = tool;
        Invalidate();
    };
    switch (id) {
    case CMD_SKETCH_RESET:
        if (!sketch)
            return true;
        sketch->DeleteCorner(-1);
        NoteSketchEdit();
        Invalidate();
        return true;
    case CMD_SKETCH_DELETE_CORNER:
        if (sketch && sketch->selectedId != 0) {
            const int index = sketch->outline.IndexOfPointId(sketch->selectedId);
            if (index >= 0 && sketch->DeleteCorner(index))
                NoteSketchEdit();
        }
        Invalidate();
        return true;
    case CMD_SKETCH_DRAW:
        m_activeTool = TOOL_DRAW;
        m_navState = 5;
        return true;
    case CMD_SKETCH_NO_TOOL:
        m_activeTool = TOOL_NONE;
        if (m_navState == 5 || m_navState == 6)
            m_navState = 1;
        return true;
    case CMD_SKETCH_GRID:
        settings.showGrid = !settings.showGrid;
        Invalidate();
        return true;
    case CMD_SKETCH_IMAGE:
        settings.showBackgroundImage = !settings.showBackgroundImage;
        Invalidate();
        return true;
    case CMD_SKETCH_ORIGIN: measuringTool(TOOL_ORIGIN_X); return true;
    case CMD_SKETCH_MEASURE_X: measuringTool(TOOL_MEASURE_X); return true;
    case CMD_SKETCH_MEASURE_Y: measuringTool(TOOL_MEASURE_Y); return true;
    case CMD_SKETCH_RESET_OFFSET:
        m_sketchBackground.ResetOffset();
        Invalidate();
        return true;
    default:
        return true; // the rest of the range does nothing
    }
}

SCommandState CCADViewEx::OnUpdateSketcherCommand(int id) const
{
    SCommandState s;
    if (id < CMD_SKETCH_FIRST || id > CMD_SKETCH_LAST)
        return s;
    s.handled = true;
    s.enabled = m_viewMode.mode == VIEWMODE_DIGITIZE;
    if (!s.enabled)
        return s;
    // The tool in use and the layers shown are ticked, so the page tells
    // why a click draws, moves the origin or measures.
    const SketcherSettings& settings = GetSketcherSettings();
    switch (id) {
    case CMD_SKETCH_DRAW: s.checked = m_activeTool == TOOL_DRAW; break;
    case CMD_SKETCH_NO_TOOL: s.checked = m_activeTool == TOOL_NONE; break;
    case CMD_SKETCH_GRID: s.checked = settings.showGrid; break;
    case CMD_SKETCH_IMAGE: s.checked = settings.showBackgroundImage; break;
    case CMD_SKETCH_ORIGIN: s.checked = m_activeTool == TOOL_ORIGIN_X || m_activeTool == TOOL_ORIGIN_Y; break;
    case CMD_SKETCH_MEASURE_X: s.checked = m_activeTool == TOOL_MEASURE_X; break;
    case CMD_SKETCH_MEASURE_Y: s.checked = m_activeTool == TOOL_MEASURE_Y; break;
    default: break;
    }
    return s;
}

void CCADViewEx::NoteSketchEdit()
{
    // The sketch is kept in the project file: closing asks to save it.
    if (m_document)
        m_document->NoteUserEdit();
}

long CCADViewEx::OnSketcherMessage(unsigned message, int64_t wParam, double value)
{
    switch (message) {
    case MSG_SCALE_APPLY:
        if (m_sketchBackground.Calibrate(static_cast<int>(wParam), value) == CSketchBackground::Calibration::Changed)
            Invalidate();
        break;
    case MSG_SCALE_RESET:
        m_sketchBackground.ResetOffset();
        m_activeTool = TOOL_NONE;
        Invalidate();
        break;
    case MSG_SCALE_CANCEL:
        m_activeTool = TOOL_NONE;
        Invalidate();
        break;
    case MSG_DIMENSION_VALUE:
        if (SRoundedProfile* sketch = m_document ? m_document->GetSketcher() : nullptr)
            if (sketch->SetDimensionValue(static_cast<int32_t>(wParam), value)) {
                NoteSketchEdit();
                Invalidate();
            }
        break;
    default:
        break;
    }
    return 0;
}

bool CCADViewEx::LoadSketchBackground(const std::string& path)
{
    if (!m_sketchBackground.LoadImage(std::filesystem::u8path(path)))
        return false;
    // The next view made finds the same picture.
    GetSketcherSettings().backgroundImageFile = path;
    m_refusedBackground.clear();
    Invalidate();
    return true;
}

bool CCADViewEx::ChooseSketchBackground()
{
    SFilePromptRequest request;
    request.open = true;
    request.filter = "Pictures (*.bmp;*.png;*.jpg;*.jpeg;*.gif)|*.bmp;*.png;*.jpg;*.jpeg;*.gif|"
                     "Bitmap (*.bmp)|*.bmp|PNG (*.png)|*.png|JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|GIF (*.gif)|*.gif||";
    request.fileName = GetSketcherSettings().backgroundImageFile;
    SFilePromptResult result;
    if (!PromptFileName(request, result) || result.paths.empty())
        return false;
    return LoadSketchBackground(result.paths.front());
}

// ---- paint ------------------------------------------------------------------------

void CCADViewEx::DrawDigitizePage(const SInterface& surface)
{
    if (m_viewMode.mode != VIEWMODE_DIGITIZE)
        return;
    const unsigned colorSetup = static_cast<unsigned>(lumo::GetColorSetupIdFor(
        surface.UsesPrinterColors() ? lumo::CColorSetup::USED_FOR_PRINTER : lumo::CColorSetup::USED_FOR_SCREEN));
    const SketcherSettings& settings = GetSketcherSettings();

    if (!m_sketchBackground.HasImage() && !settings.backgroundImageFile.empty() &&
        settings.backgroundImageFile != m_refusedBackground) {
        std::error_code ec;
        const std::filesystem::path path = std::filesystem::u8path(settings.backgroundImageFile);
        // A file that cannot be read is reported once, not at every paint.
        if (std::filesystem::exists(path, ec) && !m_sketchBackground.LoadImage(path))
            m_refusedBackground = settings.backgroundImageFile;
    }
    m_sketchBackground.originX = m_offset2D.x;
    m_sketchBackground.originY = m_offset2D.y;

    CGraphics2D g(m_overlay);
    if (settings.showBackgroundImage && (m_viewMode.caps & CAP_BACKGROUND)) {
        if (m_sketchBackground.image)
            g.DrawImage(*m_sketchBackground.image, m_sketchBackground.GetImageRect());
        m_sketchBackground.DrawCalibrationLines(g);
    }
    DrawDigitizeGrid(g, surface, colorSetup);
    DrawColdWarmBadge(g, surface, GetGlobalSettings().coldWarm != 0);

    g.TranslateTransform(float(m_offset2D.x), float(m_offset2D.y));
    g.ScaleTransform(float(m_scale2D), float(m_scale2D));
    SRoundedProfile* sketch = m_document ? m_document->GetSketcher() : nullptr;
    if (!sketch)
        return;
    DRAW_DESC desc;
    desc.mode = DRAW_MODE_2D;
    desc.colorSetup = colorSetup;
    desc.graphics = &g;
    sketch->Draw(desc, m_document->GetTemplateSheet().GetLayout());
    DrawSketchMarkers(colorSetup);
}

void CCADViewEx::DrawSketchMarkers(unsigned colorSetup)
{
    SRoundedProfile* sketch = m_document ? m_document->GetSketcher() : nullptr;
    if (!m_renderContext || !sketch || !sketch->markers || m_scale2D == 0.0)
        return;
    // The GL camera follows the 2D mapping, so that the markers lie on the
    // sketch drawn into the overlay (sketch y up, client y down).
    CGLRenderContext& rc = *m_renderContext;
    rc.SetRotation(1, 2, 0, 0);
    CGLCameraState& camera = rc.Camera();
    camera.zoom = static_cast<float>(m_scale2D);
    camera.pan = CVertex((m_offset2D.x - m_overlay.GetWidth() / 2.0) / m_scale2D,
                         (m_overlay.GetHeight() / 2.0 - m_offset2D.y) / m_scale2D, 0);
    rc.InvalidatePickCache();
    rc.UploadMatrices();
    DRAW_DESC desc;
    desc.pass = 1;
    desc.mode = DRAW_MODE_GL;
    desc.colorSetup = colorSetup;
    desc.renderContext = &rc;
    // Into the pick target too: a press on a marker finds its handler.
    rc.SetDrawBuffers(GLDrawBuffers::All);
    glDepthFunc(GL_ALWAYS);
    desc.BindPassProgram();
    ::Draw(sketch->markers.get(), &desc);
    glDepthFunc(GL_LEQUAL);
}

void CCADViewEx::DrawDigitizeGrid(CGraphics2D& g, const SInterface& surface, unsigned colorSetup)
{
    const float W = float(std::max(surface.width, 1) - surface.marginLeft - surface.marginRight);
    const float H = float(std::max(surface.height, 1) - surface.marginTop - surface.marginBottom);
    const double ox = m_offset2D.x;
    const double oy = m_offset2D.y;
    DRAW_DESC colors;
    colors.colorSetup = colorSetup;
    const CPen2D* axisPen = GetCachedGdiplusPen(kAxisBlue, kThinLine, 0);
    const CPen2D* gridPen = GetCachedGdiplusPen(ToARGB(PassColor(colors, CT_SKETCHER_GRIDLINES)), kThinLine, 0);
    if (!axisPen || !gridPen)
        return;
    const auto axes = [&] {
        g.DrawLine(*axisPen, float(ox), kEdge, float(ox), H - kEdge);
        g.DrawLine(*axisPen, kEdge, float(oy), W - kEdge, float(oy));
    };
    const double s = m_scale2D;
    if (!GetSketcherSettings().showGrid || !(s > 0.0) || !std::isfinite(s)) {
        axes();
        return;
    }
    // A grid size of the draft options (mm) sets the step; 0 leaves it to
    // the axis ticks of the visible range.
    const double userSize = GetSketcherSettings().gridSize;
    const bool userStep = userSize > 0.0 && std::isfinite(userSize);
    const SAxisTicks tx = ComputeAxisTicks((0 - ox) / s, (W - ox) / s, 0);
    const SAxisTicks ty = ComputeAxisTicks((oy - 0) / s, (oy - H) / s, 0);
    const double Q = userStep ? UserGridStep(userSize, s) : std::max(tx.step, ty.step);
    const double R = Q * s;
    if (!(R > 0.0) || !std::isfinite(R)) {
        axes();
        return;
    }
    long xFirst = tx.first, xLast = tx.last;
    long yFirst = -long(ty.last), yLast = -long(ty.first);
    // Lines at whole steps from the origin across the visible range: the
    // indices of the axis with the smaller ticks, or of both with the user's step.
    const auto visible = [R](double origin, double extent, long& first, long& last) {
        const double a = std::floor((0 - origin) / R), b = std::ceil((extent - origin) / R);
        if (b - a > kMaxGridLines)
            return false;
        first = long(a);
        last = long(b);
        return true;
    };
    if ((userStep || tx.step < Q) && !visible(ox, W, xFirst, xLast)) {
        axes();
        return;
    }
    if ((userStep || ty.step < Q) && !visible(oy, H, yFirst, yLast)) {
        axes();
        return;
    }
    if (xLast - xFirst > kMaxGridLines || yLast - yFirst > kMaxGridLines) {
        axes();
        return;
    }
    for (long i = xFirst; i < xLast; ++i) {
        const float x = float(ox + i * R);
        g.DrawLine(i == 0 ? *axisPen : *gridPen, x, kEdge, x, H - kEdge);
    }
    for (long j = yFirst; j < yLast; ++j) {
        const float y = float(oy + j * R);
        g.DrawLine(j == 0 ? *axisPen : *gridPen, kEdge, y, W - kEdge, y);
    }

    const CFont2D* font = GetSetupFontForGraphics(g);
    const CSolidBrush* labelBrush = GetCachedSolidBrush(ToARGB(PassColor(colors, CT_SKETCHER_BACKGROUND)));
    const CSolidBrush* black = GetCachedSolidBrush(0xFF000000);
    if (!font || !labelBrush || !black)
        return;
    SStringFormat format;
    format.align = ETextAlign::Near;
    format.lineAlign = ETextAlign::Center;
    const float t = g.MeasureString("0", *font).h;
    for (long j = yFirst; j < yLast; ++j) {
        const std::string text = DoubleToString(-j * Q, 1);
        const SPointF at{t / 2, float(oy + j * R)};
        const SRectF m = g.MeasureString(text, *font);
        g.FillRectangle(*labelBrush, SRectF{at.x + m.x, at.y - m.h / 2, m.w, m.h});
        g.DrawString(text, *font, *black, at, format);
    }
    // The labels of the vertical lines read upwards from the bottom edge.
    for (long i = xFirst; i < xLast; ++i) {
        const std::string text = DoubleToString(i * Q, 1);
        const float x = float(ox + i * R) + 0.1f * t;
        const float length = g.MeasureString(text, *font).w;
        g.FillRectangle(*labelBrush, SRectF{x - t / 2, H - t / 2 - length, t, length});
        DrawRotatedText(g, text, SPointF{x, H - t / 2}, 16, std::numbers::pi / 2, &format);
    }
}

// ---- mouse ------------------------------------------------------------------------

bool CCADViewEx::PressMouseAttachment(unsigned keyFlags, SViewPoint p)
{
    CGeo* entity = m_pressUid ? CGeo::FindByUIDGlobal(m_pressUid) : nullptr;
    CMouseAttachment* handler = entity ? entity->FindMouseAttachment() : nullptr;
    if (!handler)
        return false;
    m_sketcherHost.Install();
    handler->OnButtonDown(keyFlags, p.x, p.y);
    m_activeTool = SketchToolForMarkerCode(handler->GetCode());
    m_pressUid = 0;
    return true;
}

bool CCADViewEx::OnDigitizeLButtonUp(SViewPoint p)
{
    if (!m_show2D)
        return false;
    SRoundedProfile* sketch = m_document ? m_document->GetSketcher() : nullptr;
    m_sketcherHost.Install();
    const SPointF point{float(p.x), float(p.y)};
    switch (m_activeTool) {
    case TOOL_DRAW: {
        if (!sketch)
            return false;
        const int cornersBefore = sketch->outline.GetCornerCount();
        const bool started = sketch->HandleMouse(SRoundedProfile::kLeftButton, p.x, p.y, TOOL_DRAW);
        // A refused point (left of the last one, too near the axis) changes nothing.
        if (started || sketch->outline.GetCornerCount() != cornersBefore)
            NoteSketchEdit();
        Invalidate();
        return started;
    }
    case TOOL_DRAG_CORNER:
    case TOOL_DRAG_SEGMENT:
        m_activeTool = TOOL_NONE;
        return false;
    case TOOL_DIMENSION:
        return sketch && sketch->OpenDimensionDialog(p.x, p.y);
    case TOOL_ORIGIN_X:
    case TOOL_ORIGIN_Y: {
        const int axis = m_activeTool == TOOL_ORIGIN_X ? 0 : 1;
        double shift = 0.0;
        if (m_sketchBackground.MoveOriginTo(axis, point, shift)) {
            // The sketch origin follows; the picture stays on screen.
            (axis == 0 ? m_offset2D.x : m_offset2D.y) += shift;
            Invalidate();
        }
        return true;
    }
    case TOOL_MEASURE_X:
    case TOOL_MEASURE_Y:
        if (m_sketchBackground.Measure(m_activeTool == TOOL_MEASURE_X ? 0 : 1, point))
            Invalidate();
        return true;
    default:
        return false;
    }
}

bool CCADViewEx::OnDigitizeMouseMove(unsigned keyFlags, SViewPoint p)
{
    const auto [sx, sy] = m_host.ClientToScreen(p.x, p.y);
    bool changed = false;
    bool tipShown = false;
    if (keyFlags & MK_MIDDLE) {
        changed = Pan2DByMouse(keyFlags, {sx, sy});
    } else if (keyFlags & MK_LEFT) {
        if (m_activeTool == TOOL_DRAG_CORNER || m_activeTool == TOOL_DRAG_SEGMENT) {
            SRoundedProfile* sketch = m_document ? m_document->GetSketcher() : nullptr;
            m_sketcherHost.Install();
            changed = sketch && sketch->HandleMouse(keyFlags, p.x, p.y, m_activeTool);
            if (changed)
                NoteSketchEdit();
        } else if (m_activeTool == TOOL_MEASURE_X || m_activeTool == TOOL_MEASURE_Y) {
            tipShown = true;
            if (!(p == m_measureTipPoint) && m_scale2D != 0.0) {
                m_measureTipPoint = p;
                char text[64];
                std::snprintf(text, sizeof text, "%.1f, %.1f", (p.x - m_offset2D.x) / m_scale2D,
                              (m_offset2D.y - p.y) / m_scale2D);
                m_host.SetTip(text);
            }
        }
    }
    if (!tipShown)
        m_host.SetTip({});
    return changed;
}

void CCADViewEx::ShowDigitizeMenu(SViewPoint p)
{
    if (!m_rightPressFree)
        return;
    m_rightPressFree = false;
    const std::vector<SViewMenuItem> items = {{kMenuBackgroundPicture, "Background picture...", false, {}}};
    if (m_host.PopupMenu(items, p.x, p.y) == kMenuBackgroundPicture)
        ChooseSketchBackground();
}

void CCADViewEx::OnDigitizeRButtonDown(SViewPoint p)
{
    m_rightPressFree = m_activeTool == TOOL_NONE;
    switch (m_activeTool) {
    case TOOL_DRAW: {
        SRoundedProfile* sketch = m_document ? m_document->GetSketcher() : nullptr;
        m_sketcherHost.Install();
        const bool changed = sketch && sketch->HandleMouse(SRoundedProfile::kRightButton, p.x, p.y, TOOL_DRAW);
        m_activeTool = TOOL_NONE;
        // Back to picking: the next press grabs a corner, a segment or a
        // dimension of the contour just drawn.
        if (m_navState == 5 || m_navState == 6)
            m_navState = 1;
        if (changed) {
            if (m_renderContext)
                m_renderContext->UploadMatrices();
            Invalidate();
        }
        break;
    }
    case TOOL_ORIGIN_X:
    case TOOL_ORIGIN_Y: m_activeTool = TOOL_NONE; break;
    case TOOL_MEASURE_X:
    case TOOL_MEASURE_Y:
        // The tool stays until the dialog's Cancel or Reset.
        if (m_sketchDialogs)
            m_sketchDialogs->ShowScaleDialog(m_activeTool == TOOL_MEASURE_X ? 1 : 2, p.x, p.y);
        break;
    default: break;
    }
}
