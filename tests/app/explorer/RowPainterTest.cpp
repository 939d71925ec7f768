// The explorer's rows drawn into a picture: compared with the stored one,
// and the parts that matter checked on their own.

#include "tests/app/explorer/ExplorerTestSupport.h"

#include "app/explorer/CExplorerRowPainter.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CImage2D.h"
#include "platform/gfx2d/PictureCache.h"

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace explorertest;

namespace {

const std::filesystem::path kGolden = std::filesystem::path(KESTROVA_FIXTURES) / "app/explorer_rows.png";
constexpr int kWidth = 300;

// An entry that shows what the test sets.
class CShownEntry : public CProjectExplorerEntry {
public:
    CShownEntry(const std::string& text, std::int32_t image) : CProjectExplorerEntry(MakeEntryIdent(ENTRY_LAYOUT))
    {
        SetText(text);
        SetImage(image);
    }
    std::vector<std::int32_t> GetStateImages() const override { return states; }
    std::uint32_t GetItemColor() const override { return color; }
    bool IsMarked() const override { return marked; }

    std::vector<std::int32_t> states;
    std::uint32_t color = kNoColor;
    bool marked = false;
};

// A square picture of one colour with a dark frame, registered under the id.
void RegisterSquare(unsigned id, ARGB fill)
{
    static std::vector<std::vector<unsigned char>> keep; // the cache borrows the bytes
    CImage2D image(25, 25);
    image.Clear(fill);
    for (int i = 0; i < 25; ++i)
        for (int edge : {0, 24}) {
            image.SetPixel(i, edge, 0xFF202020);
            image.SetPixel(edge, i, 0xFF202020);
        }
    const auto path = std::filesystem::temp_directory_path() / ("explorer_pic_" + std::to_string(id) + ".png");
    ASSERT_TRUE(image.SavePng(path));
    std::ifstream in(path, std::ios::binary);
    keep.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    RegisterPngResource(id, keep.back().data(), keep.back().size());
}

int ChannelDifference(ARGB a, ARGB b)
{
    int worst = 0;
    for (int shift : {0, 8, 16, 24})
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

class RowPainter : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterSquare(90001, 0xFF2E8B57); // entry picture
        RegisterSquare(90002, 0xFFDC143C); // state pictures
        RegisterSquare(90003, 0xFF1E90FF);

        auto root = std::make_unique<CShownEntry>("Project", 90001);
        auto plain = std::make_unique<CShownEntry>("Plain", 90001);
        auto shown = std::make_unique<CShownEntry>("Shown page", 90001);
        auto marked = std::make_unique<CShownEntry>("Selected", 90001);
        marked->marked = true;
        auto colored = std::make_unique<CShownEntry>("Red curve", 90001);
        colored->color = 0x0000FF; // red, stored as 0x00BBGGRR
        // The middle picture cannot be loaded: it leaves no gap.
        colored->states = {90002, 777777, 90003};
        shownEntry = shown.get();
        markedEntry = marked.get();
        coloredEntry = colored.get();
        root->AddChild(std::move(plain));
        root->AddChild(std::move(shown));
        root->AddChild(std::move(marked));
        root->AddChild(std::move(colored));
        root->SetExpanded(true);
        pane.AddTopLevelEntry(std::move(root));
        pages.current = shownEntry->GetIdent();
    }

    CImage2D Paint() const
    {
        const auto rows = pane.GetVisibleRows();
        CImage2D image(kWidth, painter.GetRowHeight() * static_cast<int>(rows.size()));
        CGraphics2D g(image);
        int top = 0;
        for (const SExplorerRow& row : rows) {
            painter.PaintRow(g, *row.entry, row.depth, top, kWidth);
            top += painter.GetRowHeight();
        }
        return image;
    }

    CFakeExplorerTree tree;
    CFakePageHost pages;
    CExplorerPaneCore pane{&tree, &pages};
    CExplorerRowPainter painter;
    CShownEntry* shownEntry = nullptr;
    CShownEntry* markedEntry = nullptr;
    CShownEntry* coloredEntry = nullptr;
};

TEST_F(RowPainter, PaintsLikeTheStoredPicture)
{
    CImage2D actual = Paint();
    if (std::getenv("UPDATE_GOLDENS")) {
        ASSERT_TRUE(actual.SavePng(kGolden));
        GTEST_SKIP() << "stored " << kGolden;
    }
    CImage2D golden = CImage2D::LoadPng(kGolden);
    ASSERT_TRUE(golden.IsValid()) << kGolden << " (UPDATE_GOLDENS=1 writes it)";
    ASSERT_EQ(golden.GetWidth(), actual.GetWidth());
    ASSERT_EQ(golden.GetHeight(), actual.GetHeight());
    // Text rasterises slightly differently between font builds.
    int differing = 0;
    for (int y = 0; y < actual.GetHeight(); ++y)
        for (int x = 0; x < actual.GetWidth(); ++x)
            differing += ChannelDifference(actual.GetPixel(x, y), golden.GetPixel(x, y)) > 3 ? 1 : 0;
    const int allowed = actual.GetWidth() * actual.GetHeight() / 200;
    if (differing > allowed)
        actual.SavePng(std::filesystem::temp_directory_path() / "explorer_rows.actual.png");
    EXPECT_LE(differing, allowed) << "actual picture in " << std::filesystem::temp_directory_path();
}

TEST_F(RowPainter, BackgroundsGradientAndStatePicturesSitWhereTheyBelong)
{
    CImage2D image = Paint();
    const int h = painter.GetRowHeight();
    const int left = painter.TextLeft(1) - 2;
    const SExplorerRowStyle& style = painter.GetStyle();
    // Row 2 shows the page (highlight), row 3 is selected in the model (marker).
    EXPECT_EQ(image.GetPixel(kWidth - 3, 2 * h + 2), style.highlightColor);
    EXPECT_EQ(image.GetPixel(kWidth - 3, 3 * h + 2), style.markerColor);
    EXPECT_EQ(image.GetPixel(kWidth - 3, 1 * h + 2), style.windowColor);
    // Row 4: no colour in the left half, red towards the right end.
    const int y = 4 * h + h / 2;
    const int half = left + (kWidth - left) / 2;
    EXPECT_EQ(image.GetPixel(half - 2, 4 * h + 1), style.windowColor);
    const ARGB nearRight = image.GetPixel(kWidth - 2 * (h - 2) - 6, 4 * h + 1);
    EXPECT_GT(RedOf(nearRight), 200);
    EXPECT_LT(GreenOf(nearRight), 200);
    // State pictures: the list's last one rightmost, the one that cannot be
    // loaded skipped, the first one right beside the last.
    const int side = h - 2;
    const int firstLeft = kWidth - side - 1;
    EXPECT_EQ(image.GetPixel(firstLeft + side / 2, y), 0xFF1E90FFu);
    EXPECT_EQ(image.GetPixel(firstLeft - 1 - side / 2, y), 0xFFDC143Cu);
    std::vector<int> alphas;
    for (int i = 0; i <= 9; ++i)
        alphas.push_back(CExplorerRowPainter::GradientAlpha(i));
    EXPECT_EQ(alphas, std::vector<int>({0, 3, 12, 28, 50, 78, 113, 154, 201, 255}));
}

} // namespace
