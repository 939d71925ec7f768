// Saving the view's picture: the format follows the extension, and a path
// that cannot be written is reported and leaves no file behind.

#include "tests/support/WxTestApp.h"

#include "app/ui/ImageExport.h"
#include "app/view/CCADViewEx.h"

#include "platform/gfx2d/CImage2D.h"

#include <wx/image.h>
#include <wx/imagpng.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using wxtest::CModalGuard;

namespace {

// Gives each test an empty working folder and the same 16 by 6 picture with one hard colour edge
// in the middle. The tests count the folder's entries afterwards, so whatever a test puts there
// itself has to be part of its expected number.
class ImageExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = fs::temp_directory_path() / ("kestrova-image-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // Reading the PNG back (the program writes it without the toolkit).
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        // Left half red, right half blue.
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                image.SetPixel(x, y, x < 8 ? 0xFFFF0000u : 0xFF0000FFu);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Returns at most the first n bytes. A shorter file gives a shorter string and one that cannot
    // be opened gives an empty string, so a comparison with the expected signature fails instead
    // of seeing padding zeros.
    static std::string Head(const fs::path& path, std::size_t n)
    {
        std::ifstream in(path, std::ios::binary);
        std::string bytes(n, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(n));
        return bytes.substr(0, static_cast<std::size_t>(in.gcount()));
    }

    fs::path folder;
    CImage2D image{16, 6};
};

TEST_F(ImageExport, TheExtensionChoosesTheFormat)
{
    // The tolerance is the allowed difference per colour channel: 0 for the formats that must
    // return the exact pixel, more for JPEG, which loses detail, and for GIF, which is limited to
    // a palette.
    const struct {
        const char* name;
        std::string magic;
        int tolerance;
    } cases[] = {{"page.bmp", "BM", 0},
                 {"page.png", "\x89PNG", 0},
                 {"page.JPG", "\xFF\xD8\xFF", 40},
                 {"page.jpeg", "\xFF\xD8\xFF", 40},
                 {"page.gif", "GIF8", 8}}; // 256 colours, chosen by the quantizer
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / c.name;
        std::string error;
        ASSERT_TRUE(SaveImageByExtension(image, path, &error)) << error;
        EXPECT_EQ(Head(path, c.magic.size()), c.magic);
        wxImage back;
        ASSERT_TRUE(back.LoadFile(wxString::FromUTF8(path.string())));
        ASSERT_EQ(back.GetWidth(), 16);
        ASSERT_EQ(back.GetHeight(), 6);
        // Columns 2 and 13 lie well inside the red half (0 to 7) and the blue half (8 to 15), so
        // blurring at the edge does not decide the result.
        EXPECT_NEAR(back.GetRed(2, 3), 255, c.tolerance);
        EXPECT_NEAR(back.GetBlue(2, 3), 0, c.tolerance);
        EXPECT_NEAR(back.GetBlue(13, 3), 255, c.tolerance);
        EXPECT_NEAR(back.GetRed(13, 3), 0, c.tolerance);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 5)
        << "no temporary file is left beside the pictures";
}

TEST_F(ImageExport, APathThatCannotBeWrittenIsReportedAndLeavesNoFile)
{
    // A regular file used as a parent folder: nothing can be created below it.
    std::ofstream(folder / "plain-file") << "x";
    // Two paths fail because of their folder and two because of their name, one with an extension
    // that is not supported and one with none.
    const fs::path paths[] = {folder / "missing" / "page.bmp", folder / "plain-file" / "page.gif",
                              folder / "page.tif", folder / "page"};
    for (const fs::path& path : paths) {
        SCOPED_TRACE(path.string());
        std::string error;
        EXPECT_FALSE(SaveImageByExtension(image, path, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(fs::exists(path));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "only the plain file";
}

TEST_F(ImageExport, ANameWithoutExtensionTakesTheChosenTypesAndIsReplacedOnlyWhenTheUserSaysSo)
{
    const std::string name = (folder / "page").string();
    // The second argument is the file type chosen in the dialog, counted from 1. It matters only
    // for a name without an extension.
    EXPECT_EQ(CCADViewEx::CompleteImagePath(name, 1), folder / "page.bmp") << "all supported formats: BMP";
    EXPECT_EQ(CCADViewEx::CompleteImagePath(name, 2), folder / "page.bmp");
    EXPECT_EQ(CCADViewEx::CompleteImagePath(name, 3), folder / "page.png");
    EXPECT_EQ(CCADViewEx::CompleteImagePath(name, 4), folder / "page.jpg");
    EXPECT_EQ(CCADViewEx::CompleteImagePath(name, 5), folder / "page.gif");
    EXPECT_EQ(CCADViewEx::CompleteImagePath(name + ".gif", 3), folder / "page.gif") << "a typed extension stays";

    // With page.png present, completing "page" to that name would overwrite a file the user never
    // typed, so the question comes up.
    std::ofstream(folder / "page.png") << "x";
    CModalGuard::Instance().Expect(wxID_NO);
    EXPECT_EQ(CCADViewEx::CompleteImagePath(name, 3), std::nullopt) << "declined: nothing is written";
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
    CModalGuard::Instance().Expect(wxID_YES);
    EXPECT_EQ(CCADViewEx::CompleteImagePath(name, 3), folder / "page.png");
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
    // Drops the boxes counted so far, so the 0 expected below speaks for the next call alone.
    CModalGuard::Instance().TakeCount();
    EXPECT_EQ(CCADViewEx::CompleteImagePath(name + ".png", 3), folder / "page.png") << "the prompt asked about a typed name";
    EXPECT_EQ(CModalGuard::Instance().TakeCount(), 0);
}

} // namespace
