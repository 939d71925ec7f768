// The title block: the labelled table in the bottom-right corner of every
// page, built from a table of lines and a table of texts on a grid. Table
// coordinates are tenths of a grid unit, origin at the block's bottom-left
// corner; the block stands against the frame's border line, which closes
// its bottom and right edges.

#include "drawing/layout/TemplateLayout.h"

#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Basic/util/FormatText.h"
#include "Lumo_Basic/util/ProductTitle.h"
#include "drawing/dimension/CBemText.h"
#include "drawing/dimension/DimensionTextMeasure.h"
#include "drawing/layout/SheetLineStyle.h"
#include "drawing/templates/CSchablone.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"

#include <algorithm>
#include <string>

namespace {

// Areas of the block; an element is built when all areas of its mark are on.
enum Area : unsigned {
    AREA_BASE = 0,
    AREA_USAGE = 1,
    AREA_REVISION = 2,
    AREA_CORNER = AREA_USAGE | AREA_REVISION,
};

struct SBlockLine {
    int x0, y0, x1, y1;
    bool thick;
    unsigned area;
};

constexpr SBlockLine kLines[] = {
    {210, 90, 720, 90, true, AREA_BASE},
    {210, 80, 380, 80, false, AREA_BASE},
    {210, 70, 380, 70, false, AREA_BASE},
    {210, 60, 380, 60, false, AREA_BASE},
    {210, 50, 380, 50, false, AREA_BASE},
    {210, 40, 720, 40, true, AREA_BASE},
    {670, 20, 720, 20, false, AREA_BASE},
    {210, 10, 720, 10, false, AREA_BASE},
    {210, 90, 210, 0, true, AREA_BASE},
    {250, 90, 250, 50, false, AREA_BASE},
    {310, 90, 310, 40, false, AREA_BASE},
    {380, 90, 380, 0, true, AREA_BASE},
    {550, 10, 550, 0, false, AREA_BASE},
    {670, 40, 670, 10, true, AREA_BASE},
    {210, 130, 720, 130, true, AREA_USAGE},
    {380, 115, 720, 115, false, AREA_USAGE},
    {210, 130, 210, 90, true, AREA_USAGE},
    {310, 130, 310, 90, false, AREA_USAGE},
    {380, 130, 380, 90, true, AREA_USAGE},
    {580, 130, 580, 115, false, AREA_USAGE},
    {0, 90, 210, 90, true, AREA_REVISION},
    {0, 80, 210, 80, false, AREA_REVISION},
    {0, 70, 210, 70, false, AREA_REVISION},
    {0, 60, 210, 60, false, AREA_REVISION},
    {0, 50, 210, 50, false, AREA_REVISION},
    {0, 40, 210, 40, false, AREA_REVISION},
    {0, 30, 210, 30, false, AREA_REVISION},
    {0, 20, 210, 20, false, AREA_REVISION},
    {0, 10, 210, 10, false, AREA_REVISION},
    {0, 90, 0, 0, true, AREA_REVISION},
    {30, 90, 30, 0, false, AREA_REVISION},
    {130, 90, 130, 0, false, AREA_REVISION},
    {180, 90, 180, 0, false, AREA_REVISION},
    {0, 130, 210, 130, true, AREA_CORNER},
    {0, 130, 0, 90, true, AREA_CORNER},
};

enum Language { LANG_GERMAN, LANG_ENGLISH, LANG_FRENCH, LANG_CHINESE, LANG_COUNT };

// A caption with this text is the program line, formatted with the program's title.
constexpr const char* kProgramLine = nullptr;

struct SCaption {
    int x, y;
    double height;
    bool centred;
    unsigned area;
    const char* text[LANG_COUNT];
};

constexpr SCaption kCaptions[] = {
    {5, 121, 2.5, false, AREA_CORNER, {"Verwendungsbereich", "Useage", "Domaine d'application", "用途"}},
    {214, 121, 2.5, false, AREA_USAGE, {"Zul. Abweichung", "Limit Tol.", "Deviation admissible", "极限公差"}},
    {314, 121, 2.5, false, AREA_USAGE, {"Oberfläche", "Finish", "Traitement", "辊坯"}},
    {384, 121, 2.5, false, AREA_USAGE, {"Maßstab", "Scale", "Echelle", "比例"}},
    {583, 121, 2.5, false, AREA_USAGE, {"Gewicht", "Weight", "Poids", "重量"}},
    {384, 106, 2.5, false, AREA_USAGE, {"Werkstoff, Halbzeug", "Material", "Produits semi-finis", "材料，半成品"}},
    {384, 95, 2.5, false, AREA_USAGE, {"Rohteil-Nr.", "Blank-no.", "Ebauche n°", "表格号"}},
    {583, 106, 2.5, false, AREA_USAGE, {"Gesenk-Nr.", "Die-no.", "Matrice n°", "模具号"}},
    {254, 80, 2.5, false, AREA_BASE, {"Datum", "Date", "Date", "日期"}},
    {314, 80, 2.5, false, AREA_BASE, {"Name", "Name", "Nom", "名字"}},
    {214, 71, 2.5, false, AREA_BASE, {"Bear.", "Dr. by", "Auteur", "设计者"}},
    {214, 61, 2.5, false, AREA_BASE, {"Gepr.", "Ck. by", "Testé", "审核"}},
    {214, 51, 2.5, false, AREA_BASE, {"Norm", "Norm", "Norme", "标准"}},
    {674, 31, 2.5, false, AREA_BASE, {"Blatt", "Page", "Feuille", "页"}},
    {704, 11, 2.5, false, AREA_BASE, {"Bl.", "Ps.", "F.", "页"}},
    {5, 0, 2.5, false, AREA_REVISION, {"Zust.", "Org.", "Sit.", "状况"}},
    {38, 0, 2.5, false, AREA_REVISION, {"Änderung", "Modification", "Modification", "变化"}},
    {134, 0, 2.5, false, AREA_REVISION, {"Datum", "Date", "Date", "日期"}},
    {181, 0, 2.5, false, AREA_REVISION, {"Name", "Name", "Nom", "名字"}},
    {295, 0, 2.8, true, AREA_BASE, {kProgramLine, kProgramLine, kProgramLine, kProgramLine}},
    {383, 0, 2.5, false, AREA_BASE, {"Ersatz für", "Substitute for", "Substitut pour:", "更改"}},
    {553, 0, 2.5, false, AREA_BASE, {"Ersatz d.:", "Substitute by", "Substitut par:", "更改人"}},
};

// Indices of the texts in TitleblockText.
enum TextKey {
    KEY_DESIGNER, KEY_TITLE1, KEY_TITLE2, KEY_COMPANY1, KEY_COMPANY2, KEY_DRAWING_NUMBER, KEY_TIME, KEY_PAGE,
    KEY_REPLACE_FOR, KEY_REPLACED_BY, KEY_USAGE, KEY_TOLERANCE, KEY_FINISH, KEY_SCALE, KEY_WEIGHT, KEY_MATERIAL,
    KEY_BLANK, KEY_DIE,
};

struct SField {
    TextKey key;
    int x, y;
    double height;
    bool centred;
    unsigned area;
};

constexpr SField kFields[] = {
    {KEY_DESIGNER, 314, 70, 3.0, false, AREA_BASE},
    {KEY_TITLE1, 550, 64, 7.0, true, AREA_BASE},
    {KEY_TITLE2, 550, 42, 7.0, true, AREA_BASE},
    {KEY_COMPANY1, 295, 25, 4.5, true, AREA_BASE},
    {KEY_COMPANY2, 295, 13, 4.5, true, AREA_BASE},
    {KEY_DRAWING_NUMBER, 525, 13, 7.0, true, AREA_BASE},
    // Inside its cell, under the caption: at the cell's edge its line of text
    // stood on the cell's bottom line.
    {KEY_PAGE, 695, 21, 3.5, true, AREA_BASE},
    {KEY_REPLACE_FOR, 440, 0, 3.0, false, AREA_BASE},
    {KEY_REPLACED_BY, 618, 0, 3.0, false, AREA_BASE},
    {KEY_USAGE, 105, 99, 7.0, true, AREA_CORNER},
    {KEY_TOLERANCE, 260, 99, 4.0, true, AREA_USAGE},
    {KEY_FINISH, 345, 99, 4.0, true, AREA_USAGE},
    {KEY_SCALE, 440, 115, 4.0, false, AREA_USAGE},
    {KEY_WEIGHT, 628, 115, 4.0, false, AREA_USAGE},
    {KEY_MATERIAL, 485, 103, 4.0, false, AREA_USAGE},
    {KEY_BLANK, 440, 92, 4.0, false, AREA_USAGE},
    {KEY_DIE, 583, 92, 4.0, false, AREA_USAGE},
    {KEY_TIME, 254, 71, 2.5, false, AREA_BASE},
};

// The title block's texts sit on their anchors without lift.
constexpr double kBlockTextLift = 0.0;

// The number of pages, in the cell of "Ps.", left of the caption.
constexpr int kPageCountX = 687;
constexpr int kPageCountY = 11;
constexpr double kPageCountHeight = 3.0;

Language LanguageOf(std::uint32_t code)
{
    switch (code) {
    case 2: return LANG_GERMAN;
    case 4: return LANG_FRENCH;
    case 7: return LANG_CHINESE;
    default: return LANG_ENGLISH;
    }
}

class CBlockGrid {
public:
    CBlockGrid(bool big, unsigned areas) : m_column(big ? 3.6 : 2.54), m_row(big ? 5.6 : 4.23), m_areas(areas) {}

