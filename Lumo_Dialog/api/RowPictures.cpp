/*
 * Draws the small pictures of the grid's rows into strips of equal cells and offers them to the
 * picture cache. One table describes each strip by number, cell size, image count and a drawing
 * function, and the size queries, the drawing and the registration all read that table.
 * Registering only stores a callback for each number; the drawing happens when that callback runs.
 * The order of the images is fixed by the shape and skew arrays, which have to agree with the
 * lists that show them.
 */
#include "Lumo_Dialog/api/RowPictures.h"

#include "Lumo_Dialog/api/PictureStrokes.h"
#include "Lumo_Dialog/api/CrossSectionPicture.h"
#include "Lumo_Dialog/api/ListPictures.h"
#include "Lumo_Dialog/api/SymmetryPicture.h"

#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CPen2D.h"
#include "platform/gfx2d/CSolidBrush.h"
#include "platform/gfx2d/PictureCache.h"

#include <functional>
#include <iterator>
#include <mutex>

namespace {

constexpr ARGB kRowOutline = 0xFF3A3A3A;
constexpr ARGB kSectionFill = 0xFF7C9CC0;
constexpr ARGB kBilletFill = 0xFFE69138;
constexpr ARGB kRowStress = 0xFFD03030;

// The shapes in the order of the shape list's options.
constexpr ESectionShape kShapes[] = {ESectionShape::Circle, ESectionShape::Oval,       ESectionShape::Lens,
                                     ESectionShape::Square, ESectionShape::SquareFlat, ESectionShape::Rhomb,
                                     ESectionShape::Rectangle};
// The raw material's sections, in the order of its type list.
constexpr ESectionShape kRawShapes[] = {ESectionShape::Circle, ESectionShape::Square, ESectionShape::SquareFlat};
// The skews in the order of their kinds 0 to 4.
constexpr ESectionSkew kSkews[] = {ESectionSkew::None, ESectionSkew::Flat, ESectionSkew::Spheric,
                                   ESectionSkew::Nose, ESectionSkew::Disc};

// One entry of the table: the strip is imageWidth * count wide. `draw` gets the cell in
// coordinates of the whole strip, so it has to add cell.x and cell.y to what it draws.
struct SStrip {
    uint32_t id;
    int imageWidth;
    int height;
    int count;
    std::function<void(CGraphics2D&, int index, const SRectF& cell)> draw;
};

using picture::Pen;

// Insert a copy of the point: a second sheet over the first, with a plus.
void CopyButton(CGraphics2D& g, const SRectF& cell)
{
    // The picture is laid out on a 16 by 16 raster, and u is the size of one raster unit: 1 in the
    // small strip and 30 / 16 = 1.875 in the large one. The lower limits on the pen widths keep
    // lines visible in small cells.
    const float u = cell.w / 16.0f;
    const float line = std::max(1.0f, u);
    const auto at = [&](float x, float y, float w, float h) {
        return SRectF{cell.x + x * u + 0.5f, cell.y + y * u + 0.5f, w * u, h * u};
    };
    g.FillRectangle(CSolidBrush{0xFFDCE6F2}, at(1, 1, 9, 10));
    g.DrawRectangle(Pen(0xFF4F6F94, line), at(1, 1, 9, 10));
    // The white sheet has to be filled after the first one is drawn, as it hides the part that
    // lies behind it.
    g.FillRectangle(CSolidBrush{0xFFFFFFFF}, at(5, 4, 9, 10));
    g.DrawRectangle(Pen(0xFF2F4F74, line), at(5, 4, 9, 10));
    const CPen2D plus = Pen(0xFF2E8B3A, std::max(1.5f, 2.0f * u));
    g.DrawLine(plus, cell.x + 9.5f * u, cell.y + 6.5f * u, cell.x + 9.5f * u, cell.y + 11.5f * u);
    g.DrawLine(plus, cell.x + 7.0f * u, cell.y + 9.0f * u, cell.x + 12.0f * u, cell.y + 9.0f * u);
}

// Delete the point: a red cross.
void DeleteButton(CGraphics2D& g, const SRectF& cell)
{
    const float u = cell.w / 16.0f;
    const CPen2D cross = Pen(kRowStress, std::max(2.0f, 2.6f * u));
    g.DrawLine(cross, cell.x + 3.5f * u, cell.y + 3.5f * u, cell.x + 12.5f * u, cell.y + 12.5f * u);
    g.DrawLine(cross, cell.x + 12.5f * u, cell.y + 3.5f * u, cell.x + 3.5f * u, cell.y + 12.5f * u);
}

void PointButton(CGraphics2D& g, int index, const SRectF& cell)
{
    if (index == 0)
        CopyButton(g, cell);
    else
        DeleteButton(g, cell);
}

SRectF Inset(const SRectF& cell, float by)
{
    return {cell.x + by, cell.y + by, cell.w - 2 * by, cell.h - 2 * by};
}

// Built on the first call and not changed afterwards, so the pointers that Find returns stay
// valid. The counts must not exceed the arrays that the drawing functions index: 7 for kShapes, 5
// for kSkews and 3 for kRawShapes.
const std::vector<SStrip>& Strips()
{
    static const std::vector<SStrip> strips = {
        {kPicCrossSections, 48, 32, 7,
         [](CGraphics2D& g, int i, const SRectF& cell) {
             DrawCrossSection(g, kShapes[i], Inset(cell, 1.5f), kSectionFill, kRowOutline);
         }},
        {kPicPointButtonsSmall, 16, 16, 2, PointButton},
        {kPicPointButtonsLarge, 30, 30, 2, PointButton},
        {kPicBottomSkews, 48, 32, 5,
         [](CGraphics2D& g, int i, const SRectF& cell) {
             // The flag passed as true here and false in the next skew strip is the only
             // difference between the two drawings.
             DrawSkewedSection(g, kSkews[i], true, Inset(cell, 1.0f), kSectionFill, kRowOutline, kRowStress);
         }},
        {kPicTopSkews, 48, 32, 5,
         [](CGraphics2D& g, int i, const SRectF& cell) {
             DrawSkewedSection(g, kSkews[i], false, Inset(cell, 1.0f), kSectionFill, kRowOutline, kRowStress);
         }},
        {kPicRawMaterials, 32, 32, 3,
         [](CGraphics2D& g, int i, const SRectF& cell) {
             DrawCrossSection(g, kRawShapes[i], Inset(cell, 2.0f), kBilletFill, kRowOutline);
         }},
        {kPicMassDisMethods, 48, 32, kMassDisMethodCount,
         [](CGraphics2D& g, int i, const SRectF& cell) { DrawMassDisMethod(g, i, cell); }},
        {kPicSymmetryCases, 32, 32, int(std::size(kSymmetryStripMasks)),
         [](CGraphics2D& g, int i, const SRectF& cell) {
             DrawSymmetryQuadrants(g, kSymmetryStripMasks[i], Inset(cell, 3.5f), ESymmetryOutline::Square,
                                   kSectionFill, kRowOutline, 1.6f);
         }},
        {kPicIsoModes, 32, 32, int(IsoModePictureModes().size()),
         [](CGraphics2D& g, int i, const SRectF& cell) { DrawIsoModePicture(g, IsoModePictureModes()[i], cell); }},
    };
    return strips;
}

const SStrip* Find(uint32_t id)
{
    for (const SStrip& strip : Strips())
        if (strip.id == id)
            return &strip;
    return nullptr;
}

std::once_flag g_registered;

} // namespace

