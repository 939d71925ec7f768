// Printing the view's page into a PDF: the drawing sheet one printed page
// per sheet page, as text and lines, inside the margins; the 3D page as a
// picture; the view as before afterwards.

#include "support/ProjectView.h"

#include "drawing/sheet/C2DTemplateContainer.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CPdfDocument2D.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <vector>
#include <string>

using namespace viewtest;
namespace fs = std::filesystem;

namespace {

// The output of a command line.
std::string OutputOf(const std::string& command)
{
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe)
        return out;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), int(buffer.size()), pipe.get()))
        out += buffer.data();
    return out;
}

// Prints every page of the view's print at 150 dpi with 10 mm margins (A4
// unless told); the number of pages. A shrink below 1 prints as the preview
// does: the page's pixels are those of a finer printer, scaled down into
// the picture.
int PrintAll(CCADViewEx& view, const fs::path& pdf, int widthMm = 210, int heightMm = 297, double shrink = 1.0)
{
    CPdfDocument2D document(pdf, widthMm, heightMm, 150.0);
    EXPECT_TRUE(document.IsOpen());
    PageGeometry page;
    page.pageWidthPx = static_cast<int>(document.GetWidthPixels() / shrink);
    page.pageHeightPx = static_cast<int>(document.GetHeightPixels() / shrink);
    page.pageWidthMm = widthMm;
    page.pageHeightMm = heightMm;
    const int margin = static_cast<int>(59 / shrink); // 10 mm
    page.marginLeft = page.marginTop = page.marginRight = page.marginBottom = margin;
    const int count = view.GetPrintPageCount(&page);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            document.NewPage();
        cairo_t* cr = document.Graphics().Context();
        cairo_save(cr);
        cairo_scale(cr, shrink, shrink);
        EXPECT_TRUE(view.PrintPage(document.Graphics(), page, i)) << "page " << i;
        cairo_restore(cr);
    }
    std::string error;
    EXPECT_TRUE(document.Finish(&error)) << error;
    return count;
}

fs::path TemporaryPdf()
{
    return fs::temp_directory_path() / ("kestrova-print-" + std::to_string(::getpid()) + ".pdf");
}

class ViewPrint : public ViewFixture {
protected:
    void TearDown() override
    {
        fs::remove(pdf);
        ViewFixture::TearDown();
    }
    int PrintAll() { return ::PrintAll(*view, pdf); }
    fs::path pdf = TemporaryPdf();
};

TEST_F(ViewPrint, TheSheetPrintsOnePagePerSheetPageOnThePaperChosen)
{
    view->OnCommand(20358); // the drawing sheet
    ASSERT_TRUE(Frame());
    const uint32_t shown = doc->GetTemplateSheet().GetCurrentPage();
    const int pages = PrintAll();
    EXPECT_EQ(pages, int(std::max(doc->GetTemplateSheet().GetPageCount(), 1u)));
    const std::string info = OutputOf("pdfinfo '" + pdf.string() + "'");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) << info;
    EXPECT_EQ(std::stoi(m[1]), pages);
    EXPECT_NE(info.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info;
    EXPECT_EQ(doc->GetTemplateSheet().GetCurrentPage(), shown) << "the view's sheet page stays";
    CImage2D small(4, 4);
    CGraphics2D g(small);
    EXPECT_FALSE(view->PrintPage(g, PageGeometry{}, 0)) << "a page without a printable area prints nothing";
}

TEST_F(ViewPrint, The3DPagePrintsAsAPictureOfTenPixelsAMillimetreAndTheViewStaysAsItWas)
{
    const double zoom = Camera().zoom;
    EXPECT_EQ(PrintAll(), 1);
    EXPECT_DOUBLE_EQ(Camera().zoom, zoom);
    // One picture, at 10 pixels a millimetre (254 dpi) on a 150 dpi page.
    const std::string images = OutputOf("pdfimages -list '" + pdf.string() + "'");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(images, m,
                                  std::regex("\\n\\s*1\\s+0\\s+image\\s+(\\d+)\\s+(\\d+)(?:\\s+\\S+){7}\\s+(\\d+)")))
        << images;
    EXPECT_GT(std::stoi(m[3]), 200) << images;
    ASSERT_TRUE(Frame());
    EXPECT_EQ(PickAt(kLeftX, kMidY), left->GetUID());
}

class ProjectPrint : public ProjectViewFixture {
protected:
    void TearDown() override
    {
        fs::remove(pdf);
        ProjectViewFixture::TearDown();
    }
    fs::path pdf = TemporaryPdf();
};

