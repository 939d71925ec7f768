// The sheet parts that give a page its outer form: the drawing frame with its
// zone grid, the page border, the staple marker and the folding marks. All
// in paper millimetres, origin at the paper's bottom-left corner, y up.

#include "drawing/layout/TemplateLayout.h"

#include "drawing/dimension/CBemText.h"
#include "drawing/dimension/SBemStyle.h"
#include "drawing/layout/SheetLineStyle.h"
#include "drawing/templates/CSchablone.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/curves/CComposite.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr double kBorder = 5.0;      // border line, inset from the paper edge
constexpr double kMarkerStrip = 5.0; // strip of the zone markers outside the inner frame
constexpr double kZoneTextHeight = 4.0;
constexpr double kZoneTextDrop = 1.34; // baseline below the middle of the marker field
constexpr double kFoldMark = 4.0;
constexpr double kFilingMargin = 20.0;
constexpr double kA4Width = 210.0;
constexpr double kA4Height = 297.0;
constexpr double kTolerance = 1e-9;
// The paper size comes from the project file: a hostile size must not make
// the fold loops run away. No real sheet comes near this many folds.
constexpr int kMaxFolds = 1000;

// What the sheet parts read of the layout.
struct SSheetGeometry {
    double W = 0.0, H = 0.0;
    double F0 = 0.0, F1 = 0.0, F2 = 0.0, F3 = 0.0;
    double xTB = 0.0, yTB = 0.0; // title block's left and top edges (the border corner without it)
    bool titleBlock = false;
};

SSheetGeometry SheetGeometry(const TemplateLayout& layout)
{
    SSheetGeometry g;
    g.W = layout.PaperExtentX();
    g.H = layout.PaperExtentY();
    const BoundingBox2D frame = layout.GetFrameExtents();
    g.F0 = frame.xmin;
    g.F1 = frame.xmax;
    g.F2 = frame.ymin;
    g.F3 = frame.ymax;
    const BoundingBox2D block = layout.GetTitleBlockExtents();
    g.titleBlock = !block.IsEmpty();
    g.xTB = g.W - kBorder - (g.titleBlock ? block.Width() : 0.0);
    g.yTB = kBorder + (g.titleBlock ? block.Height() : 0.0);
    return g;
}

std::unique_ptr<CSchablone> NewSheetPart(TemplateKind kind, const char* name)
{
    auto part = std::make_unique<CSchablone>();
    part->kind = kind;
    part->name = name;
    part->geometry = std::make_unique<CGroupArray>();
    return part;
}

CComposite* NewRectangle(double x0, double y0, double x1, double y1, int lineType)
{
    CComposite* r = CComposite::FromRectangle(x0, x1, y0, y1);
    StyleSheetLine(*r, lineType);
    return r;
}

CComposite* NewPolyline(const std::vector<CVertex>& points, int lineType)
{
    CComposite* c = CComposite::FromPoints(points);
    StyleSheetLine(*c, lineType);
    return c;
}

CEdge* NewLine(double x0, double y0, double x1, double y1)
{
    return new CEdge(CVertex(x0, y0, 0.0), CVertex(x1, y1, 0.0));
}

// Fields of the zone grid along a paper edge of the length.
int ZoneFields(double length)
{
    if (length >= 1189.0)
        return 24;
    if (length >= 841.0)
        return 16;
    if (length >= 594.0)
        return 12;
    if (length >= 420.0)
        return 8;
    if (length >= 297.0)
        return 6;
    return 4;
}

// Rows are lettered from the bottom without I. A grid with more rows than
// letters (paper edges of 1189 mm and more) goes on with doubled letters.
std::string RowLetter(int row)
{
    static constexpr char kLetters[] = "ABCDEFGHJKLMNOPQRSTUVW";
    constexpr int kCount = sizeof(kLetters) - 1;
    const char letter = kLetters[row % kCount];
    return std::string(static_cast<std::size_t>(row / kCount + 1), letter);
}

CBemText* NewZoneLabel(double x, double y, const std::string& text)
{
    return NewSheetText(x, y - kZoneTextDrop, text, kZoneTextHeight, kSheetTextCentredBaseline, SBemStyle{}.textLift);
}

} // namespace

