#pragma once
// The CAD view of a project document: one document in one of its view
// modes, the frame of the current mode, mouse and keyboard navigation,
// picking and selection, and the view commands. The window that shows it
// (IViewHost) only forwards paint, size, mouse, wheel and keys.
//
// Split by topic: CCADViewEx.cpp (modes, fitting, document and events),
// _Paint (the frame), _Navigate (mouse and keys), _Pick (picking and
// selection), _Commands (view commands and their update state), _Tools (the
// tool page and the 2D pass drawings), _SpineLine (spine-line digitising),
// _Digitize, _Image, _Print, _Iso, _Overlay, _Intro, _Products (the roller
// products page).

#include "app/document/IDocView.h"
#include "app/view/CViewGLBinder.h"
#include "app/view/CViewSketcherHost.h"
#include "app/view/IViewHost.h"
#include "app/view/PageGeometry.h"
#include "app/view/SInterface.h"
#include "app/view/ViewModes.h"
#include "render/CSketchBackground.h"

#include "Lumo_Basic/events/CEventManager.h"
#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "geometry/core/CVertex.h"
#include "platform/gfx2d/CImage2D.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

class CUndoStep;
class CCADDocEx;
class CColorSetupChangedEvent;
class CGeo;
class CGeoChangedEvent;
class CAnimation;
class CGeoProxy;
class CGroupArray;
class CIntroPlayback;
class CSchablone;
struct BoundingBox;
class CGlobalSettingChangedEvent;
class CGLRenderContext;
class CMassDisDiagram;
class CProjectSettingsChangedEvent;
class CSurface;
class C2DContainer;
class ISketchDialogs;
struct DRAW_DESC;

struct SViewPoint {
    int x = 0;
    int y = 0;
    bool operator==(const SViewPoint&) const = default;
};

// Enabled state and check mark of a command.
struct SCommandState {
    bool handled = false; // the view knows the command
    bool enabled = false;
    bool checked = false;
};

class CCADViewEx : public IDocView, public CLookupView, public CEventReceiver<CCADViewEx> {
public:
    // The view registers with the document; the host must outlive the view.
    CCADViewEx(IViewHost& host, CCADDocEx* document);
    ~CCADViewEx() override;
    CCADViewEx(const CCADViewEx&) = delete;
    CCADViewEx& operator=(const CCADViewEx&) = delete;

    // Registers the event handlers and chooses the first mode from the
    // settings (the mode's record is applied by InitialUpdate).
    void OnCreate();
    // Applies the first mode fully (what the window does once it shows).
    void InitialUpdate();

    CCADDocEx* GetDocument() const { return m_document; }
    IViewHost& Host() const { return m_host; }
    CGLRenderContext* RenderContext() const { return m_renderContext.get(); }
    // Hands the renderer over to a later view of the same context, which
    // then starts with a fresh camera instead of building its programs
    // again (a view window made anew, tests).
    std::unique_ptr<CGLRenderContext> TakeRenderContext();
    void AdoptRenderContext(std::unique_ptr<CGLRenderContext> renderContext);

    // ---- modes (CCADViewEx.cpp) ------------------------------------------------
    bool SetViewMode(const ViewModeRecord& record) override;
    const ViewModeRecord& GetViewModeRecord() const { return m_viewMode; }
    int32_t GetViewMode() const override { return m_viewMode.mode; }
    bool IsCADView() const override { return true; }
    virtual bool IsModeAvailable(const ViewModeRecord& record) const;
    void ResizeToClient() override;
    void FitToSize(int width, int height);
    void Fit2D(int left, int top, int right, int bottom, const int zoomBox[4]);
    // The 3D geometry shown in the current mode, or null.
    CGeo* GetDisplayedGeometry() const;
    void UpdatePageBars();
    void Invalidate() override { m_host.Invalidate(); }
    // The view mutex, held for a whole frame. Taking it twice on one thread
    // throws std::system_error instead of deadlocking.
    void Lock();
    void Unlock();
    bool Is3DState() const;

    // ---- document ---------------------------------------------------------------
    void OnUpdate(IDocView* sender, int hint) override;
    // The view lets go of its document: from then on input, commands and
    // document hints do nothing and frames show the empty background.
    void OnDocumentClosing() override;
    // A target curve being sketched ends as the right button ends it.
    void FinishInteraction() override;