    double X(int x) const { return x * m_column / 10.0; }
    double Y(int y) const { return y * m_row / 10.0; }
    bool Has(unsigned area) const { return (m_areas & area) == area; }

private:
    double m_column;
    double m_row;
    unsigned m_areas;
};

// The height at which the text fits the width of its cell, at most the
// height asked for: the cell runs between the nearest vertical lines left and
// right of the anchor that pass the text's middle (the block's edges where
// there are none), less half a millimetre at each side. A text wider than
// its cell would run through the cell's lines and into its neighbour's text.
double HeightInCell(const CBlockGrid& grid, int x, int y, const std::string& text, double height, bool centred)
{
    const double ax = grid.X(x);
    const double middle = grid.Y(y) + 0.55 * height;
    double left = grid.X(grid.Has(AREA_REVISION) ? 0 : 210);
    double right = grid.X(720);
    for (const SBlockLine& line : kLines) {
        if (line.x0 != line.x1 || !grid.Has(line.area))
            continue;
        const double lx = grid.X(line.x0);
        const double lo = std::min(grid.Y(line.y0), grid.Y(line.y1));
        const double hi = std::max(grid.Y(line.y0), grid.Y(line.y1));
        if (middle < lo || middle > hi)
            continue;
        if (lx <= ax + 1e-9)
            left = std::max(left, lx);
        else
            right = std::min(right, lx);
    }
    constexpr double kSide = 0.5;
    const double room = centred ? 2.0 * (std::min(ax - left, right - ax) - kSide) : right - ax - kSide;
    const double width = MeasureDimensionText(text, height);
    if (room <= 0.0 || width <= room)
        return height;
    return height * room / width;
}

CBemText* NewBlockText(const CBlockGrid& grid, int x, int y, const std::string& text, double height, bool centred)
{
    height = HeightInCell(grid, x, y, text, height, centred);
    return NewSheetText(grid.X(x), grid.Y(y), text, height, centred ? kSheetTextCentredBottom : kSheetTextLeftBottom,
                        kBlockTextLift);
}

} // namespace

