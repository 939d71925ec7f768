// The picture rows on the toolkit's grid: the shape, skew and raw-material
// lists show the chosen option's picture before its text (grey while the row
// is disabled, none for a text that is no option), their drop-down lists
// show every option's picture, and a curve point's buttons show their
// pictures while the mouse is over the row. A stored picture of the rows
// keeps the look.

#include <gtest/gtest.h>

#include "Lumo_Dialog/api/RowFactories.h"
#include "Lumo_Dialog/api/RowPictures.h"
#include "Lumo_Dialog/grid/CChoiceProperties.h"
#include "Lumo_Dialog/grid/CDoublePairButtonProp.h"
#include "tests/Lumo_Dialog/SamplePage.h"
#include "tests/Lumo_Dialog_gui/GridGuiHarness.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/odcombo.h>
#include <wx/utils.h>

#include <cstdlib>
#include <filesystem>

using gridtest::CGridWindow;

namespace {

class PictureRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        samplepage::RegisterTexts();
        gridtest::TakeBoxes();
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
    }
    void TearDown() override { EXPECT_EQ(gridtest::TakeBoxes(), 0) << "the grid opened a box"; }

    wxImage Shot(const wxRect& area)
    {
        window.Grid().Refresh();
        window.Grid().Update();
        gridtest::Pump();
        wxBitmap shot(area.GetSize());
        {
            wxClientDC screen(&window.Grid());
            wxMemoryDC memory(shot);
            memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
        }
        return shot.ConvertToImage();
    }

    wxRect Cell(IGridRow& row) { return window.Grid().ValueRect(window.Adapter().PropertyOf(row)); }

    CGridWindow window;
    IPropertyGrid& grid() { return window.Adapter(); }
};

// Pixels of the area, relative to its top left, whose colour passes.
template <typename Pred>
int Count(const wxImage& image, const wxRect& area, Pred pred)
{
    int n = 0;
    for (int y = area.y; y < area.GetBottom() && y < image.GetHeight(); ++y)
        for (int x = area.x; x < area.GetRight() && x < image.GetWidth(); ++x)
            n += pred(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) ? 1 : 0;
    return n;
}

// The blue of the section pictures, the red of a skew's formed contour, the
// orange of a raw-material section.
bool Bluish(int r, int g, int b)
{
    return b > r + 40 && b > g + 15;
}
bool Reddish(int r, int g, int b)
{
    return r > 150 && r > g + 60 && r > b + 60;
}
bool Orange(int r, int g, int b)
{
    return r > 200 && g > 110 && g < 170 && b < 90;
}
bool Coloured(int r, int g, int b)
{
    return std::max({r, g, b}) - std::min({r, g, b}) > 30;
}

const std::vector<std::string> kSkews = {"None", "Flat", "Spheric", "Nose", "Disc"};

} // namespace