    // ---- frame (CCADViewEx_Paint.cpp) ----------------------------------------------
    void OnSize();
    // One frame onto the surface; false when nothing was drawn (no graphics,
    // no GL context, or a frame already running on this view).
    bool RenderFrame(const SInterface& surface);
    // A screen frame of the host's size onto a window graphics.
    bool OnDraw(CGraphics2D& windowGraphics);
    // The colour target of the last frame, BGRA top row first.
    std::vector<uint8_t> ReadFramePixels() const;

    // ---- navigation (CCADViewEx_Navigate.cpp) ---------------------------------------
    void OnLButtonDown(unsigned flags, SViewPoint p);
    void OnLButtonUp(unsigned flags, SViewPoint p);
    void OnMButtonDown(unsigned flags, SViewPoint p);
    void OnMButtonUp(unsigned flags, SViewPoint p);
    void OnRButtonDown(unsigned flags, SViewPoint p);
    void OnRButtonUp(unsigned flags, SViewPoint p);
    void OnMouseMove(unsigned flags, SViewPoint p);
    // `delta` in wheel units (120 a notch), `p` a client point.
    bool OnMouseWheel(unsigned flags, int delta, SViewPoint p);
    // The Zoom out button: the page shows twice as much about its centre
    // (the 3D camera, the 2D pages, the diagram's ranges); false where
    // nothing zooms (the information page, no camera yet).
    bool ZoomOut();
    bool CanZoomOut() const;
    void OnMouseLeave();
    // Whether the key was used.
    bool OnKeyDown(ViewKey key);
    void OnKeyUp(ViewKey key);
    virtual bool Navigate(int kind, int dx, int dy, double step);
    // Scrolls the information page: a line is a tenth of the window, a page
    // the window; `position` for the thumb codes. The result is kept within
    // the page.
    enum ScrollCode { SCROLL_LINE_UP, SCROLL_LINE_DOWN, SCROLL_PAGE_UP, SCROLL_PAGE_DOWN, SCROLL_THUMB, SCROLL_TOP, SCROLL_BOTTOM };
    void OnVScroll(ScrollCode code, int position = 0);
    int GetInfoScroll() const { return m_infoScroll; }
    int GetInfoHeight() const { return m_infoHeight; }
    // Sideways the same, for a report wider than the window (the codes' up
    // is left, down right).
    void OnHScroll(ScrollCode code, int position = 0);
    int GetInfoScrollX() const { return m_infoScrollX; }
    int GetInfoWidth() const { return m_infoWidth; }
    void ZoomToScreenRect(SViewPoint a, SViewPoint b);
    // The cursor for the current mode and tool.
    int CursorId() const;
    // Forgets the last cursor position shared by all views (tests).
    static void ResetLastCursorPosition();

    // ---- picking and selection (CCADViewEx_Pick.cpp) -------------------------------
    bool PickAt(unsigned keyFlags, SViewPoint p);
    bool SelectGeoGroup(unsigned keyFlags, CGeo* picked);
    void SelectGeoByRect(SViewPoint a, SViewPoint b);
    void LookAlong(const CVektor& direction);
    bool UpdateHover(SViewPoint p);
    uint64_t GetHoverUid() const { return m_hoverUid; }

    // ---- spine-line digitising (CCADViewEx_SpineLine.cpp) ------------------------
    // The mouse tool that spine-line digitising runs as.
    static constexpr int TOOL_SPINE_LINE = 7;
    // Sets the mouse tool (the interaction mode: 0 none, 1-6 diagram tools,
    // 7 spine-line digitising, ...) and, when `subMode` is not 0 and the
    // view shows the CAD or the digitising page, the navigation state
    // (5: points placed by clicks, with the cross-hair). Nothing for a view
    // whose document is closed.
    void SetInteractionMode(int mouseTool, int subMode = 0);
    // The spine-line page's "Digitize": SetInteractionMode(7, 5). Each left
    // click on the CAD page then adds a spine point, a right click makes
    // them the spine line and shows its page.
    void StartSpineLineDigitizing();
    // A left click while digitising: the point on the screen plane through
    // the model's centre joins the sketch; false without a mass distribution.
    bool AddSpineLinePoint(SViewPoint p);
    // The right click that ends digitising: a sketch of two or more points
    // becomes the spine line and its page shows; else the pane is emptied.
    void FinishSpineLine();

