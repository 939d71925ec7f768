// The drawing sheet of real parts as it goes to paper: a long slender part
// and a part tens of metres long, planned from a target sketched along
// their length as a user sketches it. On every page no text
// stands on a line or on another text, nothing of the drawings leaves the
// frame, and the drawings fill at least half of the frame; the printed PDF
// agrees, word by word.
#include "DocTestSupport.h"

#include "drawing/dimension/DimensionTextMeasure.h"
#include "drawing/sheet/C2DTemplate.h"
#include "drawing/sheet/C2DTemplateContainer.h"
#include "drawing/sheet/ITemplateRenderer2D.h"
#include "render/CTemplateRenderer2D.h"
#include "tests/support/SheetInk.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <regex>

using namespace doctest;

namespace {

// A word of a PDF page as pdftotext -bbox reads it, in millimetres from the top left.
struct SWord {
    std::string text;
    int page = 0;
    BoundingBox2D box;
};

std::vector<SWord> PdfWords(const std::string& path)
{
    std::vector<SWord> words;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(("pdftotext -q -bbox '" + path + "' - 2>/dev/null").c_str(), "r"),
                                                ::pclose);
    if (!pipe)
        return words;
    std::string xml;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get()))
        xml.append(buffer, n);
    constexpr double kMmPerPoint = 25.4 / 72.0;
    const std::regex token(
        R"re(<page |<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    int page = -1;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), token); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (m[1].length() == 0) {
            ++page;
            continue;
        }
        SWord w;
        w.text = m[5];
        w.page = page;
        w.box = {std::stod(m[1]) * kMmPerPoint, std::stod(m[3]) * kMmPerPoint, std::stod(m[2]) * kMmPerPoint,
                 std::stod(m[4]) * kMmPerPoint};
        words.push_back(std::move(w));
    }
    return words;
}

bool Inside(const BoundingBox2D& inner, const BoundingBox2D& outer)
{
    constexpr double kSlack = 0.05;
    return inner.xmin >= outer.xmin - kSlack && inner.xmax <= outer.xmax + kSlack && inner.ymin >= outer.ymin - kSlack &&
           inner.ymax <= outer.ymax + kSlack;
}

// A box of the paper given y up from its bottom edge, in page millimetres (y down).
BoundingBox2D OnPage(const BoundingBox2D& b, double paperHeight)
{
    return {b.xmin, b.xmax, paperHeight - b.ymax, paperHeight - b.ymin};
}