TEST_F(ProjectPrint, TheDiagramPrintsAsLinesAndTextsNotAsAPicture)
{
    ASSERT_TRUE(WaitForPlanCurves());
    view->OnCommand(20351); // the diagram
    ASSERT_TRUE(Frame());
    ASSERT_NE(view->GetDiagram(), nullptr);
    EXPECT_EQ(PrintAll(*view, pdf), 1);
    // The axes' numbers and units are text of the page, and no picture.
    const std::string text = OutputOf("pdftotext -layout '" + pdf.string() + "' -");
    EXPECT_NE(text.find("mm\xC2\xB2"), std::string::npos) << text;
    const std::regex number("(^|\\s)\\d+(\\s|$)");
    EXPECT_GT(std::distance(std::sregex_iterator(text.begin(), text.end(), number), std::sregex_iterator()), 8)
        << text;
    const std::string images = OutputOf("pdfimages -list '" + pdf.string() + "'");
    EXPECT_FALSE(std::regex_search(images, std::regex("\\n\\s*1\\s+\\d+\\s+image"))) << images;
    // The window's next frame shows the diagram as before.
    ASSERT_TRUE(Frame());
    int dark = 0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        dark += pixels[i] + pixels[i + 1] + pixels[i + 2] < 600;
    EXPECT_GT(dark, 200);
}

TEST_F(ProjectPrint, TheReportPrintsFromItsTopAsTextOnAsManyPagesAsItNeeds)
{
    view->OnCommand(20359); // the information page
    host.height = 60;       // a window lower than the report, scrolled down
    ASSERT_TRUE(Frame());
    view->OnVScroll(CCADViewEx::SCROLL_BOTTOM);
    ASSERT_GT(view->GetInfoScroll(), 0);
    const int scrolled = view->GetInfoScroll();

    EXPECT_EQ(PrintAll(*view, pdf), 1) << "the report fits on A4";
    const std::string a4 = OutputOf("pdftotext -layout '" + pdf.string() + "' -");
    EXPECT_NE(a4.find(doc->GetTitle()), std::string::npos) << "from the report's top: " << a4;
    EXPECT_EQ(OutputOf("pdfimages -list '" + pdf.string() + "' | tail -n +3"), "") << "no picture";
    EXPECT_EQ(view->GetInfoScroll(), scrolled) << "the window's scroll stays";

    // On paper 100 mm high the rows go on over several pages, none lost.
    const int pages = PrintAll(*view, pdf, 210, 100);
    EXPECT_GT(pages, 1);
    const std::string info = OutputOf("pdfinfo '" + pdf.string() + "'");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) << info;
    EXPECT_EQ(std::stoi(m[1]), pages);
    const std::string small = OutputOf("pdftotext '" + pdf.string() + "' -");
    const auto words = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string w; in >> w;)
            out.push_back(w);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(words(small), words(a4)) << "the same words, spread over the pages";
    EXPECT_EQ(view->GetPrintPageCount(), 1) << "no paper known yet: one page";
    const PageGeometry none;
    EXPECT_EQ(view->GetPrintPageCount(&none), 1) << "nor on a paper without size";
}

// The preview draws the printer's page scaled into a picture of the
// screen's size: the report reads there as on paper, its rows no further
// apart, none lost, and its tables inside the page's width.
TEST_F(ProjectPrint, TheReportInThePreviewIsThePrintedReport)
{
    view->OnCommand(20359); // the information page
    ASSERT_TRUE(Frame());
    // The characters printed, whatever the room between them (a cell's gap
    // is a few of the finer printer's pixels, and words may run together).
    const auto characters = [](std::string text) {
        std::erase_if(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
        std::sort(text.begin(), text.end());
        return text;
    };
    const int printed = PrintAll(*view, pdf);
    const std::string paper = characters(OutputOf("pdftotext '" + pdf.string() + "' -"));
    for (const double shrink : {1.0, 0.25, 0.125}) {
        SCOPED_TRACE(shrink);
        EXPECT_EQ(PrintAll(*view, pdf, 210, 297, shrink), printed);
        EXPECT_EQ(characters(OutputOf("pdftotext '" + pdf.string() + "' -")), paper);
        // Every word lies inside the page, left of its right margin (A4 is
        // 595 points wide, 10 mm are 28).
        const std::string boxes = OutputOf("pdftotext -bbox '" + pdf.string() + "' -");
        const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)<");
        int count = 0;
        for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word); it != std::sregex_iterator(); ++it) {
            ++count;
            EXPECT_LE(std::stod((*it)[2]), 595.3 - 28.0) << (*it)[3];
        }
        EXPECT_GT(count, 50);
    }
}

} // namespace