std::unique_ptr<CSchablone> TemplateLayout::BuildFrame() const
{
    const SSheetGeometry g = SheetGeometry(*this);
    auto part = NewSheetPart(TEMPLATE_FRAME, "FRAME");
    const bool doubleFrame = switches[TLS_DOUBLE_FRAME];
    const bool left = switches[TLS_GRID_MARKERS_LEFT];
    const bool right = switches[TLS_GRID_MARKERS_RIGHT];
    const bool top = switches[TLS_GRID_MARKERS_TOP];
    const bool bottom = switches[TLS_GRID_MARKERS_BOT];
    const bool anyMarkers = left || right || top || bottom;

    if (doubleFrame)
        part->AddGeometry(NewRectangle(0.0, 0.0, g.W, g.H, kSheetLineThin));
    part->AddGeometry(NewRectangle(kBorder, kBorder, g.W - kBorder, g.H - kBorder, kSheetLineThick));
    if (!anyMarkers && !doubleFrame)
        return part;

    // The inner frame leaves the title block out: it starts at the block's
    // left edge and ends on its top edge.
    part->AddGeometry(NewPolyline({CVertex(g.xTB, g.F2, 0.0), CVertex(g.F0, g.F2, 0.0), CVertex(g.F0, g.F3, 0.0),
                                   CVertex(g.F1, g.F3, 0.0), CVertex(g.F1, g.yTB, 0.0)},
                                  kSheetLineThin));
    if (!anyMarkers)
        return part;

    auto ticks = std::make_unique<CGroupArray>();
    const int rows = ZoneFields(g.H);
    const double zh = (g.H - 2.0 * kBorder) / rows;
    for (int i = 0; i < rows; ++i) {
        const double yb = kBorder + i * zh;
        const double yLabel = yb + zh / 2.0;
        const std::string letter = RowLetter(i);
        if (left) {
            if (i > 0)
                ticks->Add(NewLine(g.F0 - kMarkerStrip, yb, g.F0, yb));
            part->AddDimension(NewZoneLabel(g.F0 - kMarkerStrip / 2.0, yLabel, letter));
        }
        // Rows beside the title block stay unmarked on the right.
        if (right && yb >= g.yTB - kTolerance) {
            if (i > 0)
                ticks->Add(NewLine(g.F1, yb, g.F1 + kMarkerStrip, yb));
            part->AddDimension(NewZoneLabel(g.F1 + kMarkerStrip / 2.0, yLabel, letter));
        }
    }
    const int columns = ZoneFields(g.W);
    const double zw = (g.W - 2.0 * kBorder) / columns;
    for (int j = 1; j <= columns; ++j) {
        const double xl = kBorder + (j - 1) * zw;
        const double xc = xl + zw / 2.0;
        const std::string number = std::to_string(j);
        if (top) {
            if (j > 1)
                ticks->Add(NewLine(xl, g.F3 + kMarkerStrip, xl, g.F3));
            part->AddDimension(NewZoneLabel(xc, g.F3 + kMarkerStrip / 2.0, number));
        }
        // Columns over the title block stay unmarked at the bottom, and no
        // number may run into the block.
        if (bottom && xl <= g.xTB + kTolerance) {
            if (j > 1)
                ticks->Add(NewLine(xl, g.F2, xl, g.F2 - kMarkerStrip));
            if (xc + kZoneTextHeight <= g.xTB + kTolerance)
                part->AddDimension(NewZoneLabel(xc, g.F2 - kMarkerStrip / 2.0, number));
        }
    }
    StyleSheetLine(*ticks, kSheetLineThin);
    part->AddGeometry(ticks.release());
    return part;
}

std::unique_ptr<CSchablone> TemplateLayout::BuildPageBorder() const
{
    const SSheetGeometry g = SheetGeometry(*this);
    auto part = NewSheetPart(TEMPLATE_PAGE_BORDER, "PAGE_BORDER");
    part->AddGeometry(NewRectangle(0.0, 0.0, g.W, g.H, kSheetLineThin));
    if (g.titleBlock)
        part->AddGeometry(NewPolyline({CVertex(g.F0, g.F2, 0.0), CVertex(g.xTB, g.F2, 0.0), CVertex(g.xTB, g.yTB, 0.0),
                                       CVertex(g.F1, g.yTB, 0.0), CVertex(g.F1, g.F3, 0.0), CVertex(g.F0, g.F3, 0.0),
                                       CVertex(g.F0, g.F2, 0.0)},
                                      kSheetLineDashed));
    else
        part->AddGeometry(NewRectangle(g.F0, g.F2, g.F1, g.F3, kSheetLineDashed));
    ColorSheetLine(*part->geometry);
    return part;
}