    // ---- commands (CCADViewEx_Commands.cpp) ------------------------------------------
    // Carries out a view command; false when the view has none of that id
    // or it does not apply now.
    bool OnCommand(int id);
    SCommandState OnUpdateCommand(int id) const;

    // ---- digitising: the sketch page (CCADViewEx_Digitize.cpp) ----------------------
    // Commands 2434-2458 of the sketch page; false outside the range.
    bool OnSketcherCommand(int id);
    SCommandState OnUpdateSketcherCommand(int id) const;
    // A change of the sketch marks the project modified.
    void NoteSketchEdit();
    // The sketcher dialogs' messages 0x8006-0x8009 (wParam, the double);
    // always 0.
    long OnSketcherMessage(unsigned message, int64_t wParam, double value);
    // Asks for a background picture (BMP, PNG, JPG, GIF) and loads it; a
    // picture that cannot be read is refused with a message and the old
    // one stays. False when nothing new was loaded.
    bool ChooseSketchBackground();
    bool LoadSketchBackground(const std::string& path);
    // The window layer's dialogs (not owned); null: no dialog opens.
    void SetSketchDialogs(ISketchDialogs* dialogs) { m_sketchDialogs = dialogs; }
    ISketchDialogs* GetSketchDialogs() const { return m_sketchDialogs; }
    const CSketchBackground& GetSketchBackground() const { return m_sketchBackground; }
    CSketchBackground& SketchBackground() { return m_sketchBackground; }
    // ---- images (CCADViewEx_Image.cpp) --------------------------------------------------
    // Largest image in pixels: the off-screen targets take about 60 bytes a
    // pixel, so an 8K image is the most a render may ask for.
    static constexpr long long kMaxImagePixels = 7680LL * 4320LL;
    // Renders the current page, fitted anew, into a new width x height image
    // in the printer colours; the view's camera and 2D mapping are as before
    // afterwards. False with a message (and `image` untouched) when the size
    // exceeds what the GL can render or nothing could be drawn.
    bool RenderToImage(CImage2D& image, int width, int height, std::string* error = nullptr);
    // Copy Image (32035) and Export Image (32037): the page at the image
    // size of the settings onto the clipboard or into a file the user picks.
    void OnCopyImage();
    void OnExportImage();
    // The path Export Image writes for the name chosen in its prompt and the
    // file type chosen there (1 all supported, 2 BMP, 3 PNG, 4 JPG, 5 GIF): a
    // name without extension takes the type's (".bmp" for all supported);
    // when that completed name exists, the user is asked before it is
    // replaced; none when declined.
    static std::optional<std::filesystem::path> CompleteImagePath(const std::string& chosen, int filterIndex);

    // ---- iso colours (CCADViewEx_Iso.cpp) -------------------------------------------------
    // Called by every frame: when displayed surfaces lack the values of the
    // current iso mode, queues idle work that computes them one surface per
    // task (never inside the frame).
    virtual void UpdateIsoColors();
    // One step of that work: the next surface's values, the ramp once all
    // are there, and a repaint. Whether a surface was computed.
    bool ComputeNextIsoValues();
    // The ramp of the current settings into the iso texture map.
    void ApplyIsoRamp();
    // The colour bar with its limits at the edge the settings name, while
    // iso colours show.
    void DrawIsoLegend(CGraphics2D& g, const SInterface& surface);
    // After a screen frame with iso colours: whether any pixel took a colour
    // of the ramp (values below the lower limit, and above the upper one
    // unless the settings colour those, keep the geometry's own colour); a
    // change repaints the legend.
    void NoteIsoValuesInRange();
    bool IsoValuesInRange() const { return m_isoValuesInRange; }
    // The value under the cursor as the tooltip ("12.5 mm", "3.0°") while
    // iso colours show in the 3D picture and no button or key is held;
    // whether the tooltip shows.
    bool UpdateIsoValueTip(unsigned keyFlags, SViewPoint p);
    // Whether the current page wants a tooltip at all: the diagram when it
    // has one, the sketch page, and iso values in the 3D picture.
    bool IsToolTipWanted() const;
    // "%.1f" and the unit of the mode: a blank before it, none before "°".
    static std::string IsoValueTipText(double value, int mode);