TEST_F(PictureRows, ChoiceRowsShowTheChosenPictureBeforeTheirText)
{
    IGridRow* section = CreateCrossSectionProperty(grid(), 4, nullptr);
    IGridRow* greyed = CreateCrossSectionProperty(grid(), 2, nullptr);
    greyed->Enable(false);
    IGridRow* top = CreateIconListProperty(grid(), 64006, kPicTopSkews, 3, kSkews, 43, nullptr);
    IGridRow* bottom = CreateIconListProperty(grid(), 64006, kPicBottomSkews, 1, kSkews, 44, nullptr);
    IGridRow* billet =
        CreateIconListProperty(grid(), 64001, kPicRawMaterials, 0, {"Circle", "Square", "Square flat"}, 28, nullptr);
    IGridRow* plain = CreateComboBoxExProperty(grid(), 64006, 0, {{64007, 0, 0, 3}, {64008, 1, 0, 4}}, 0, 13, 0, nullptr);
    EXPECT_EQ(section->ValueText(), "Square flat");
    EXPECT_EQ(top->ValueText(), "Nose");

    // Each picture row keeps room for its picture; a row without pictures none.
    auto* sectionProperty = dynamic_cast<CComboBoxExProp*>(window.Adapter().PropertyOf(*section));
    ASSERT_NE(sectionProperty, nullptr);
    EXPECT_EQ(sectionProperty->PictureOf(sectionProperty->GetChoiceSelection()).index, 4) << "Square flat is picture 4";
    EXPECT_GT(sectionProperty->OnMeasureImage(-1).x, 0);
    EXPECT_EQ(sectionProperty->OnMeasureImage(0), wxSize(48, 36)) << "the list shows the pictures at their size";
    EXPECT_EQ(window.Adapter().PropertyOf(*plain)->OnMeasureImage(-1).x, 0);
    EXPECT_GT(window.Adapter().PropertyOf(*top)->OnMeasureImage(-1).x, 0);

    const wxRect all(0, 0, window.Grid().GetClientSize().x, Cell(*plain).GetBottom() + 2);
    const wxImage image = Shot(all);
    // The picture sits at the left of the value cell, the text right of it.
    const auto pictureArea = [&](IGridRow& row) {
        const wxRect cell = Cell(row);
        return wxRect(cell.x, cell.y, 50, cell.height);
    };
    EXPECT_GT(Count(image, pictureArea(*section), Bluish), 40);
    EXPECT_EQ(Count(image, pictureArea(*greyed), Coloured), 0) << "a disabled row's picture is grey";
    EXPECT_GT(Count(image, pictureArea(*greyed), [](int r, int, int) { return r < 200; }), 20);
    EXPECT_GT(Count(image, pictureArea(*top), Reddish), 3) << "the nose's contour is stressed";
    EXPECT_GT(Count(image, pictureArea(*top), Bluish), 30);
    EXPECT_GT(Count(image, pictureArea(*bottom), Reddish), 3);
    EXPECT_GT(Count(image, pictureArea(*billet), Orange), 30);
    EXPECT_EQ(Count(image, pictureArea(*plain), Coloured), 0);

    // A text that is no option shows no picture.
    section->SetValue(std::string("Hexagon"));
    const wxImage after = Shot(all);
    EXPECT_EQ(Count(after, pictureArea(*section), Bluish), 0);
    section->SetValue(std::string("Square flat"));

    // UPDATE_GOLDENS=1 stores the rows; else they must look as stored.
    const auto golden = std::filesystem::path(KESTROVA_FIXTURES) / "Lumo_Dialog/picture_rows.png";
    const wxImage actual = Shot(all);
    if (std::getenv("UPDATE_GOLDENS")) {
        std::filesystem::create_directories(golden.parent_path());
        ASSERT_TRUE(actual.SaveFile(golden.string(), wxBITMAP_TYPE_PNG));
        GTEST_SKIP() << "stored " << golden;
    }
    wxImage stored;
    ASSERT_TRUE(stored.LoadFile(golden.string(), wxBITMAP_TYPE_PNG)) << golden << " (UPDATE_GOLDENS=1 writes it)";
    ASSERT_EQ(stored.GetSize(), actual.GetSize());
    // Text rasterises slightly differently between font builds.
    int differing = 0;
    for (int y = 0; y < actual.GetHeight(); ++y)
        for (int x = 0; x < actual.GetWidth(); ++x) {
            const int d = std::max({std::abs(actual.GetRed(x, y) - stored.GetRed(x, y)),
                                    std::abs(actual.GetGreen(x, y) - stored.GetGreen(x, y)),
                                    std::abs(actual.GetBlue(x, y) - stored.GetBlue(x, y))});
            differing += d > 3 ? 1 : 0;
        }
    EXPECT_LE(differing, actual.GetWidth() * actual.GetHeight() / 200);
}