const std::vector<uint32_t>& RowPictureIds()
{
    static const std::vector<uint32_t> ids = [] {
        std::vector<uint32_t> out;
        for (const SStrip& strip : Strips())
            out.push_back(strip.id);
        return out;
    }();
    return ids;
}

int RowPictureImageWidth(uint32_t id)
{
    const SStrip* strip = Find(id);
    return strip ? strip->imageWidth : 0;
}

int RowPictureCount(uint32_t id)
{
    const SStrip* strip = Find(id);
    return strip ? strip->count : 0;
}

// The strip for 903 is 48 * 7 = 336 wide and 32 high, and its image 3 starts at x = 144.
CImage2D DrawRowPictureStrip(uint32_t id)
{
    const SStrip* strip = Find(id);
    if (!strip)
        return CImage2D(0, 0);
    CImage2D image(strip->imageWidth * strip->count, strip->height);
    CGraphics2D g(image);
    for (int i = 0; i < strip->count; ++i) {
        const SRectF cell{static_cast<float>(i * strip->imageWidth), 0.0f, static_cast<float>(strip->imageWidth),
                          static_cast<float>(strip->height)};
        // The clip keeps wide strokes out of the neighbouring cells. Restoring after each image
        // stops one cell's clip, and state that its drawing function set, from acting on the next
        // cell.
        g.Save();
        g.SetClip(cell);
        strip->draw(g, i, cell);
        g.Restore();
    }
    return image;
}

void RegisterRowPictures()
{
    std::call_once(g_registered, [] {
        // The inner lambda copies `id`, because it can run long after this loop has ended.
        for (uint32_t id : RowPictureIds())
            RegisterDrawnPicture(id, [id] { return DrawRowPictureStrip(id); });
    });
}