    // ---- overlay (CCADViewEx_Overlay.cpp) ------------------------------------------------
    // Of black and white, the one farther from the colour (white for black
    // and for a tie).
    static ARGB ContrastColor(ARGB color);
    // The scale bar for a bar of `pixels` that spans `world` model units:
    // above 100 units lengthened to the next round value (234.5 -> 240).
    struct SScaleBar {
        int pixels = 0;
        double value = 0.0;
    };
    static SScaleBar ScaleBarFor(int pixels, double world);
    // "7.3 mm" below ten, else "240 mm".
    static std::string ScaleBarLabel(double value);
    // A model point in pixels of a width x height picture of the camera
    // (top left 0, 0).
    SPointF ProjectToClient(const CVertex& world, int width, int height) const;

    // ---- printing (CCADViewEx_Print.cpp) -------------------------------------------------
    // Pages of a print of the current page: one per sheet page on the
    // drawing sheet, the report's pages on the paper given on the
    // information page, else one.
    int GetPrintPageCount(const PageGeometry* page = nullptr);
    // Whether the pages go onto paper turned to landscape: the drawing
    // sheet's in the orientation of its layout; other pages as the printer
    // is set up (false).
    bool PrintsLandscape() const;
    // Prints page `index` (from 0) of the current page inside the margins:
    // the drawing sheet as vectors, the 3D picture rendered at 10 pixels a
    // printable millimetre, other pages at the printable size, each scaled
    // onto the printable area. The view's own page, mapping and camera are
    // as before afterwards. False when nothing could be printed.
    bool PrintPage(CGraphics2D& g, const PageGeometry& page, int index);

    // ---- intro (CCADViewEx_Intro.cpp) --------------------------------------------------
    // Plays the intro logo in this view: switches to the CAD page and fits
    // it, shows the intro scene in place of the document's geometry (the
    // document itself is left alone, so saving or importing meanwhile is
    // safe) and asks the host for ticks. Times are seconds of a steady
    // clock. False when there is no document or no scene could be built.
    bool PlayIntro(double now);
    // As above with a scene made by the caller (tests, a prepared scene).
    bool PlayIntro(std::unique_ptr<CGroupArray> scene, double now);
    // The host's timer: steps the intro, repaints, and asks for the next
    // tick; once it ended the document's geometry shows again.
    void OnTimerTick(double now);
    // Ends the intro at once (a mode change, the document closing).
    void StopIntro();
    bool IsIntroPlaying() const;
    const CIntroPlayback* GetIntroPlayback() const { return m_intro.get(); }

    // ---- roller products page (CCADViewEx_Products.cpp) -------------------------------
    // The page shows one rolled product of the plan at a time: in 3D its
    // body, in 2D its side view. The slider runs from 0 (the billet) to
    // kProductSliderRange (the finished product).
    static constexpr int kProductSliderRange = 100;
    static int ProductSliderPosition(int product, int lastProduct);
    static int ProductAtSlider(int position, int lastProduct);
    // The product shown (0 the billet .. the plan's last product), -1
    // without products.
    int GetShownProduct() const;
    // Shows that product (kept within the plan); the slider follows. In 3D
    // the camera moves with the product, so that sizes compare; in 2D its
    // drawing is fitted. False without products.
    bool ShowProduct(int index);
    // The slider moved to a position (0 to 100).
    void OnProductSlider(int position);
    // Play: the products one after another from the billet to the finished
    // product, stepped by the host's timer. False off the products page.
    bool PlayProducts();
    void StopPlayingProducts();
    bool IsPlayingProducts() const { return m_productsPlaying; }

    // ---- tool segments and 2D pass drawings (CCADViewEx_Tools.cpp) -------------------
    // The template kind of the 2D drawing a page shows: the plan page's
    // cross section or side view, the tool page's tool views (flat or round
    // segments); 0 for none.
    static int TemplateKindForView(int mode, uint32_t drawing2DFlags, int planView2D, int toolView2D);
    // The groove section proxy flags of the marked pass from the current
    // view setup.
    static int ToolProxyFlags();
    // What the 3D tool page says in place of tools it cannot show: a groove
    // needs three stations of the finished product. Empty when the tools
    // can be built, on every other page and in the 2D drawings.
    std::string ToolPageNotice() const;