TEST_F(PictureRows, OpenListShowsEveryOptionWithItsPicture)
{
    IGridRow* section = CreateCrossSectionProperty(grid(), 1, nullptr);
    wxWindow* editor = window.OpenEditor(*section);
    auto* combo = dynamic_cast<wxOwnerDrawnComboBox*>(editor);
    ASSERT_NE(combo, nullptr) << "the shape list opens for choosing (no free text is not read-only)";
    EXPECT_FALSE(section->IsEditable());
    ASSERT_EQ(combo->GetCount(), 7u);
    EXPECT_EQ(combo->GetString(1), "Oval");
    // Each option is drawn by the row: a picture at its own size, then the text.
    auto* property = window.Adapter().PropertyOf(*section);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        wxBitmap item(160, 40);
        wxMemoryDC dc(item);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        wxPGPaintData data;
        data.m_parent = &window.Grid();
        data.m_choiceItem = i;
        property->OnCustomPaint(dc, wxRect(wxPoint(2, 2), property->OnMeasureImage(i)), data);
        dc.SelectObject(wxNullBitmap);
        EXPECT_EQ(data.m_drawnWidth, 48);
        const wxImage drawn = item.ConvertToImage();
        EXPECT_GT(Count(drawn, wxRect(0, 0, 52, 40), Bluish), 100);
    }

    // The closed list in the cell shows the chosen shape as the cell did
    // (the list is a window of its own, painted when the server asks).
    wxImage closed;
    int blue = 0;
    for (int attempt = 0; attempt < 50 && blue <= 40; ++attempt) {
        combo->Refresh();
        combo->Update();
        gridtest::Pump();
        const wxSize size = combo->GetClientSize();
        wxBitmap shot(size);
        {
            wxClientDC screen(combo);
            wxMemoryDC memory(shot);
            memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
        }
        closed = shot.ConvertToImage();
        blue = Count(closed, wxRect(0, 0, 50, size.y), Bluish);
        if (blue <= 40)
            wxMilliSleep(10);
    }
    if (std::getenv("UPDATE_GOLDENS"))
        closed.SaveFile((std::filesystem::temp_directory_path() / "shape_closed.png").string(), wxBITMAP_TYPE_PNG);
    EXPECT_GT(blue, 40);

    // Opened, the list shows the shapes one under the other.
    combo->Popup();
    gridtest::Pump();
    wxWindow* list = combo->GetPopupControl() ? combo->GetPopupControl()->GetControl() : nullptr;
    ASSERT_NE(list, nullptr);
    const wxSize size = list->GetClientSize();
    EXPECT_GE(size.y, 7 * 36) << "every option at its picture's height";
    wxBitmap shot(size);
    {
        wxClientDC screen(list);
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    const wxImage opened = shot.ConvertToImage();
    if (std::getenv("UPDATE_GOLDENS"))
        opened.SaveFile((std::filesystem::temp_directory_path() / "shape_list.png").string(), wxBITMAP_TYPE_PNG);
    for (int i = 0; i < 7; ++i)
        EXPECT_GT(Count(opened, wxRect(0, i * 36, 56, 36), Bluish), 100) << "option " << i;
    combo->Dismiss();
    gridtest::Pump();
    window.Grid().ClearSelection();
    gridtest::Pump();

    // The picture list's entries are its captions.
    IGridRow* skews = CreateIconListProperty(grid(), 64006, kPicTopSkews, 0, kSkews, 43, nullptr);
    auto* skewList = dynamic_cast<wxOwnerDrawnComboBox*>(window.OpenEditor(*skews));
    ASSERT_NE(skewList, nullptr);
    EXPECT_EQ(skewList->GetString(3), "Nose");
    window.Grid().ClearSelection();
    gridtest::Pump();
}

TEST_F(PictureRows, PointButtonsShowCopyAndDeletePicturesOnHover)
{
    RowDesc desc;
    desc.kind = RowKind::DoublePair;
    desc.caption = "Point 1";
    desc.dataId = 42;
    desc.onClick = [](int) {};
    IGridRow* pair = grid().AddRow(nullptr, desc);
    CreateNumberWithUnitProperty(grid(), 64002, 0, 10.0, 0, 43, 0.0, 1000.0, 0, pair);
    CreateNumberWithUnitProperty(grid(), 64002, 0, 500.0, 0, 44, 100.0, 40000.0, 0, pair);
    const wxRect cell = Cell(*pair);
    const int size = CDoublePairButtonProp::ButtonSize(cell.height);
    const wxRect buttons(cell.x, cell.y, 2 * size + 2, cell.height);
    EXPECT_EQ(Count(Shot(buttons), wxRect(0, 0, buttons.width, buttons.height), Reddish), 0);

    wxMouseEvent move(wxEVT_MOTION);
    move.SetPosition(wxPoint(cell.x + 30, cell.y + 3));
    window.Grid().GetEventHandler()->ProcessEvent(move);
    const wxImage hovered = Shot(buttons);
    // The copy picture's plus is green, the delete picture's cross red.
    EXPECT_GT(Count(hovered, wxRect(0, 0, size, buttons.height), [](int r, int g, int b) { return g > r + 60 && g > b + 40; }), 3);
    EXPECT_GT(Count(hovered, wxRect(size, 0, size, buttons.height), Reddish), 8);
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    window.Grid().GetEventHandler()->ProcessEvent(leave);
}
