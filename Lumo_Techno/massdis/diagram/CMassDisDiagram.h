#pragma once
// The mass-distribution diagram of a project: the curves of its mass
// distribution as a chart of area (mm², or mm for rotation profiles) over the
// position along the part (mm), with grid, axes, section bands, legend, curve
// tags, segment volumes and labels, and the mouse tools that sketch a target
// curve and place labels.
//
// The diagram holds no pointer to its document: every operation finds the
// document by id and does nothing when it (or its mass distribution) is gone.
// Operations that read or change the curve list hold the document's plan lock.
// Used on the UI thread only.

#include "geometry/core/CPoint2D.h"
#include "platform/gfx2d/Gfx2DTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct CFont2D;
struct CSolidBrush;
class CGraphics2D;
class CMasListItem;
class CMassenverteilung;
struct SMassDisPaintContext;

// A visible range or a request for one, in diagram units.
struct SMassDisRange {
    double xFrom = 0.0;
    double xTo = 0.0;
    double yFrom = 0.0;
    double yTo = 0.0;
};

// The box of the visible curves.
struct SMassDisExtent {
    double xmin = 0.0;
    double xmax = 0.0;
    double ymin = 0.0;
    double ymax = 0.0;
};

struct SIntRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class CMassDisDiagram {
public:
    // Mouse events of the tools.
    enum EToolEvent : int { TOOL_MOVE = 0, TOOL_CLICK = 1, TOOL_END = 2 };
    enum ETool : int {
        TOOL_NONE = 0,
        TOOL_SKETCH_TARGET = 1,
        TOOL_DIAMETER_LABEL = 2,
        TOOL_SQUARE_LABEL = 3,
        TOOL_AREA_DIFFERENCE_LABEL = 4,
        TOOL_LENGTH_LABEL = 5,
        TOOL_CLEAR_LABELS = 6,
    };

    // The diagram of the document, fitted to its curves (the range holds
    // y = 0). Before the first Draw, pixels map with the creation values.
    explicit CMassDisDiagram(uint32_t documentId);

    // Whether a diagram is shown for the mass distribution at all: some
    // visible curve has more than one raw point.
    static bool HasCurvesToShow(const CMassenverteilung& md);

    // --- range and mapping ---------------------------------------------------
    SMassDisExtent GetCurvesExtent() const;
    // Sorts the range (and includes y = 0 once after creation), written back;
    // sets the range and the grid steps. A range without width or height, or
    // with a value that is not finite, is refused.
    void SetRange(SMassDisRange& range);
    void UpdatePixelMapping();
    // Moves both limits of each axis toward the diagram point under the pixel
    // by the fraction (away for a negative one); takes effect at the next Draw.
    void ZoomAtPoint(int px, int py, double fraction);
    // Shifts the range by a pixel distance; false for (0, 0).
    bool PanByPixels(int dx, int dy);
    // Selects the curve near the pixel and returns its id, 0 for none.
    int PickCurve(int px, int py);

    double ToDiagramX(double px) const { return (px - m_offsetX) / m_scaleX; }
    double ToDiagramY(double py) const { return (py - m_offsetY) / m_scaleY; }
    double ToPixelX(double x) const { return m_offsetX + m_scaleX * x; }
    double ToPixelY(double y) const { return m_offsetY + m_scaleY * y; }
    // Rounded half away from zero, clamped to the int range.
    int ToPixelXInt(double x) const;
    int ToPixelYInt(double y) const;

    // --- drawing ---------------------------------------------------------------
    void Draw(const SMassDisPaintContext& context);

    // --- mouse tools (pixel point, event); true asks for a repaint ----------------
    bool OnSketchTargetCurve(int px, int py, int event);
    bool OnPlaceDiameterLabel(int px, int py, int event);
    bool OnPlaceSquareLabel(int px, int py, int event);
    bool OnPlaceAreaDifferenceLabel(int px, int py, int event);
    bool OnPlaceLengthLabel(int px, int py, int event);
    bool OnClearCurveLabels(int px, int py, int event);
    // The operation of a tool number; false for a number without a tool.
    bool OnTool(int tool, int px, int py, int event);

    // Why the target sketch would refuse a click at the pixel (none before
    // its first point): the point must lie 3 mm right of the last one and
    // at an area of at least 10.
    enum ESketchRefusal : int { SKETCH_TAKEN = 0, SKETCH_TOO_CLOSE = 1, SKETCH_TOO_LOW = 2 };
    ESketchRefusal SketchRefusalAt(int px, int py) const;
    // Whether a target curve is being sketched (its first point is set).
    bool IsSketching() const { return m_pickedCurveId >= 0; }
    // Ends the sketch without a curve: the unfinished one is removed and
    // the target curve before it stays. Whether a curve was removed.
    bool CancelSketch();
    // The number of points of the curve being sketched (1 before the curve
    // exists, 0 when no sketch is under way).
    int SketchPointCount() const;
    // Takes over the tool under way in the diagram this one replaces (a
    // resized or refitted page), so that a sketch goes on across it.
    void ContinueToolOf(const CMassDisDiagram& other);
    // The id of the curve whose name tag the last paint drew at the pixel; 0 for none.
    int CurveTagAt(int px, int py) const;

