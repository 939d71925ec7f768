// The print job of a view window drawn onto a PDF through the toolkit's
// graphics DC over Cairo, as a printer DC draws: one page per sheet page,
// the paper's size, nothing drawn once the window is gone.

#include "tests/support/WxTestApp.h"

#include "app/ui/CADViewFactory.h"
#include "app/ui/CCADViewWindow.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CKestrovaPrintout.h"
#include "app/view/CCADViewEx.h"
#include "app/document/CCADDocEx.h"
#include "app/document/CKestrovaDoc.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CPdfDocument2D.h"

#include <wx/dcgraph.h>
#include <wx/frame.h>
#include <wx/graphics.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>

using namespace wxtest;
namespace fs = std::filesystem;

namespace {

std::string OutputOf(const std::string& command)
{
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::array<char, 512> buffer{};
    while (pipe && std::fgets(buffer.data(), int(buffer.size()), pipe.get()))
        out += buffer.data();
    return out;
}

// Runs the job onto a PDF at 72 pixels an inch (A4 unless told); the pages
// printed.
int PrintToPdf(CKestrovaPrintout& job, const fs::path& pdf, int widthMm = 210, int heightMm = 297)
{
    CPdfDocument2D document(pdf, widthMm, heightMm, 72.0);
    EXPECT_TRUE(document.IsOpen());
    const int width = document.GetWidthPixels(), height = document.GetHeightPixels();
    int printed = 0;
    job.SetPageSizePixels(width, height);
    job.SetPageSizeMM(widthMm, heightMm);
    job.SetPaperRectPixels(wxRect(0, 0, width, height));
    job.SetPPIPrinter(72, 72);
    job.OnPreparePrinting();
    int first = 0, last = 0, from = 0, to = 0;
    job.GetPageInfo(&first, &last, &from, &to);
    job.OnBeginPrinting();
    for (int page = first; page <= last && job.HasPage(page); ++page) {
        if (page > first)
            document.NewPage();
        wxGCDC dc(wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(document.Graphics().Context()));
        job.SetDC(&dc);
        if (job.OnPrintPage(page))
            ++printed;
        job.SetDC(nullptr);
    }
    job.OnEndPrinting();
    std::string error;
    EXPECT_TRUE(document.Finish(&error)) << error;
    return printed;
}

TEST(Printout, TheSheetOfAViewWindowPrintsOnePagePerSheetPage)
{
    InstallCADViewFactory();
    CCADDocEx doc;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "project window");
    auto* page = new CChildFrame(frame, doc);
    frame->SetClientSize(frame->FromDIP(wxSize(400, 300)));
    frame->Show();
    CChildFrame::SetViewFactory({});
    auto* window = dynamic_cast<CCADViewWindow*>(page->GetViewWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return window->View().GetFrameCount() > 0; }));
    window->View().OnCommand(20358); // the drawing sheet
    GetPrintMargins() = PrintMargins{10, 10, 10, 10};

    const fs::path pdf = fs::temp_directory_path() / ("kestrova-printout-" + std::to_string(::getpid()) + ".pdf");
    CKestrovaPrintout job(*window);
    const int printed = PrintToPdf(job, pdf);
    EXPECT_EQ(printed, window->View().GetPrintPageCount());
    const std::string info = OutputOf("pdfinfo '" + pdf.string() + "'");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) << info;
    EXPECT_EQ(std::stoi(m[1]), printed);
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;

    // A preview may outlive the window: its pages are then left empty.
    CKestrovaPrintout late(*window);
    frame->Close(true);
    Pump();
    EXPECT_EQ(PrintToPdf(late, pdf), 0);
    fs::remove(pdf);
    GetPrintMargins() = PrintMargins{};
}

TEST(Printout, TheReportOfAProjectPrintsAsTextOnAsManyPagesAsThePaperNeeds)
{
    InstallCADViewFactory();
    CKestrovaDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "project window");
    auto* page = new CChildFrame(frame, doc);
    frame->SetClientSize(frame->FromDIP(wxSize(400, 300)));
    frame->Show();
    CChildFrame::SetViewFactory({});
    auto* window = dynamic_cast<CCADViewWindow*>(page->GetViewWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return window->View().GetFrameCount() > 0; }));
    window->View().OnCommand(20359); // the information page
    GetPrintMargins() = PrintMargins{10, 10, 10, 10};

    // Paper 100 mm high: the job counts the report's pages for it.
    const fs::path pdf = fs::temp_directory_path() / ("kestrova-report-" + std::to_string(::getpid()) + ".pdf");
    CKestrovaPrintout job(*window);
    const int printed = PrintToPdf(job, pdf, 210, 100);
    EXPECT_GT(printed, 1);
    const std::string info = OutputOf("pdfinfo '" + pdf.string() + "'");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) << info;
    EXPECT_EQ(std::stoi(m[1]), printed);
    const std::string text = OutputOf("pdftotext '" + pdf.string() + "' -");
    EXPECT_NE(text.find(doc.GetTitle()), std::string::npos) << text;
    EXPECT_EQ(OutputOf("pdfimages -list '" + pdf.string() + "' | tail -n +3"), "") << "no picture";

    frame->Close(true);
    Pump();
    fs::remove(pdf);
    GetPrintMargins() = PrintMargins{};
}

} // namespace
