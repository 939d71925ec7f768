#include "app/shell/ToolbarPictures.h"

#include "app/shell/ToolbarPictureKit.h"

#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/PictureCache.h"

#include <set>

namespace {

constexpr float kUnits = 16.0f;
// Toolbar pictures live in the picture cache above the numbers of the
// program's own picture resources (all below 0x10000).
constexpr unsigned kIdBase = 0x01000000u;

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

} // namespace

const std::vector<int>& ToolPictureCommands()
{
    static const std::vector<int> commands = [] {
        std::vector<int> out;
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
    if (it == Painters().end() || side < 1 || side > CImage2D::kMaxEdge)
        return CImage2D(0, 0);
    CImage2D image(side, side);
    CGraphics2D g(image);
    // Whole units are the pixel centres at 16 pixels; scaling keeps the
    // square's outer edges (-0.5 and 15.5) on the image's edges.
    const float scale = static_cast<float>(side) / kUnits;
    g.TranslateTransform(-0.5f, -0.5f);
    g.ScaleTransform(scale, scale);
    g.TranslateTransform(0.5f, 0.5f);
    it->second(g);
    return image;
}

unsigned ToolPictureId(int command, int side)
{
    if (!HasToolPicture(command) || side < 1 || side > 255 || command < 0 || command > 0xFFFF)
        return 0;
    return kIdBase | (static_cast<unsigned>(side) << 16) | static_cast<unsigned>(command);
}

const CImage2D* GetToolPicture(int command, int side)
{
    const unsigned id = ToolPictureId(command, side);
    if (id == 0)
        return nullptr;
    // Registered on first use of each size; registering again would drop
    // the drawn picture that earlier callers still hold.
    static std::set<unsigned> registered;
    if (registered.insert(id).second)
        RegisterDrawnPicture(id, [command, side] { return DrawToolPicture(command, side); });
    return GetCachedPngBitmap(id);
}