class SheetOfRealParts : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        InstallTemplateRenderer2D();
    }
    void TearDown() override
    {
        SetTemplateRenderer2D(nullptr);
        // The sheet measured its texts with the drawing face; other tests keep their own rule.
        SetDimensionTextMeasure(nullptr);
        ProjectTest::TearDown();
    }

    // Import, then a target of a dozen points sketched along the part's
    // length (stretched by the factor) with the heads, webs and flanges a
    // forging has, the finished part and the plan, its products built.
    // The target is sketched, not derived: the sheet depends on the plan
    // alone, and deriving a large model takes minutes.
    CKestrovaDoc* PlannedPart(const std::string& file, double stretch)
    {
        CKestrovaDoc* doc = NewProject();
        if (!doc || !doc->ImportCAD(std::string(KESTROVA_TESTDATA) + "/" + file, 0, true) || !doc->GetGeometry())
            return nullptr;
        const BoundingBox box = doc->GetGeometry()->GetBoundingBox();
        if (box.IsEmpty())
            return nullptr;
        const double extents[3] = {box.xmax - box.xmin, box.ymax - box.ymin, box.zmax - box.zmin};
        const double length = *std::max_element(std::begin(extents), std::end(extents));
        const double thickness = std::max(1.0, *std::min_element(std::begin(extents), std::end(extents)));
        // Areas in shares of the thickest section, a square of the part's thickness.
        constexpr double kShape[] = {0.35, 0.9, 1.0, 0.5, 0.3, 0.3, 0.45, 0.7, 0.4, 0.3, 0.8, 0.6};
        constexpr int kPoints = static_cast<int>(std::size(kShape));
        int sketched = 0;
        {
            CCPOwnerGuard lock(doc);
            CMassenverteilung& md = *doc->GetMassDistribution();
            CMasListItemInfo header;
            header.type = MCT_PLAIN;
            header.name = "Sketch";
            CMasListItem curve(&md, header);
            auto sketch = curve.GetPointsUpdate();
            for (int i = 0; i < kPoints; ++i)
                sketch->Add(CPoint2D(length * stretch * i / (kPoints - 1), kShape[i] * thickness * thickness));
            sketched = md.GetCurve(md.AppendCurve(curve)).GetId();
        }
        if (!doc->MakeTargetCurve(sketched) || !doc->OnCreateFinishedProduct() || !doc->GenerateCalibrationPlan(0))
            return nullptr;
        CCPOwnerGuard lock(doc);
        doc->GetPlan()->BuildProductsExact();
        return doc;
    }

    // Every page of the laid-out sheet as a designer reads it.
    void ExpectEveryPageReadableInsideTheFrameAndFilled(CKestrovaDoc& doc)
    {
        const C2DTemplateContainer& sheet = doc.GetTemplateSheet();
        const TemplateLayout& layout = sheet.GetLayout();
        const BoundingBox2D frame = OnPage(layout.GetFrameExtents(), layout.PaperExtentY());
        for (uint32_t p = 0; p < sheet.GetPageCount(); ++p) {
            SCOPED_TRACE("page " + std::to_string(p + 1) + " of " + std::to_string(sheet.GetPageCount()));
            const sheetink::SPageInk ink = sheetink::PageInk(sheet, p);
            ASSERT_FALSE(ink.drawings.empty());
            for (const std::string& clash : sheetink::Clashes(ink))
                ADD_FAILURE() << clash;
            for (const std::string& out : sheetink::Outside(ink, frame))
                ADD_FAILURE() << out << " outside the frame";
            EXPECT_GE(sheetink::FilledShare(ink, frame), 0.5);
        }
    }

    // The printed words: none on another, all on the paper, those of the
    // drawings inside the frame (outside it only the title block and the
    // frame's zone labels).
    void ExpectPrintedWordsApartInsideTheFrame(CKestrovaDoc& doc, const std::string& pdf)
    {
        const int pages = doc.PrintSheetToPdf(pdf);
        ASSERT_GT(pages, 0);
        const std::vector<SWord> words = PdfWords(pdf);
        if (words.empty())
            GTEST_SKIP() << "pdftotext is missing";
        const TemplateLayout& layout = doc.GetTemplateSheet().GetLayout();
        const double W = layout.PaperExtentX(), H = layout.PaperExtentY();
        const BoundingBox2D frame = OnPage(layout.GetFrameExtents(), H);
        // The title block's box is given from the paper's top edge down.
        const BoundingBox2D block = layout.GetTitleBlockExtents();
        const BoundingBox2D paper{0.0, W, 0.0, H};
        const std::regex zoneLabel("[0-9]{1,2}|[A-Z]");
        for (std::size_t i = 0; i < words.size(); ++i) {
            const SWord& w = words[i];
            EXPECT_TRUE(Inside(w.box, paper)) << w.text << " off the paper, page " << w.page + 1;
            if (!Inside(w.box, frame) && !Inside(w.box, block)) {
                EXPECT_TRUE(std::regex_match(w.text, zoneLabel))
                    << w.text << " outside the frame, page " << w.page + 1 << ": " << w.box.xmin << ".." << w.box.xmax
                    << " x " << w.box.ymin << ".." << w.box.ymax << ", title block " << block.xmin << ".." << block.xmax
                    << " x " << block.ymin << ".." << block.ymax;
            }
            for (std::size_t j = i + 1; j < words.size(); ++j) {
                const SWord& v = words[j];
                constexpr double kTouch = 0.05;
                if (v.page == w.page && w.box.xmin < v.box.xmax - kTouch && v.box.xmin < w.box.xmax - kTouch &&
                    w.box.ymin < v.box.ymax - kTouch && v.box.ymin < w.box.ymax - kTouch)
                    ADD_FAILURE() << w.text << " on " << v.text << " page " << w.page + 1 << ": " << w.box.xmin
                                  << ".." << w.box.xmax << " x " << w.box.ymin << ".." << w.box.ymax << " and "
                                  << v.box.xmin << ".." << v.box.xmax << " x " << v.box.ymin << ".." << v.box.ymax;
            }
        }
    }
};

} // namespace

TEST_F(SheetOfRealParts, ALongLeverPrintsReadablyOnPagesItFills)
{
    CKestrovaDoc* doc = PlannedPart("step/trj6_k1-al-214.stp", 1.0);
    ASSERT_NE(doc, nullptr);
    ASSERT_GT(doc->LayOutTemplateSheet(), 0u);
    ExpectEveryPageReadableInsideTheFrameAndFilled(*doc);
    ExpectPrintedWordsApartInsideTheFrame(*doc, PathOf("lever.pdf"));
}

TEST_F(SheetOfRealParts, APartTensOfMetresLongGoesOnInPiecesAndSaysSo)
{
    // The large IGES model drawn out to tens of metres.
    CKestrovaDoc* doc = PlannedPart("iges/occ22470.igs", 140.0);
    ASSERT_NE(doc, nullptr);
    OutputRecorder::Clear();
    ASSERT_GT(doc->LayOutTemplateSheet(), 0u);
    EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "does not fit into the frame even at a scale of 0.1"));
    ExpectEveryPageReadableInsideTheFrameAndFilled(*doc);
    ExpectPrintedWordsApartInsideTheFrame(*doc, PathOf("long.pdf"));
}
