/*
 * Keeps one table from picture number to a small painter, and draws from it on request. Five Add
 * functions fill that table when it is first needed, and after that it is only read. The list of
 * numbers, the drawing and the registration all go through the table, so a new picture needs just
 * one more entry. Registration hands the picture cache a callback per number, and each callback
 * comes back here to draw at the pixel size given in the first registration.
 */
#include "app/explorer/ExplorerPictures.h"

#include "app/explorer/ExplorerPictureShapes.h"

#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/PictureCache.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>

using namespace explorerpic;

namespace {

using Painter = std::function<void(CGraphics2D&)>;

// The quadrant mask each symmetry picture shows (bits 1, 2, 4, 8: upper
// right, upper left, lower left, lower right).
constexpr struct {
    // The number of the square form; the disc form of the same mask sits 9 higher.
    std::int32_t id;
    int mask;
} kQuadrantPictures[] = {{1008, 1}, {1010, 2}, {1012, 3}, {1009, 4}, {1011, 6},
                         {1007, 8}, {1006, 9}, {1004, 12}, {1005, 15}};

// The Add functions assign with operator[], so a number used twice would silently replace the
// earlier picture. Numbers must therefore stay unique across all five functions, not just within
// one.
void AddCurvePictures(std::map<std::int32_t, Painter>& table)
{
    // Curves of one family share a colour; the mark tells them apart.
    table[960] = [](CGraphics2D& g) { CurveChart(g, kBlue, ECurveMark::Axis); };
    table[961] = [](CGraphics2D& g) { CurveChart(g, kTeal, ECurveMark::Mesh); };
    table[962] = [](CGraphics2D& g) { CurveChart(g, kGreen, ECurveMark::Check); };
    table[963] = [](CGraphics2D& g) { CurveChart(g, kPurple, ECurveMark::Table); };
    const char* digits[] = {"0", "1", "2", "3", "4"};
    for (int i = 0; i < 5; ++i) {
        const std::string digit = digits[i];
        // The digits take 964 to 968, so i = 3 gives 967 with a "3". The string is captured by
        // copy because the painter outlives this loop.
        table[964 + i] = [digit](CGraphics2D& g) { CurveChart(g, kOrange, ECurveMark::None, digit); };
    }
    table[969] = [](CGraphics2D& g) { CurveChart(g, kGrey, ECurveMark::Dots); };
    table[970] = [](CGraphics2D& g) { CurveChart(g, kMagenta, ECurveMark::Plus); };
    table[971] = [](CGraphics2D& g) { CurveChart(g, kRed, ECurveMark::Target); };
    table[972] = [](CGraphics2D& g) { CurveChart(g, kBlue, ECurveMark::Rotation); };
    // 973 is left out of this run because AddSettingsPictures uses it for a folder.
    table[974] = [](CGraphics2D& g) { CurveChart(g, kGrey, ECurveMark::None); };
}

void AddPlanPictures(std::map<std::int32_t, Painter>& table)
{
    table[936] = [](CGraphics2D& g) { PlanTable(g); };
    table[983] = [](CGraphics2D& g) { Billet(g); };
    table[977] = [](CGraphics2D& g) { Gauge(g); };
    table[941] = [](CGraphics2D& g) { RollPass(g); };
    table[940] = [](CGraphics2D& g) { FinishedBar(g); };
    // An unknown shape has a picture of its own, so 950 to 957 cover Unknown as well as the seven
    // named shapes.
    table[950] = [](CGraphics2D& g) { Section(g, ESection::Unknown); };
    table[951] = [](CGraphics2D& g) { Section(g, ESection::Circle); };
    table[952] = [](CGraphics2D& g) { Section(g, ESection::Oval); };
    table[953] = [](CGraphics2D& g) { Section(g, ESection::Lens); };
    table[954] = [](CGraphics2D& g) { Section(g, ESection::Square); };
    table[955] = [](CGraphics2D& g) { Section(g, ESection::SquareFlat); };
    table[956] = [](CGraphics2D& g) { Section(g, ESection::Rectangle); };
    table[957] = [](CGraphics2D& g) { Section(g, ESection::Rhomb); };
}

void AddGeometryPictures(std::map<std::int32_t, Painter>& table)
{
    table[608] = [](CGraphics2D& g) { Folder(g, kFolderYellow, EFolderMark::Cube); };
    table[620] = [](CGraphics2D& g) { GeoSolidGroup(g); };
    table[621] = [](CGraphics2D& g) { GeoSurface(g); };
    table[622] = [](CGraphics2D& g) { GeoMesh(g); };
    table[623] = [](CGraphics2D& g) { GeoOther(g); };
    table[624] = [](CGraphics2D& g) { GeoGroup(g); };
    table[625] = [](CGraphics2D& g) { GeoCurve(g); };
    table[626] = [](CGraphics2D& g) { GeoComposite(g); };
    table[627] = [](CGraphics2D& g) { GeoCircle(g); };
    table[628] = [](CGraphics2D& g) { GeoEdge(g); };
    table[985] = [](CGraphics2D& g) { Spineline(g); };
}

void AddSettingsPictures(std::map<std::int32_t, Painter>& table)
{
    table[640] = [](CGraphics2D& g) { Gear(g); };
    table[946] = [](CGraphics2D& g) { Globe(g, false); };
    table[642] = [](CGraphics2D& g) { Globe(g, true); };
    table[652] = [](CGraphics2D& g) { Printer(g); };
    table[653] = [](CGraphics2D& g) { Isolines(g); };
    table[943] = [](CGraphics2D& g) { Photo(g); };
    table[654] = [](CGraphics2D& g) { Pencil(g); };
    table[1000] = [](CGraphics2D& g) { CardStack(g); };
    table[651] = [](CGraphics2D& g) { Monitor(g); };
    table[650] = [](CGraphics2D& g) { Palette(g); };
    table[973] = [](CGraphics2D& g) { Folder(g, kFolderYellow, EFolderMark::Curve); };
    table[975] = [](CGraphics2D& g) { Folder(g, kFolderYellow, EFolderMark::Sliders); };
    table[1003] = [](CGraphics2D& g) { CurveSettings(g); };
    table[930] = [](CGraphics2D& g) { Folder(g, kFolderYellow, EFolderMark::Export3D); };
    // The flag of ExportProfile tells the two export pictures apart: true for 1027, false for 938.
    table[1027] = [](CGraphics2D& g) { ExportProfile(g, true); };
    table[1002] = [](CGraphics2D& g) { Folder(g, kFolderYellow, EFolderMark::Export2D); };
    table[938] = [](CGraphics2D& g) { ExportProfile(g, false); };
    table[980] = [](CGraphics2D& g) { Folder(g, kFolderBlue, EFolderMark::None); };
    table[986] = [](CGraphics2D& g) { Folder(g, kFolderYellow, EFolderMark::Sheet); };
    table[947] = [](CGraphics2D& g) { SheetLayout(g); };
    table[987] = [](CGraphics2D& g) { SheetTitleblock(g); };
}

void AddStatePictures(std::map<std::int32_t, Painter>& table)
{
    table[655] = [](CGraphics2D& g) { HiddenEye(g); };
    table[1026] = [](CGraphics2D& g) { CurrentMark(g); };
    for (const auto& q : kQuadrantPictures) {
        const int mask = q.mask;
        table[q.id] = [mask](CGraphics2D& g) { Quadrants(g, mask, false); };
        // The nine square numbers fill 1004 to 1012, so the discs fill 1013 to 1021. Mask 1, for
        // example, is a square at 1008 and a disc at 1017.
        table[q.id + 9] = [mask](CGraphics2D& g) { Quadrants(g, mask, true); };
    }
    for (int scheme = 1; scheme <= 4; ++scheme)
        table[1021 + scheme] = [scheme](CGraphics2D& g) { SchemeMark(g, scheme); };
}

const std::map<std::int32_t, Painter>& Painters()
{
    // A function-local static is built once even when several threads arrive together, and being
    // const it can then be read without a lock.
    static const std::map<std::int32_t, Painter> table = [] {
        std::map<std::int32_t, Painter> t;
        AddCurvePictures(t);
        AddPlanPictures(t);
        AddGeometryPictures(t);
        AddSettingsPictures(t);
        AddStatePictures(t);
        return t;
    }();
    return table;
}

std::once_flag g_registered;

} // namespace