    // ---- state (read by tests, the frame and the pages) ------------------------------
    uint8_t GetNavState() const { return m_navState; }
    int GetActiveTool() const { return m_activeTool; }
    uint32_t GetDisplayFlags() const { return m_displayFlags; }
    bool GetShow2D() const { return m_show2D; }
    bool GetShowHidden() const { return m_showHidden; }
    uint32_t GetDrawing2DFlags() const { return m_drawing2DFlags; }
    int GetPlanView2D() const { return m_planView2D; }
    int GetToolView2D() const { return m_toolView2D; }
    double GetScale2D() const { return m_scale2D; }
    CVertex GetOffset2D() const { return m_offset2D; }
    int GetFrameCount() const { return m_frameCount; }
    CMassDisDiagram* GetDiagram() const { return m_diagram.get(); }

protected:
    // The first record of the class (CKestrovaView starts in mode 3).
    void SetInitialRecord(const ViewModeRecord& record) { m_viewMode = record; }
    // Gives one displayed surface the values of the iso mode; false when it
    // got none (it is then left out until the mode changes).
    virtual bool ComputeIsoValuesOf(CSurface& surface, int mode);

private:
    // Paint
    bool EnsureRenderContext();
    void ReportRenderContextFailure();
    static constexpr uint32_t kTextViewCreateFailed = 30481;
    static constexpr uint32_t kTextDrawContextError = 30478;
    void DrawScene(DRAW_DESC& desc);
    void DrawMarkedPass(DRAW_DESC& desc);
    void DrawAxisTriad();
    void DrawOverlay(const SInterface& surface);
    void DrawSheetPage(const SInterface& surface);
    // The current sheet page through the 2D mapping: the paper and its
    // drawings, as vectors (the screen's overlay and printed pages).
    void DrawSheetContent(CGraphics2D& g);
    void DrawInfoPage(const SInterface& surface);
    // The zoom box, the selection rectangle or the cross-hair of the
    // navigation state, at the cursor.
    void DrawNavigationFeedback(CGraphics2D& g, const SInterface& surface);
    void DrawScaleBar(CGraphics2D& g, const SInterface& surface);
    // Marks (CCADViewEx_Marks.cpp): "cold" or "warm" in its colour at the
    // top right corner; the flag with the pass number at the selected pass
    // of the plan; the spine line's corner points, the rounded line and a
    // spine line being sketched on the CAD page.
    void DrawColdWarmBadge(CGraphics2D& g, const SInterface& surface, bool cold);
    void DrawPassFlag(CGraphics2D& g, const SInterface& surface);
    void DrawSpineLineOverlay(CGraphics2D& g, const SInterface& surface);
    // A colour of the surface's colour setup (printer or screen).
    ARGB OverlayColor(const SInterface& surface, int colorType) const;
    // Printed page `number` (from 1) of the plan's report on that paper.
    void BuildPrintedInfoPage(C2DContainer& container, CGraphics2D& g, const PageGeometry& page, int number);
    // The diagram as vectors onto a printed page of width x height pixels.
    bool PrintDiagram(CGraphics2D& g, const PageGeometry& page, int width, int height);
    // Fills and lays out the drawing sheet when it has no pages yet; the
    // number of pages.
    uint32_t PrepareSheet();
    // The area the digitising page fits: the sketch's corners, mirrored
    // about the axis, or x 0..100, y -100..100 without any.
    void SketchExtent(double& xmin, double& xmax, double& ymin, double& ymax) const;
    // The box of the 2D pass or tool drawing shown (with its dimension
    // texts); false when there is none.
    bool Template2DExtent(double& xmin, double& xmax, double& ymin, double& ymax);
    // The mass-distribution diagram of mode 6, made anew at each fit.
    void CreateMassDisDiagram();
    // Runs the active diagram tool with a phase (0 move, 1 click, 2 end);
    // whether it changed something.
    bool RunDiagramTool(SViewPoint p, int phase);
    // The target-curve sketch (CCADViewEx_TargetSketch.cpp). A click is
    // taken as the next point, or refused with the reason on the status
    // bar (too close, too low, on a curve's name tag).
    void OnSketchClick(SViewPoint p);
    // Ends the sketch as the right button does: the new curve replaces the
    // older target, one undo step. Whether anything changed.
    bool EndTargetSketch(SViewPoint p);
    // Escape: the unfinished curve is dropped, the older target stays.
    void CancelTargetSketch();
    // Ends any diagram tool on a page or tool switch: a sketch as the right
    // button would end it, a label half placed is dropped.
    void EndDiagramTool();
    // The status bar's line while a diagram tool is on, and after it.
    void ShowSketchStatus(const std::string& text) const;
    // The diagram's coordinates under the cursor as the tooltip, while no
    // tool or panning is under way and the cursor is inside the range.
    void UpdateDiagramTip(unsigned flags, SViewPoint p);
    CGeoProxy* GetMarkedPassProxy() const;
    // Tool segments: the selected pass's roll segments (plan lock held by
    // the caller), rebuilt when the plan's bodies, the pass or the shown
    // halves change.
    CGeo* GetToolSegments() const;
    CGeoProxy* GetToolPassProxy() const;
    void ShowViewSetupMenu(SViewPoint p);
    bool ChooseViewSetup(int id);
    void DrawTemplate2D(const SInterface& surface);
    // The 2D drawing the page shows: the roller products page's side view
    // of the shown product, else the selected pass's drawing of the view's
    // kind. Called with the plan lock held.
    CSchablone* GetShownTemplate2D();
    // Roller products page (CCADViewEx_Products.cpp)
    int LastProductIndex() const;
    bool OnProductCommand(int id);
    SCommandState OnUpdateProductCommand(int id) const;
    void StepPlayingProducts();
    // The shown product's body in the plan's overview (plan lock held by
    // the caller).
    CGeo* GetShownProductBody() const;
    // The box the 3D products page fits: every product's body moved to the
    // shown product's place, so that one camera holds each of them.
    bool RollerProductsBox(BoundingBox& box) const;
    void FollowProductWithCamera(int from, int to);
    // The shown product's name at the top left of the page.
    void DrawProductCaption(CGraphics2D& g, const SInterface& surface);
    // The current view setup's name at the top right of the 3D tool page.
    void DrawViewSetupName(CGraphics2D& g, const SInterface& surface);
    // The tool page's notice, centred in the window.
    void DrawToolPageNotice(CGraphics2D& g, const SInterface& surface);
    // Every product drops its cached tool drawings (flat and round segments
    // are drawn differently).
    void DropToolTemplates();
    // Digitising
    void DrawDigitizePage(const SInterface& surface);
    void DrawDigitizeGrid(CGraphics2D& g, const SInterface& surface, unsigned colorSetup);
    void DrawSketchMarkers(unsigned colorSetup);
    bool OnDigitizeLButtonUp(SViewPoint p);
    bool OnDigitizeMouseMove(unsigned keyFlags, SViewPoint p);
    void OnDigitizeRButtonDown(SViewPoint p);
    // The sketch page's context menu (the background picture), offered only
    // when the right press ended no tool.
    void ShowDigitizeMenu(SViewPoint p);
    // A press on an entity with a mouse handler (the sketch's markers): the
    // handler takes it and the view picks its tool. False when none.
    bool PressMouseAttachment(unsigned keyFlags, SViewPoint p);
    // Navigation
    bool Pan2DByMouse(unsigned flags, SViewPoint screen);
    void Zoom2DAbout(double factor, double px, double py);
    // Picking
    void ShowContextMenu(SViewPoint p);
    bool SelectionCommand(int id);
    // A command of the geometry menu other than Visible, on the geometry
    // the menu was opened on.
    void GeometryMenuCommand(int id, uint64_t target);
    // The page at the settings' image size; says why when it cannot.
    bool RenderPageImage(CImage2D& image);
    // The view's command handlers, by the command groups OnCommand sorts
    // the ids into.
    bool OnViewPage(int id);
    bool OnDisplayStyle(int id);
    bool OnStandardView(int id);
    bool OnIsoMode(int id);
    bool OnDiagramTool(int id);
    bool OnSheetPage(int id);
    bool OnView2D(int id);
    bool OnToggle2D();
    bool OnShowHidden();
    bool SetNavigationState(int state);
    // A click on a body of the plan mode asks for its page (raw material or
    // the pass's cross section); false when the entity is no plan body.
    bool SelectPlanItem(uint64_t uid);
    // Events
    void OnColorSetupChanged(CColorSetupChangedEvent* event);
    void OnGeoChanged(CGeoChangedEvent* event);
    void OnGlobalSettingChanged(CGlobalSettingChangedEvent* event);
    void OnProjectSettingsChanged(CProjectSettingsChangedEvent* event);
    void ApplyLightIntensity();

