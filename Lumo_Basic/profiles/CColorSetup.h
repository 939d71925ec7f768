#pragma once
// Colour setups: named sets of the colours and the font the program draws
// with. One setup is marked for the screen and one for printing; drawing code
// asks for the setup of its output and takes colours by colour type.

#include "Lumo_Basic/settings/SConfigProfile.h"

#include <array>
#include <cstdint>
#include <string>

class CArchiveNode;
template <class T> class CConfigStorage;

// A colour as 0x00BBGGRR.
using COLORREF = uint32_t;

constexpr COLORREF RGBColor(uint8_t r, uint8_t g, uint8_t b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}

// Colour types a setup answers; 16 to 21 have fixed colours only.
enum ColorType : uint16_t {
    CT_BACKGROUND = 1,
    CT_CROSSAXIS = 2,
    CT_WIRE_GEO = 3,
    CT_SHADE_GEO = 4,
    CT_OVERLAY = 5,
    CT_BACKFACE = 6,
    CT_WIRE_SELECT = 7,
    CT_SHADE_SELECT = 8,
    CT_WIRE_MARKED = 9,
    CT_SHADE_MARKED = 10,
    CT_RESERVED_11 = 11,
    CT_RESERVED_12 = 12,
    CT_MD_SECTION1 = 13,
    CT_MD_SECTION2 = 14,
    CT_MD_LABEL = 15,
    CT_RED = 16,
    CT_GREEN = 17,
    CT_BLUE = 18,
    CT_WHITE = 20,
    CT_BLACK = 21,
    CT_2D_DIMENSION = 22,
    CT_2D_ANNOTATION = 23,
    CT_2D_CONTOUR = 24,
    CT_2D_HATCH = 25,
    CT_OLD_FINISHED = 26,
    CT_BEZIER_POINTS = 27,
    CT_BEZIER_LINE_U = 28,
    CT_BEZIER_LINE_V = 29,
    CT_BACKGROUND_GRADIENT = 30,
    CT_SKETCHER_BACKGROUND = 31,
    CT_SKETCHER_GRIDLINES = 32,
    CT_SKETCHER_CLICKAREA = 33,
    CT_SKETCHER_SINGLESELECT = 34,
    CT_SKETCHER_MULTISELECT = 35,
    CT_RESERVED_36 = 36,
    CT_RESERVED_37 = 37,
};

// Output codes.
enum : int {
    OUTPUT_SCREEN = 1,
    OUTPUT_PRINTER = 2, // any value other than 1 selects the printer
};

namespace lumo {

// A font described in the platform's terms, kept as it is stored. The 2D
// drawing layer maps a face that is not installed when it draws.
struct SLogFont {
    int32_t height = 0; // negative: character height in pixels
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 0; // 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    uint8_t charSet = 1; // default character set
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0; // 4 antialiased
    uint8_t pitchAndFamily = 0;
    std::string faceName;

    bool operator==(const SLogFont&) const = default;
};

// The system's message-box font, the starting font of every new setup.
SLogFont GetMessageBoxFont();

class CColorSetup : public SConfigProfile {
public:
    static constexpr uint32_t kNewEntryNameId = 31853; // "Unnamed color setup"
    static constexpr int kSlotCount = 38;
    static constexpr int kRowCount = 31;

    enum UsedFor : int32_t {
        USED_FOR_SCREEN = 1,
        USED_FOR_PRINTER = 2,
    };

    // Named "Screen" with the screen colours and the message-box font at height -16.
    CColorSetup();

    // Name "Screen" (output 1) or "Printer", the colours of that output.
    void ApplyDefaults(int output);

    // The colour of a type; a type without a row gives its fixed colour.
    COLORREF GetColor(int type) const;
    COLORREF GetSlot(int row) const { return m_colors[static_cast<size_t>(row)]; }
    void SetSlot(int row, COLORREF color) { m_colors[static_cast<size_t>(row)] = color; }
    // Sets the colour of a type that has a row; false for any other type.
    bool SetColor(int type, COLORREF color);

    const SLogFont& GetFont() const { return m_font; }
    void SetFont(const SLogFont& font) { m_font = font; }

    int32_t GetUsedFor() const { return m_usedFor; }
    bool IsUsedFor(int output) const;
    // Marks this setup as the one of the output in the process-wide list:
    // clears the mark on every setup of the list, sets it here, marks the list
    // modified, and for the screen makes this setup current. False when this
    // setup is marked already.
    bool SetUsedFor(int output);
    // A copy starts used for no output (the marks stay unique in the list).
    void ClearUsedFor() { m_usedFor = 0; }

    void ReadNode(const CArchiveNode& node);
    void WriteNode(CArchiveNode& node) const;

    // Names, identifiers, colours, option bytes and fonts; not the id, the
    // current flag or the used-for marks.
    bool operator==(const CColorSetup& other) const;

    uint8_t m_option1 = 0;
    uint8_t m_option2 = 1;

private:
    std::array<COLORREF, kSlotCount> m_colors{};
    int32_t m_usedFor = 0;
    SLogFont m_font;
};

// The colour table's default of a type for an output; fixed colour for a type without a row.
COLORREF GetDefaultColor(int type, int output);

// The process-wide list of colour setups.
CConfigStorage<CColorSetup>& GetColorSetups();

// Appends "Screen" and "Printer" and marks them for their outputs.
void InitDefaultColorSetups();

// The id of the first setup marked for the output; marks the first setup when
// none is (an empty list first gets the two defaults).
int32_t GetColorSetupIdFor(int output);

void ReadFontNode(const CArchiveNode& node, SLogFont& font);
void WriteFontNode(CArchiveNode& node, const SLogFont& font);

} // namespace lumo