    // --- state ---------------------------------------------------------------
    uint32_t GetDocumentId() const { return m_documentId; }
    const SIntRect& GetOuterRect() const { return m_outer; }
    // left, top, right, bottom as pixels (bottom below top on screen).
    const SIntRect& GetPlotRect() const { return m_plot; }
    // The top of the strip above the plot where the rows of segment volumes
    // stand (the plot's top when there are none): the curves stay below it.
    int GetVolumeRowsTop() const { return m_rowsTop; }
    SMassDisRange GetRange() const { return {m_xmin, m_xmax, m_ymin, m_ymax}; }
    double GetGridStepX() const { return m_gridStepX; }
    double GetGridStepY() const { return m_gridStepY; }
    double GetScaleX() const { return m_scaleX; }
    double GetScaleY() const { return m_scaleY; }
    double GetOffsetX() const { return m_offsetX; }
    double GetOffsetY() const { return m_offsetY; }
    bool GetIncludeZeroY() const { return m_includeZeroY; }
    const CPoint2D& GetAnchorPoint() const { return m_anchor; }
    const CPoint2D& GetCurrentPoint() const { return m_current; }
    int GetPickedCurveId() const { return m_pickedCurveId; }
    int GetActiveTool() const { return m_activeTool; }
    const CFont2D* GetFont() const { return m_font; }
    int GetDigitWidth() const { return m_digitWidth; }
    int GetLineHeight() const { return m_lineHeight; }
    // The plot rectangle for tests and views that lay out without drawing.
    void SetPlotRect(const SIntRect& plot) { m_plot = plot; }

    // The framed text box of tags and labels: filled with the colour,
    // outlined thin black, the text left aligned with an indent of 0.3 box
    // heights and vertically centred; a null font is the setup font of the
    // graphics.
    static bool DrawTextBox(CGraphics2D& g, const std::string& text, const SRectF& box, uint32_t argb,
                            const CFont2D* font);

private:
    // One entry of the legend as the paint lays it out.
    struct SLegendEntry {
        uint32_t argb = 0;
        std::string text;
        float width = 0.0f; // of the text
        SPointF at;         // where the colour box starts
    };

    void FitToCurves();
    // Lays the legend out in as many lines as its entries need within the
    // width (none is shortened unless it is wider than a line alone); the
    // number of lines.
    int LayOutLegend(CGraphics2D& g, CMassenverteilung& md, float left, float width, float top);
    // The curves that show a row of segment volumes, at most the number given.
    int CountVolumeRows(CMassenverteilung& md, int most);
    void DrawSectionBands(CGraphics2D& g, CMassenverteilung& md);
    void DrawColdWarmBadge(CGraphics2D& g, float right, float top);
    void DrawAxes(CGraphics2D& g, const CMassenverteilung& md);
    void DrawLegend(CGraphics2D& g);
    void DrawCurves(CGraphics2D& g, CMassenverteilung& md);
    void DrawCurveTags(CGraphics2D& g, CMassenverteilung& md);
    void DrawLabels(CGraphics2D& g, CMassenverteilung& md);
    void DrawSegmentVolumes(CGraphics2D& g, CMassenverteilung& md);
    void DrawSketchFeedback(CGraphics2D& g);

    // Texts of one paint keep clear of each other: a text is drawn only where
    // it overlaps no text drawn before it in this paint (true when drawn).
    // With many stations the numbers and volumes would otherwise run
    // together into black bars.
    // A gap asks for that much room left and right of the text as well (a
    // row of numbers stays readable).
    bool DrawClearText(CGraphics2D& g, const std::string& text, const CFont2D& font, const CSolidBrush& brush,
                       const SPointF& at, const SStringFormat& format, float gap = 0.0f);
    // Where the text would stand, in pixels.
    SRectF TextBox(CGraphics2D& g, const std::string& text, const CFont2D& font, const SPointF& at,
                   const SStringFormat& format) const;
    bool IsClear(const SRectF& box, float gap = 0.0f) const;
    void Occupy(const SRectF& box) { m_textBoxes.push_back(box); }

    // Tools: the common start (document, tool number, current point).
    CMassenverteilung* BeginTool(int tool, int px, int py, bool storeCurrent);
    // The curve near the current point, selected; null when none or its id is 0.
    CMasListItem* PickCurveAtCurrent(CMassenverteilung& md);
    bool PlacePointLabel(int tool, int kind, int px, int py, int event);
    bool PlaceTwoCurveLabel(int tool, int kind, int px, int py, int event);
    std::optional<bool> LabelToolEventOtherThanClick(int event);
    bool PickLabelCurve(CMassenverteilung& md, bool atCurrentHeight);
    void EndTool();

    uint32_t m_documentId = 0;
    SIntRect m_outer;
    bool m_includeZeroY = true;
    SIntRect m_plot{0, 0, 1000, 1000};
    double m_xmin = 0.0, m_ymin = 0.0, m_xmax = 1000.0, m_ymax = 1000.0;
    double m_scaleX = 1.0, m_scaleY = -1.0;
    double m_offsetX = 0.0, m_offsetY = 0.0;
    double m_gridStepX = 100.0, m_gridStepY = 100.0;
    CPoint2D m_anchor{0.0, 0.0};
    CPoint2D m_current{0.0, 0.0};
    int m_pickedCurveId = -1;
    int m_activeTool = 0;
    const CFont2D* m_font = nullptr;
    int m_digitWidth = 0;
    int m_lineHeight = 0;
    int m_rowsTop = 0;   // top of the strip of volume rows above the plot
    int m_rowStep = 0;   // distance of two volume rows
    std::vector<SLegendEntry> m_legend;
    // The boxes of the texts drawn so far in the current paint.
    std::vector<SRectF> m_textBoxes;
    // The name tags of the last paint, with their curves' ids.
    std::vector<std::pair<SRectF, int>> m_tagBoxes;
};
