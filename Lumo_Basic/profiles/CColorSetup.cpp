/*
 * Keeps the colours and font of named setups, and a process-wide list in which setups are marked
 * for screen or printer. One table drives the work: it maps a colour type to a row, gives the
 * defaults of each output, and names the key under which the colour is stored. Types without a row
 * fall back to fixed colours. SetUsedFor moves a mark within the list, and reading a setup,
 * creating the default ones and looking up the setup of an output all go through it.
 */
#include "Lumo_Basic/profiles/CColorSetup.h"

#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Basic/settings/CConfigStorage.h"

#include <cstring>

namespace lumo {

namespace {
// A row's position in the table is also its slot in a setup's colour array, so reordering rows
// changes what GetSlot and SetSlot address. Stored colours are found by key and do not depend on
// the order.
struct SColorRow {
    uint16_t type;
    const char* key; // null: not stored
    COLORREF screen;
    COLORREF printer;
    COLORREF readerDefault; // a setup's node without the key gives this
};

// clang-format off
constexpr SColorRow kColorRows[CColorSetup::kRowCount] = {
    {CT_BACKGROUND,            "background",            0xF0F0F0, 0xFFFFFF, 0x801010},
    {CT_CROSSAXIS,             "crossaxis",             0xFFFFFF, 0x000000, 0xFFFFFF},
    {CT_WIRE_GEO,              "wire_geo",              0xFFFFFF, 0x000000, 0x000000},
    {CT_SHADE_GEO,             "shade_geo",             0xC8C8C8, 0xBBBBBB, 0xB49696},
    {CT_OVERLAY,               "overlay",               0x787878, 0x787878, 0x000000},
    {CT_BACKFACE,              "backface",              0xFFFF00, 0xBBBBBB, 0xFFFF00},
    {CT_WIRE_SELECT,           "wire_select",           0x8000FF, 0x000000, 0x8000FF},
    {CT_SHADE_SELECT,          "shade_select",          0x8000FF, 0x646464, 0x8000FF},
    {CT_WIRE_MARKED,           "wire_marked",           0x0000FF, 0x0000FF, 0xE6E600},
    {CT_SHADE_MARKED,          "shade_marked",          0x0000FF, 0x0000FF, 0xFFFFFF},
    {CT_RESERVED_11,           nullptr,                 0x0000FF, 0x0000FF, 0},
    {CT_RESERVED_12,           nullptr,                 0x00FF00, 0x00FF00, 0},
    {CT_MD_SECTION1,           "md_section1",           0xFAFAFA, 0xFAFAFA, 0xFAFAFA},
    {CT_MD_SECTION2,           "md_section2",           0xE6E6E6, 0xE6E6E6, 0xE6E6E6},
    {CT_MD_LABEL,              "md_label",              0xC6FFFF, 0xE6E6E6, 0xC6FFFF},
    {CT_2D_DIMENSION,          "2D_dimension",          0x808080, 0x000000, 0x808080},
    {CT_2D_ANNOTATION,         "2D_annotation",         0x808080, 0x000000, 0x808080},
    {CT_2D_CONTOUR,            "2D_contour",            0x000000, 0x000000, 0x000000},
    {CT_2D_HATCH,              "2D_hatch",              0xD4D4D4, 0xD4D4D4, 0xD4D4D4},
    {CT_OLD_FINISHED,          "old_finished",          0x8C8C50, 0xE6E6E6, 0x8C8C50},
    {CT_BEZIER_POINTS,         "Bezier_points",         0x000000, 0x000000, 0xFFFFFF},
    {CT_BEZIER_LINE_U,         "Bezier_line_U",         0x0000FF, 0x0000FF, 0x0000FF},
    {CT_BEZIER_LINE_V,         "Bezier_line_V",         0xFF0000, 0xFF0000, 0xFF0000},
    {CT_BACKGROUND_GRADIENT,   "background_gradient",   0xAA6464, 0xFFFFFF, 0xFF4010},
    {CT_SKETCHER_BACKGROUND,   "Sketcher_background",   0xDCFFE6, 0xFFFFFF, 0xDCFFE6},
    {CT_SKETCHER_GRIDLINES,    "Sketcher_gridlines",    0xC8C8C8, 0xC8C8C8, 0xC8C8C8},
    {CT_SKETCHER_CLICKAREA,    "Sketcher_clickarea",    0xFFC8C8, 0xFFC8C8, 0xFFC8C8},
    {CT_SKETCHER_SINGLESELECT, "Sketcher_singleselect", 0x0000FF, 0x0000FF, 0x0000FF},
    {CT_SKETCHER_MULTISELECT,  "Sketcher_multiselect",  0xFF0000, 0xFF0000, 0xFF0000},
    {CT_RESERVED_36,           nullptr,                 0x000000, 0x000000, 0},
    {CT_RESERVED_37,           nullptr,                 0x000000, 0x000000, 0},
};
// clang-format on

int RowOfType(int type)
{
    for (int i = 0; i < CColorSetup::kRowCount; ++i)
        if (kColorRows[i].type == type)
            return i;
    // The fixed types, such as CT_RED, have no row and end here; callers must test for -1 before
    // they index the colour array.
    return -1;
}

// Values are 0x00BBGGRR, so red is 0x0000FF and blue 0xFF0000. White has no case of its own: it
// shares the default with unknown types.
COLORREF FixedColor(int type)
{
    switch (type) {
    case CT_RED:
        return 0x0000FF;
    case CT_GREEN:
        return 0x00FF00;
    case CT_BLUE:
        return 0xFF0000;
    case CT_BLACK:
        return 0x000000;
    default:
        return 0xFFFFFF;
    }
}

constexpr uint8_t kAntialiasedQuality = 4;
} // namespace

SLogFont GetMessageBoxFont()
{
    SLogFont font;
    font.height = -12;
    font.weight = 400;
    font.faceName = "Segoe UI";
    return font;
}

COLORREF GetDefaultColor(int type, int output)
{
    const int row = RowOfType(type);
    if (row < 0)
        return FixedColor(type);
    return output == OUTPUT_SCREEN ? kColorRows[row].screen : kColorRows[row].printer;
}

CColorSetup::CColorSetup() : m_font(GetMessageBoxFont())
{
    m_font.height = -16;
    ApplyDefaults(OUTPUT_SCREEN);
}

// Resets name, option bytes and row colours, but leaves the font and the used-for marks as they
// are.
void CColorSetup::ApplyDefaults(int output)
{
    name = output == OUTPUT_SCREEN ? "Screen" : "Printer";
    m_option1 = 1;
    m_option2 = 5;
    for (int i = 0; i < kRowCount; ++i)
        m_colors[static_cast<size_t>(i)] = GetDefaultColor(kColorRows[i].type, output);
}

COLORREF CColorSetup::GetColor(int type) const
{
    const int row = RowOfType(type);
    return row < 0 ? FixedColor(type) : m_colors[static_cast<size_t>(row)];
}

bool CColorSetup::SetColor(int type, COLORREF color)
{
    const int row = RowOfType(type);
    if (row < 0)
        return false;
    m_colors[static_cast<size_t>(row)] = color;
    return true;
}

bool CColorSetup::IsUsedFor(int output) const
{
    const int32_t flag = output == OUTPUT_SCREEN ? USED_FOR_SCREEN : USED_FOR_PRINTER;
    return (m_usedFor & flag) != 0;
}

bool CColorSetup::SetUsedFor(int output)
{
    const int32_t flag = output == OUTPUT_SCREEN ? USED_FOR_SCREEN : USED_FOR_PRINTER;
    // Leaves before the list is touched, so a repeated call neither marks it modified nor changes
    // the current setup.
    if (m_usedFor & flag)
        return false;
    CConfigStorage<CColorSetup>& list = GetColorSetups();
    int position = -1;
    for (size_t i = 0; i < list.GetCount(); ++i) {
        // Clears only the bit of this output; a setup marked for both (3) that loses the screen
        // keeps the printer mark (2).
        list[i].m_usedFor &= ~flag;
        if (&list[i] == this)
            position = static_cast<int>(i);
    }
    // Set after the loop, which clears the bit on this setup too when it is in the list.
    m_usedFor |= flag;
    list.SetModified();
    // A setup outside the list still takes the mark from the listed ones, but has no position and
    // so cannot become current.
    if (output == OUTPUT_SCREEN && position >= 0)
        list.SetCurrent(position);
    return true;
}

// A stored mark goes through SetUsedFor, which takes it from the listed setups, so of several
// nodes claiming one output the last one read keeps it. A false or absent mark clears nothing.
void CColorSetup::ReadNode(const CArchiveNode& node)
{
    if (node.GetBool("usedfor_screen", false))
        SetUsedFor(OUTPUT_SCREEN);
    if (node.GetBool("usedfor_printer", false))
        SetUsedFor(OUTPUT_PRINTER);
    // A missing key replaces the colour with the row's reader default, not with the screen or
    // printer default. Rows without a key keep their present colour.
    for (int i = 0; i < kRowCount; ++i)
        if (kColorRows[i].key)
            m_colors[static_cast<size_t>(i)] = node.GetDword(kColorRows[i].key, kColorRows[i].readerDefault);
    // Without a font child the setup keeps the font it has.
    if (const CArchiveNode* font = node.GetChild("font"))
        ReadFontNode(*font, m_font);
}

void CColorSetup::WriteNode(CArchiveNode& node) const
{
    node.SetBool("usedfor_screen", (m_usedFor & USED_FOR_SCREEN) != 0);
    node.SetBool("usedfor_printer", (m_usedFor & USED_FOR_PRINTER) != 0);
    for (int i = 0; i < kRowCount; ++i)
        if (kColorRows[i].key)
            node.SetDword(kColorRows[i].key, m_colors[static_cast<size_t>(i)]);
    WriteFontNode(node.AddChild("font"), m_font);
}

bool CColorSetup::operator==(const CColorSetup& o) const
{
    if (this == &o)
        return true;
    // The colour arrays are compared whole, so a difference in a row that is never stored also
    // makes two setups unequal.
    return name == o.name && identifier == o.identifier && m_colors == o.m_colors &&
           m_option1 == o.m_option1 && m_option2 == o.m_option2 && m_font == o.m_font;
}

void ReadFontNode(const CArchiveNode& node, SLogFont& font)
{
    // Made as a fresh font: only these fields come from the file.
    SLogFont f;
    f.faceName = node.GetString("face", "");
    f.strikeOut = node.GetBool("strikeout", false);
    f.underline = node.GetBool("underline", false);
    f.italic = node.GetBool("italic", false);
    f.weight = node.GetInt("weight", 0);
    f.height = node.GetInt("height", 0);
    // WriteFontNode does not store the quality, so it is set here for each font read.
    f.quality = kAntialiasedQuality;
    font = std::move(f);
}

// Width, escapement, character set and the remaining fields are not written; a font that had other
// values there comes back with the SLogFont defaults.
void WriteFontNode(CArchiveNode& node, const SLogFont& font)
{
    node.SetInt("height", font.height);
    node.SetInt("weight", font.weight);
    node.SetBool("italic", font.italic);
    node.SetBool("underline", font.underline);
    node.SetBool("strikeout", font.strikeOut);
    node.SetString("face", font.faceName);
}

CConfigStorage<CColorSetup>& GetColorSetups()
{
    // Built on the first call, so other static objects may use the list during their own
    // construction.
    static CConfigStorage<CColorSetup> list;
    return list;
}

void InitDefaultColorSetups()
{
    CConfigStorage<CColorSetup>& list = GetColorSetups();
    for (int output : {OUTPUT_SCREEN, OUTPUT_PRINTER}) {
        list.Add(-1);
        CColorSetup& added = list[list.GetCount() - 1];
        // A setup is constructed with the screen defaults, so the second pass needs this to become
        // "Printer".
        added.ApplyDefaults(output);
        // Called once the setup is in the list, so that its position is found: the first pass
        // makes "Screen" current, the second only sets the printer mark.
        added.SetUsedFor(output);
    }
}

int32_t GetColorSetupIdFor(int output)
{
    CConfigStorage<CColorSetup>& list = GetColorSetups();
    // Filling the list first ensures that list[0] exists for the fallback below.
    if (list.IsEmpty())
        InitDefaultColorSetups();
    for (size_t i = 0; i < list.GetCount(); ++i)
        if (list[i].IsUsedFor(output))
            return list[i].id;
    // No setup carries the mark, so the first one takes it. This lookup can therefore mark the
    // list modified and, for the screen, change the current setup.
    list[0].SetUsedFor(output);
    return list[0].id;
}

} // namespace lumo