std::unique_ptr<CSchablone> TemplateLayout::BuildStapleMarker() const
{
    const SSheetGeometry g = SheetGeometry(*this);
    auto part = NewSheetPart(TEMPLATE_STAPLE_MARKER, "STAPLE_MARKER");
    const double xs = std::max(g.F0 + 1.0, kFilingMargin);
    const double ytop = std::min(g.F3, kA4Height);
    part->AddGeometry(NewLine(xs, g.F2, xs, ytop));
    // Punch marks at half and full A4 height, where the filing line reaches them.
    for (double y : {kA4Height / 2.0, kA4Height})
        if (ytop >= y)
            part->AddGeometry(NewLine(g.F0, y, xs, y));
    StyleSheetLine(*part->geometry, kSheetLineThin);
    return part;
}

namespace {

// x positions of the vertical folds that bring a sheet of the width down to
// A4 width with the filing margin on the left.
std::vector<double> VerticalFolds(double W)
{
    if (W < 250.0)
        return {};
    if (W < 421.0)
        return {(W - 170.0) / 2.0, W - 190.0};
    if (W < 594.1)
        return {kA4Width, (W + kA4Width) / 2.0};
    std::vector<double> X;
    double g = W - kA4Width;
    int k = 0;
    while ((g > 380.0 || (g > 190.0 && k % 2 == 1)) && k < kMaxFolds) {
        g -= 190.0;
        X.push_back(kA4Width + g);
        ++k;
    }
    const double last = X.empty() ? kA4Width : X.back();
    X.push_back((kA4Width + last) / 2.0);
    X.push_back(kA4Width);
    return X;
}

} // namespace

std::unique_ptr<CSchablone> TemplateLayout::BuildCutAndBend() const
{
    const SSheetGeometry g = SheetGeometry(*this);
    auto part = NewSheetPart(TEMPLATE_CUT_AND_BEND, "CUT_AND_BEND");
    // A shown double frame already draws the paper outline.
    if (!(switches[TLS_SHOW_FRAME] && switches[TLS_DOUBLE_FRAME]))
        part->AddGeometry(NewRectangle(0.0, 0.0, g.W, g.H, kSheetLineThin));

    const std::vector<double> X = VerticalFolds(g.W);
    for (double x : X)
        part->AddGeometry(NewLine(x, 0.0, x, kFoldMark));
    if (!X.empty())
        part->AddGeometry(NewLine(kFilingMargin, 0.0, kFilingMargin, kFoldMark));
    for (double x : X)
        part->AddGeometry(NewLine(x, g.H, x, g.H - kFoldMark));
    for (int i = 1; i <= kMaxFolds && i * kA4Height + 0.1 < g.H; ++i) {
        const double y = i * kA4Height;
        part->AddGeometry(NewLine(0.0, y, kFoldMark, y));
        part->AddGeometry(NewLine(g.W - kFoldMark, y, g.W, y));
    }
    if (g.H > kA4Height) {
        // The corner fold from (0, 297) to (105, H), marked by its ends: up
        // to the border line at x = 5 and from the border line at y = H - 5.
        const double xEnd = kA4Width / 2.0;
        const double rise = g.H - kA4Height;
        const double tLeft = std::min(kBorder / xEnd, 1.0);
        const double tTop = std::max((rise - kBorder) / rise, 0.0);
        part->AddGeometry(NewLine(0.0, kA4Height, tLeft * xEnd, kA4Height + tLeft * rise));
        part->AddGeometry(NewLine(tTop * xEnd, kA4Height + tTop * rise, xEnd, g.H));
    }
    StyleSheetLine(*part->geometry, kSheetLineThin);
    return part;
}