const std::vector<std::int32_t>& ExplorerPictureIds()
{
    static const std::vector<std::int32_t> ids = [] {
        std::vector<std::int32_t> out;
        // The map iterates by key, so the numbers come out in ascending order, whatever order they
        // were added in.
        for (const auto& [id, painter] : Painters())
            out.push_back(id);
        return out;
    }();
    return ids;
}

CImage2D DrawExplorerPicture(std::int32_t id, int side)
{
    const auto it = Painters().find(id);
    // Ruling out sides below 1 here keeps the image size and the scale below positive.
    if (it == Painters().end() || side < 1)
        return CImage2D(0, 0);
    CImage2D image(side, side);
    CGraphics2D g(image);
    // Painters work in units of the 25-unit square: a side of 50 gives a scale of 2, a side of 25
    // leaves units equal to pixels.
    g.ScaleTransform(static_cast<float>(side) / kUnits, static_cast<float>(side) / kUnits);
    it->second(g);
    return image;
}

void RegisterExplorerPictures(int side)
{
    std::call_once(g_registered, [side] {
        // Both id and side are captured by value, since the callback may run long after this
        // function has returned.
        for (std::int32_t id : ExplorerPictureIds())
            RegisterDrawnPicture(static_cast<unsigned>(id), [id, side] { return DrawExplorerPicture(id, side); });
    });
}