std::unique_ptr<CSchablone> TemplateLayout::BuildTitleBlock(int page) const
{
    return BuildTitleBlock(page, STitleBlockContext{});
}

std::unique_ptr<CSchablone> TemplateLayout::BuildTitleBlock(int page, const STitleBlockContext& context) const
{
    auto part = std::make_unique<CSchablone>();
    part->kind = TEMPLATE_TITLEBLOCK;
    part->name = "TITLEBLOCK";
    part->geometry = std::make_unique<CGroupArray>();
    const unsigned areas = (switches[TLS_TITLEBLOCK_USAGE] ? AREA_USAGE : 0u) |
                           (switches[TLS_TITLEBLOCK_REVISION] ? AREA_REVISION : 0u);
    const CBlockGrid grid(switches[TLS_TITLEBLOCK_BIG_GRID], areas);

    for (const SBlockLine& line : kLines) {
        if (!grid.Has(line.area))
            continue;
        auto* edge = new CEdge(CVertex(grid.X(line.x0), grid.Y(line.y0), 0.0),
                               CVertex(grid.X(line.x1), grid.Y(line.y1), 0.0));
        StyleSheetLine(*edge, line.thick ? kSheetLineThick : kSheetLineThin);
        part->AddGeometry(edge);
    }

    const Language lang = LanguageOf(language);
    for (const SCaption& caption : kCaptions) {
        if (!grid.Has(caption.area))
            continue;
        const char* fixed = caption.text[lang];
        const std::string text = fixed ? std::string(fixed) : FormatText(LoadResourceString(31855), GetProductTitle());
        part->AddDimension(NewBlockText(grid, caption.x, caption.y, text, caption.height, caption.centred));
    }

    const bool oneCompanyLine = texts.texts[KEY_COMPANY2].empty();
    for (const SField& field : kFields) {
        if (!grid.Has(field.area))
            continue;
        std::string text = texts.texts[field.key];
        int y = field.y;
        double height = field.height;
        if (field.key == KEY_COMPANY1 && oneCompanyLine) {
            // A single company line sits in the middle of the two-line cell.
            y = 18;
            height = 5.0;
        }
        if (field.key == KEY_PAGE && text.empty())
            text = std::to_string(page + 1);
        // Titles the user left empty name the project and the part.
        if (field.key == KEY_TITLE1 && text.empty())
            text = context.project;
        if (field.key == KEY_TITLE2 && text.empty())
            text = context.part;
        if (text.empty())
            continue;
        part->AddDimension(NewBlockText(grid, field.x, y, text, height, field.centred));
    }
    if (context.pageCount > 0)
        part->AddDimension(NewBlockText(grid, kPageCountX, kPageCountY, std::to_string(context.pageCount),
                                        kPageCountHeight, true));
    return part;
}