    IViewHost& m_host;
    CCADDocEx* m_document;

    uint8_t m_navState = 1;
    int m_activeTool = 0;
    // The undo step of the target curve being sketched (its state before
    // the first point); null while no sketch is under way.
    const CUndoStep* m_sketchStep = nullptr;
    uint32_t m_displayFlags = DISPLAY_SHADED | DISPLAY_WIREFRAME;
    bool m_overlayTransparent = true;
    bool m_showHidden = false;
    ViewModeRecord m_viewMode = ViewModeRecordOf(VIEWMODE_CAD);
    uint32_t m_drawing2DFlags = 0x0F;
    int m_planView2D = 1;
    int m_toolView2D = 3;
    bool m_resizeOverlay = true;
    bool m_show2D = false;
    // The 2D presentation the other pages had when the sheet came up: the
    // sheet's own 2D is not the user's choice, they get theirs back.
    bool m_show2DBesideSheet = false;
    uint64_t m_hoverUid = 0;
    uint64_t m_pressUid = 0;
    unsigned m_buttons = 0;
    SViewPoint m_middlePoint;
    SViewPoint m_pressPoint;
    SViewPoint m_dragPoint; // cursor of a running box (zoom box, box selection)
    CVertex m_pickPoint;
    CVertex m_offset2D;
    double m_scale2D = 1.0;
    int m_infoScroll = 0; // pixels of the information page above the window
    int m_infoHeight = 0; // the page's height at its last paint
    int m_infoScrollX = 0; // pixels of the information page left of the window
    int m_infoWidth = 0;   // the page's width at its last paint

