/*
 * Tests how stored font descriptions turn into drawing fonts, and which setup font a graphics
 * object gets. The display scale and the colour setups are process-wide, so the first test sets
 * the scale back to 1 after its cases and the second holds a scope object that restores the
 * setups. Fonts come back as pointers, and the second test compares them by address.
 */
#include "Lumo_Basic/profiles/CColorSetup.h"
#include "Lumo_Basic/profiles/SetupFont.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CImage2D.h"

#include <gtest/gtest.h>

#include "Lumo_Basic/settings/CConfigStorage.h"

#include <climits>

namespace {
// The setup fonts fill the process-wide colour setups; other tests expect them as they were.
class CColorSetupsScope {
public:
    CColorSetupsScope() : m_saved(lumo::GetColorSetups()) {}
    ~CColorSetupsScope() { lumo::GetColorSetups() = m_saved; }

private:
    CConfigStorage<lumo::CColorSetup> m_saved;
};
} // namespace

TEST(SetupFont, StoredFontsBecomeDrawingFonts)
{
    // The sign of the height is dropped, and a weight above 400 sets the bold bit: 401 does, 400
    // does not. INT_MIN, whose magnitude does not fit an int, ends at the size 10000.
    struct SCase {
        int32_t height;
        int32_t weight;
        bool italic, underline;
        double displayScale;
        float size;
        int style;
    } cases[] = {
        {-16, 400, false, false, 1.0, 16.0f, 0},
        {16, 700, false, false, 1.0, 16.0f, FONT_STYLE_BOLD},
        {-12, 401, true, true, 1.0, 12.0f, FONT_STYLE_BOLD | FONT_STYLE_ITALIC | FONT_STYLE_UNDERLINE},
        {-13, 400, false, false, 1.5, 19.0f, 0}, // 19.5 truncated
        {INT_MIN, 400, false, false, 1.0, 10000.0f, 0},
    };
    for (const SCase& c : cases) {
        // Must come before the font is fetched, because the scale goes into its size.
        SetDisplayScaleY(c.displayScale);
        lumo::SLogFont f;
        f.height = c.height;
        f.weight = c.weight;
        f.italic = c.italic;
        f.underline = c.underline;
        f.faceName = "Segoe UI";
        const CFont2D* font = GetCachedFontForCFont(f);
        EXPECT_EQ(font->size, c.size) << c.height;
        EXPECT_EQ(font->style, c.style) << c.height;
        EXPECT_EQ(font->family, "Segoe UI");
    }
    SetDisplayScaleY(1.0);
    SetUIScale(0.0);
    EXPECT_EQ(GetUIScale(), 1.0) << "an unusable scale is refused";
}

TEST(SetupFont, TheGraphicsChoosesScreenOrPrinterSetup)
{
    CColorSetupsScope keep;
    const CFont2D* screen = GetSetupFont(false);
    EXPECT_EQ(screen->size, 16.0f) << "the default setups use the message-box face at 16 pixels";
    CImage2D image(4, 4);
    CGraphics2D g(image);
    EXPECT_EQ(GetSetupFontForGraphics(g), screen);
    CGraphics2D printer(nullptr, CGraphics2D::ETarget::Printer);
    EXPECT_EQ(GetSetupFontForGraphics(printer), GetSetupFont(true));
    // Just the first character is compared, so the check does not depend on how wide the face
    // measures or where the text is cut.
    EXPECT_EQ(EllipsizeStringToWidth(g, "a long caption of a curve", 30, nullptr).substr(0, 1), "a");
}
