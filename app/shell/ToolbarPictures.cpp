/*
 * Turns a command number or quantity mode into a picture at a requested pixel size. The painters
 * come from a table built on first use and draw through a transform that maps the 16-unit square
 * onto the image. The Draw functions paint a new image on each call, while the Get functions go
 * through the picture cache. Ranges are checked before a cache number is formed, so no field can
 * spill into its neighbour.
 */
#include "app/shell/ToolbarPictures.h"

#include "app/shell/ToolbarPictureKit.h"

#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/PictureCache.h"

#include <functional>
#include <set>

namespace {

constexpr float kUnits = 16.0f;
// Toolbar pictures live in the picture cache above the numbers of the
// program's own picture resources (all below 0x10000).
constexpr unsigned kIdBase = 0x01000000u;
// Cache numbers hold the command or mode in bits 0 to 15 and the side in bits 16 to 23, below the
// base: mode 2 at side 16 gives 0x02100002.
constexpr unsigned kModeIdBase = 0x02000000u;

const toolpic::PainterTable& Painters()
{
    static const toolpic::PainterTable table = [] {
        toolpic::PainterTable t;
        toolpic::AddFramePictures(t);
        toolpic::AddPagePictures(t);
        toolpic::AddPanePictures(t);
        return t;
    }();
    return table;
}

CImage2D DrawOnSquare(int side, const toolpic::Painter& paint)
{
    if (side < 1 || side > CImage2D::kMaxEdge)
        return CImage2D(0, 0);
    CImage2D image(side, side);
    CGraphics2D g(image);
    // Whole units are the pixel centres at 16 pixels; scaling keeps the
    // square's outer edges (-0.5 and 15.5) on the image's edges.
    const float scale = static_cast<float>(side) / kUnits;
    // The call made last acts on a point first: at side 32, x = 15 becomes 15.5, then 31, then
    // 30.5, the middle of the last two pixels.
    g.TranslateTransform(-0.5f, -0.5f);
    g.ScaleTransform(scale, scale);
    g.TranslateTransform(0.5f, 0.5f);
    paint(g);
    return image;
}

int ClampMode(int mode)
{
    return mode >= 1 && mode <= 4 ? mode : 1;
}

// Registered on first use of each number; registering again would drop the
// drawn picture that earlier callers still hold.
const CImage2D* Cached(unsigned id, std::function<CImage2D()> draw)
{
    // The set has no lock, so the calls must stay on one thread.
    static std::set<unsigned> registered;
    if (registered.insert(id).second)
        RegisterDrawnPicture(id, std::move(draw));
    return GetCachedPngBitmap(id);
}

} // namespace

const std::vector<int>& ToolPictureCommands()
{
    static const std::vector<int> commands = [] {
        std::vector<int> out;
        // The table is an ordered map, so the numbers come out ascending.
        for (const auto& [command, painter] : Painters())
            out.push_back(command);
        return out;
    }();
    return commands;
}

bool HasToolPicture(int command)
{
    return Painters().count(command) != 0;
}

CImage2D DrawToolPicture(int command, int side)
{
    const auto it = Painters().find(command);
    if (it == Painters().end())
        return CImage2D(0, 0);
    return DrawOnSquare(side, it->second);
}

CImage2D DrawMassDisModePicture(int mode, int side)
{
    mode = ClampMode(mode);
    return DrawOnSquare(side, [mode](CGraphics2D& g) { toolpic::MassDisModePicture(g, mode); });
}

const CImage2D* GetMassDisModePicture(int mode, int side)
{
    if (side < 1 || side > 255)
        return nullptr;
    // Clamped before the number is formed, so that modes 0 and 1, which look the same, share one
    // cached picture.
    mode = ClampMode(mode);
    return Cached(kModeIdBase | (static_cast<unsigned>(side) << 16) | static_cast<unsigned>(mode),
                  [mode, side] { return DrawMassDisModePicture(mode, side); });
}

unsigned ToolPictureId(int command, int side)
{
    // The limits are the widths of the number's fields; 0 can stand for no picture because a valid
    // number contains the base.
    if (!HasToolPicture(command) || side < 1 || side > 255 || command < 0 || command > 0xFFFF)
        return 0;
    return kIdBase | (static_cast<unsigned>(side) << 16) | static_cast<unsigned>(command);
}

const CImage2D* GetToolPicture(int command, int side)
{
    const unsigned id = ToolPictureId(command, side);
    if (id == 0)
        return nullptr;
    return Cached(id, [command, side] { return DrawToolPicture(command, side); });
}