    CSketchBackground m_sketchBackground;
    std::string m_refusedBackground; // a picture file that could not be read, not tried again
    SViewPoint m_measureTipPoint;
    bool m_rightPressFree = false; // the last right press found no tool running
    ISketchDialogs* m_sketchDialogs = nullptr;
    CViewSketcherHost m_sketcherHost{*this};
    // The intro while it plays: the scene shown in place of the document's
    // geometry and the animation its morph tracks go to (the document keeps
    // none of it).
    std::unique_ptr<CIntroPlayback> m_intro;
    std::unique_ptr<CAnimation> m_introAnimation;
    std::unique_ptr<CGroupArray> m_introScene;

    struct SToolSegmentsKey {
        const void* plan = nullptr;
        uint64_t generation = 0;
        int product = -1;
        int halves = 0;
        bool operator==(const SToolSegmentsKey&) const = default;
    };
    mutable std::unique_ptr<CGroupArray> m_toolSegments;
    mutable SToolSegmentsKey m_toolSegmentsKey;

    // Before the renderer, which releases its GL objects through it.
    CViewGLBinder m_glBinder{m_host};
    std::unique_ptr<CGLRenderContext> m_renderContext;
    // The renderer could not be made: told once, the view then stays
    // without one (no box at every paint).
    bool m_renderContextFailed = false;
    std::unique_ptr<CMassDisDiagram> m_diagram;
    CImage2D m_overlay{1, 1};
    std::mutex m_viewLock;
    std::atomic<std::thread::id> m_lockOwner{};
    bool m_inFrame = false;
    // Idle iso work: a task queued, a round of surfaces under way; the
    // token tells queued tasks whether the view still exists.
    bool m_isoTaskQueued = false;
    bool m_isoBatchRunning = false;
    // Surfaces that could not take the values of m_isoSkipMode (a CAD
    // surface in a rolling mode), so that idle work does not retry them.
    std::vector<uint64_t> m_isoSkipped;
    int m_isoSkipMode = 0;
    // Whether the last screen frame with iso colours showed a value in the
    // colour range; without one the legend shows no values.
    bool m_isoValuesInRange = true;
    // The value tooltip: the last position asked and what was found there.
    SViewPoint m_isoTipPoint{-1, -1};
    bool m_isoTipValid = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    // The roller products page: the product shown, and Play under way.
    int m_shownProduct = 0;
    bool m_productsPlaying = false;
    int m_frameCount = 0;
};
