#pragma once
// The pieces the toolbar pictures are drawn from, on a 16-unit square whose
// whole coordinates are the pixel centres at 16 pixels (0 the first pixel,
// 15 the last). Few shapes, strong outlines and flat colours, so that a
// picture still reads at 16 pixels; the caller scales to larger sizes.

#include "Lumo_Dialog/api/CrossSectionPicture.h"
#include "Lumo_Dialog/api/PictureStrokes.h"
#include "platform/gfx2d/CPen2D.h"
#include "platform/gfx2d/Gfx2DTypes.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class CGraphics2D;

namespace toolpic {

using Painter = std::function<void(CGraphics2D&)>;
using PainterTable = std::map<int, Painter>;

inline constexpr ARGB kInk = picture::kPictureOutline;
inline constexpr ARGB kPaper = 0xFFFAFAF6;
inline constexpr ARGB kWhite = 0xFFFFFFFF;
inline constexpr ARGB kBlue = 0xFF2F6FC0;
inline constexpr ARGB kLightBlue = 0xFFB8D3F0;
inline constexpr ARGB kSteel = 0xFF5D7A99;
inline constexpr ARGB kRoll = 0xFF9AA6B2;
inline constexpr ARGB kGreen = 0xFF2E9A3C;
inline constexpr ARGB kRed = 0xFFD03030;
inline constexpr ARGB kOrange = 0xFFE07820;
inline constexpr ARGB kYellow = 0xFFF2C14E;
inline constexpr ARGB kGrey = 0xFF8A8A8A;
inline constexpr ARGB kHot = 0xFFE8603C; // the glowing bar between the rolls

// Pens with round ends and joins; filled and outlined shapes (outlined in
// kInk); centred labels.
using picture::Box;
using picture::Disc;
using picture::Lighter;
using picture::Pen;
using picture::Polygon;
using picture::Text;
CPen2D DashedPen(ARGB color, float width = 1.0f);
void Disc(CGraphics2D& g, SPointF centre, float radius, ARGB fill, ARGB outline = kInk);
// A line with a filled head at `to`.
void Arrow(CGraphics2D& g, SPointF from, SPointF to, ARGB color, float width = 1.5f, float head = 3.5f);

// Paper: a sheet with a folded corner, lines of text on it.
void Sheet(CGraphics2D& g, const SRectF& r, ARGB fill = kPaper);
void TextLines(CGraphics2D& g, float x0, float x1, float y0, int count, float step = 2.0f, ARGB color = kGrey);
// A cube in oblique view; faces filled (shaded) or only edges (hidden ones
// dashed when asked).
enum class ECubeStyle { Shaded, Wire, WireHidden };
void Cube(CGraphics2D& g, float x, float y, float side, ARGB color, ECubeStyle style = ECubeStyle::Shaded);
// A pair of rolls (top and bottom) with a bar in the gap.
void RollPair(CGraphics2D& g);
// A curve over two axes (the mass distribution).
void CurveOverAxes(CGraphics2D& g, ARGB curve = kBlue, bool axes = true);
// A pass cross-section.
void Section(CGraphics2D& g, ESectionShape shape, const SRectF& box, ARGB fill = kSteel);
// A magnifier; sign '+', '-' or 0 for none.
void Magnifier(CGraphics2D& g, char sign);
// A folder, open or closed.
void Folder(CGraphics2D& g, bool open);
// A funnel (a curve filter).
void Funnel(CGraphics2D& g, const SRectF& r);
// A polyline through points, each point marked.
void PointChain(CGraphics2D& g, const std::vector<SPointF>& points, ARGB line = kBlue, ARGB mark = kInk);

// Small marks in the lower right corner that turn a picture into its
// command: new (a sparkle), add (plus), delete (cross), copy (a second sheet).
void BadgePlus(CGraphics2D& g, SPointF centre = {12.0f, 12.0f});
void BadgeCross(CGraphics2D& g, SPointF centre = {12.0f, 12.0f});
void BadgeStar(CGraphics2D& g, SPointF centre = {12.5f, 3.0f});
void BadgeDigit(CGraphics2D& g, const std::string& digit, SPointF centre = {12.0f, 12.0f});

// The mass-distribution mode button's picture for a quantity mode: how the
// curves were derived (1 along a straight axis, 2 across a spine line, 3
// along the shortest flow lines, 4 about the axis of a turned part).
void MassDisModePicture(CGraphics2D& g, int mode);

// The pictures of each toolbar group, by command number.
void AddFramePictures(PainterTable& table);
void AddPagePictures(PainterTable& table);
void AddPanePictures(PainterTable& table);

} // namespace toolpic
