// The document's drawing sheet and its exports: pages as the layout arranges
// the plan, file names, refused names and empty outputs, files per product
// and per page.
#include "DocTestSupport.h"

#include <algorithm>
#include <set>
#include <cstdio>

#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/profiles/SExportProfiles.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADImport.h"
#include "drawing/dimension/CBemGde.h"
#include "drawing/sheet/C2DTemplate.h"
#include "drawing/sheet/ITemplateRenderer2D.h"
#include "render/CTemplateRenderer2D.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/MeshOrientation.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "drawing/templates/CSchablone.h"
#include "drawing/templates/TemplateKind.h"
#include "drawing/templates/TemplateRoles.h"
#include "Lumo_Basic/profiles/SMassDisProfile.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CImage2D.h"

using namespace doctest;

namespace {

namespace fs = std::filesystem;

// Restores the current 3D export profile.
class Export3DProfileScope {
public:
    // Copies the whole profile by value, so the destructor also puts back fields that a test
    // changes without listing them.
    Export3DProfileScope() : m_saved(Get3DExportProfiles().GetCurrent()) {}
    ~Export3DProfileScope() { Get3DExportProfiles().GetCurrent() = m_saved; }
    // The current profile is looked up on every access instead of being kept, so a write through
    // the scope changes the live profile that the document's export reads, not the saved copy.
    lumo::S3DExportProfile& operator*() { return Get3DExportProfiles().GetCurrent(); }
    lumo::S3DExportProfile* operator->() { return &Get3DExportProfiles().GetCurrent(); }

private:
    lumo::S3DExportProfile m_saved;
};

// The page box a placed drawing takes, its margins left out.
BoundingBox2D ContentBox(const C2DWidget& w)
{
    // The position is the corner of the box with margins, so the left and top margins are added,
    // while the size is used as it is. A widget at x 10 with a left margin of 5 and a width of 100
    // takes 15 to 115.
    const SSize2D s = w.GetSize();
    const double x = w.m_position.x + w.m_marginLeft;
    const double y = w.m_position.y + w.m_marginTop;
    return {x, x + s.width, y, y + s.height};
}

// Boxes overlap only when they do so on both axes by more than 1e-6, so drawings that share an
// edge count as apart: 0..10 and 10..20 fail the test 10 < 10 - 1e-6.
bool OverlapsOpen(const BoundingBox2D& a, const BoundingBox2D& b)
{
    return a.xmin < b.xmax - 1e-6 && b.xmin < a.xmax - 1e-6 && a.ymin < b.ymax - 1e-6 && b.ymin < a.ymax - 1e-6;
}

bool IsContourRole(GeoIdent ident)
{
    return ident == ROLE_TOP_LEFT || ident == ROLE_BOTTOM_LEFT || ident == ROLE_TOP_RIGHT ||
           ident == ROLE_BOTTOM_RIGHT;
}

// How many of the drawing's contour lines (the section's halves) leave ink
// when each is drawn alone through the sheet's renderer onto white paper.
int DrawnContours(const CSchablone& drawing)
{
    // A drawing without geometry yields 0, which fails the caller's minimum of two instead of
    // dereferencing null.
    if (!drawing.geometry)
        return 0;
    CTemplateRenderer2D renderer;
    const BoundingBox2D box = drawing.GetBoundingBox(false);
    // Fits the longer side into 56 of the image's 64 pixels, which leaves 4 on either side for the
    // width of the line. A box of 112 by 40 gets the scale 0.5 and covers 56 by 20 pixels. The
    // 1e-6 keeps a box without extent from dividing by zero.
    const double scale = 56.0 / std::max({box.Width(), box.Height(), 1e-6});
    int drawn = 0;
    for (CGeo* member : drawing.geometry->GetMembers()) {
        if (!member || !IsContourRole(member->GetIdent()))
            continue;
        // A fresh image per contour, because ink left by an earlier one would make an invisible
        // contour count as drawn.
        CImage2D image(64, 64);
        image.Clear(0xFFFFFFFFu);
        CGraphics2D graphics(image);
        // The renderer mirrors y: the drawing's top goes to the image's top.
        graphics.TranslateTransform(float(4.0 - box.xmin * scale), float(4.0 + box.ymax * scale));
        // The offsets above are already in pixels, so the scale has to act on the drawing's
        // coordinates before them: x lands at 4 + (x - xmin) * scale and the mirrored y at 4 +
        // (ymax - y) * scale.
        graphics.ScaleTransform(float(scale), float(scale));
        renderer.Draw(*member, graphics);
        // One pixel that is not white is enough, and both loops stop there. The mask drops the top
        // byte, so only the colour is compared.
        bool ink = false;
        for (int y = 0; y < image.GetHeight() && !ink; ++y)
            for (int x = 0; x < image.GetWidth() && !ink; ++x)
                ink = (image.GetPixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
        drawn += ink ? 1 : 0;
    }
    return drawn;
}

// Shares the checks that hold for a laid-out sheet whatever its layout, and the project with a
// built plan that most tests start from. The checks read the sheet as it stands, so
// LayOutTemplateSheet has to run first.
class SheetAndExport : public ProjectTest {
protected:
    // Every drawing of the sheet on exactly one page, inside the frame, off
    // the title block and off every other drawing of its page.
    void ExpectEveryDrawingApart(CKestrovaDoc& doc)
    {
        const C2DTemplateContainer& sheet = doc.GetTemplateSheet();
        const BoundingBox2D frame = sheet.GetLayout().GetFrameExtents();
        const BoundingBox2D titleBlock = sheet.GetLayout().GetTitleBlockExtents();
        // A multiset rather than a set: a drawing placed on two pages has to count as 2 and fail
        // the check for exactly one below.
        std::multiset<const C2DWidget*> placed;
        for (uint32_t p = 0; p < sheet.GetPageCount(); ++p) {
            // Starts anew on every page, since drawings on different pages may take the same
            // place.
            std::vector<BoundingBox2D> boxes;
            for (const TemplatePageEntry& entry : sheet.GetPage(p)) {
                // The sheet's own parts, such as frame and title block, are left out: drawings are
                // meant to lie within the frame, so comparing with it would report them all.
                if (C2DTemplateContainer::IsSheetPart(entry.kind))
                    continue;
                placed.insert(entry.widget);
                const BoundingBox2D box = ContentBox(*entry.widget);
                EXPECT_TRUE(box.xmin >= frame.xmin - 1e-6 && box.xmax <= frame.xmax + 1e-6 &&
                            box.ymin >= frame.ymin - 1e-6 && box.ymax <= frame.ymax + 1e-6)
                    << "page " << p << " kind " << entry.kind;
                EXPECT_FALSE(OverlapsOpen(box, titleBlock)) << "page " << p << " kind " << entry.kind;
                // Compares with the boxes already seen on this page, so every pair is tested once
                // and no box against itself.
                for (const BoundingBox2D& other : boxes)
                    EXPECT_FALSE(OverlapsOpen(box, other)) << "page " << p << " kind " << entry.kind;
                boxes.push_back(box);
            }
            EXPECT_FALSE(boxes.empty()) << "page " << p;
        }
        // Goes from the children back to the pages, which finds what the loop over the pages
        // cannot: a drawing that the layout put on no page has the count 0.
        for (const auto& child : sheet.Children()) {
            if (!C2DTemplateContainer::IsSheetPart(child.tag)) {
                EXPECT_EQ(placed.count(child.widget.get()), 1u) << "kind " << child.tag;
            }
        }
    }

    // No two dimension texts of a side view lie on one another as the sheet prints them.
    void ExpectSideViewTextsApart(CKestrovaDoc& doc)
    {
        for (const auto& child : doc.GetTemplateSheet().Children()) {
            if (child.tag != TEMPLATE_PRODUCT_SIDE_VIEW)
                continue;
            // The cast is unchecked and rests on the tag tested just above, so it must stay behind
            // that test.
            const CSchablone& view = static_cast<const C2DTemplate&>(*child.widget).GetTemplate();
            // Each text keeps the index of its annotation, so that the comparison can tell texts
            // of one dimension from those of different ones.
            std::vector<std::pair<BoundingBox2D, size_t>> texts;
            for (size_t i = 0; i < view.annotations.size(); ++i)
                for (const auto& item : view.annotations[i]->items) {
                    if (item->style.itemType != BEM_ITEM_TEXT)
                        continue;
                    // The text box is relative to the item's anchor p1. Moving it there brings the
                    // texts of all annotations into the view's coordinates, without which they
                    // would all seem to lie around the origin.
                    BoundingBox2D box = item->GetRotatedTextBox(1.0);
                    box.xmin += item->p1.x;
                    box.xmax += item->p1.x;
                    box.ymin += item->p1.y;
                    box.ymax += item->p1.y;
                    // Texts of the same annotation are not held against one another; only a clash
                    // between two different annotations fails.
                    for (const auto& [other, j] : texts)
                        EXPECT_FALSE(j != i && OverlapsOpen(box, other)) << view.name << ": " << i << " on " << j;
                    texts.emplace_back(box, i);
                }
            // At least a caption, a length and a section: a billet, one bar
            // throughout, needs no more.
            EXPECT_GE(texts.size(), 3u) << view.name;
        }
    }

    // Returns null when no project could be made, so callers assert on the result. A plan of n
    // passes has n + 1 products, the billet included: 4 passes give 5 pages in the layout with a
    // page per product.
    CKestrovaDoc* PlannedProject(int passes)
    {
        CKestrovaDoc* doc = NewProject();
        if (!doc)
            return nullptr;
        // The worker thread uses the same plan, so the guard is held from the first change until
        // the products are built and is released on return.
        CCPOwnerGuard lock(doc);
        BuildPlan(*doc->GetPlan(), passes);
        doc->GetPlan()->BuildProductsExact();
        return doc;
    }
};

TEST_F(SheetAndExport, TheLayoutDecidesThePagesAndEveryDrawingHasItsOwnPlace)
{
    CKestrovaDoc* doc = PlannedProject(4);
    ASSERT_NE(doc, nullptr);
    struct Case {
        uint32_t layout;
        uint32_t pages;
    };
    // 8: the whole plan on one page; 3: the finished part alone; 0: a page
    // per product but the billet; 5: a page per product.
    for (const Case& c : {Case{8, 1}, Case{3, 1}, Case{0, 4}, Case{5, 5}}) {
        SCOPED_TRACE(c.layout);
        // A copy of the sheet's layout with only the arrangement changed; it takes effect through
        // SetTemplateLayout.
        TemplateLayout layout = doc->GetTemplateSheet().GetLayout();
        layout.layout = c.layout;
        doc->SetTemplateLayout(layout);
        // A changed layout empties the sheet at once. The drawings come back only with the next
        // layout run, and the pages must not be read before it.
        EXPECT_TRUE(doc->GetTemplateSheet().Children().empty());
        ASSERT_EQ(doc->LayOutTemplateSheet(), c.pages);
        for (uint32_t p = 0; p < c.pages; ++p) {
            std::vector<BoundingBox2D> boxes;
            const TemplateLayout& paper = doc->GetTemplateSheet().GetLayout();
            for (const TemplatePageEntry& entry : doc->GetTemplateSheet().GetPage(p)) {
                if (C2DTemplateContainer::IsSheetPart(entry.kind))
                    continue;
                const BoundingBox2D box = ContentBox(*entry.widget);
                // Tested against the whole paper here; the stricter limit, the frame, is tested by
                // ExpectEveryDrawingApart in other tests.
                EXPECT_TRUE(box.xmin >= 0.0 && box.ymin >= 0.0 && box.xmax <= paper.PaperExtentX() &&
                            box.ymax <= paper.PaperExtentY())
                    << "page " << p;
                for (const BoundingBox2D& other : boxes)
                    EXPECT_FALSE(box.xmin < other.xmax - 1e-6 && other.xmin < box.xmax - 1e-6 &&
                                 box.ymin < other.ymax - 1e-6 && other.ymin < box.ymax - 1e-6)
                        << "page " << p;
                boxes.push_back(box);
            }
            EXPECT_FALSE(boxes.empty()) << "page " << p;
        }
    }
    // The same layout again changes nothing.
    EXPECT_EQ(doc->SetTemplateLayout(doc->GetTemplateSheet().GetLayout()), 1);
    // The result 1 stands for an unchanged layout: the drawings stay, where the changes in the
    // loop above had emptied the sheet.
    EXPECT_FALSE(doc->GetTemplateSheet().Children().empty());
}

TEST_F(SheetAndExport, ARealPartsPlanTakesAsManyPagesAsItNeedsWithEveryDrawingApartAndItsContoursDrawn)
{
    CKestrovaDoc* doc = RealPartsPlan(std::string(KESTROVA_TESTDATA) + "/step/trj6_k1-al-214.stp");
    ASSERT_NE(doc, nullptr);
    InstallTemplateRenderer2D();
    // On A3 the three tool-segment layouts (a page per pass, its grooves
    // continued); the document's own layout (the whole plan on A1); then on
    // A3, where the finished part's cross-sections run on over further
    // pages, the whole plan and one product per page.
    const struct {
        uint32_t arrangement;
        bool a3;
        uint32_t leastPages;
    } cases[] = {{0, true, 2}, {1, true, 2}, {2, true, 2}, {8, false, 1}, {8, true, 3}, {5, true, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.arrangement) + (c.a3 ? " A3" : " A1"));
        TemplateLayout layout = doc->GetTemplateSheet().GetLayout();
        layout.layout = c.arrangement;
        if (c.a3)
            layout.paper = {0, 297.0, 420.0};
        doc->SetTemplateLayout(layout);
        // Only a lower bound, as the number of pages follows from the size of the part and how
        // many cross-sections its plan needs.
        ASSERT_GE(doc->LayOutTemplateSheet(), c.leastPages);
        ExpectEveryDrawingApart(*doc);
        ExpectSideViewTextsApart(*doc);
    }
    // The sheet still holds the drawings of the last case, a product per page, and only these are
    // examined.
    int sections = 0;
    for (const auto& child : doc->GetTemplateSheet().Children()) {
        if (child.tag != TEMPLATE_PRODUCT_CROSSSECTION)
            continue;
        ++sections;
        EXPECT_GE(DrawnContours(static_cast<const C2DTemplate&>(*child.widget).GetTemplate()), 2)
            << "cross-section " << sections;
    }
    // Without this the loop above would pass on a sheet that has no cross-section at all.
    EXPECT_GT(sections, 0);
    SetTemplateRenderer2D(nullptr);
}

TEST_F(SheetAndExport, TheNewProjectsPlanFillsItsPageInsteadOfACorner)
{
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    {
        // No passes are added here: the products are those of the default plan, built under the
        // lock because the worker is already running.
        CCPOwnerGuard lock(doc);
        doc->GetPlan()->BuildProductsExact();
    }
    ASSERT_EQ(doc->LayOutTemplateSheet(), 1u);
    ExpectEveryDrawingApart(*doc);
    // Grows to the box around all drawings of the page, so the limits below concern the span of
    // the drawings and not the area they cover. In a frame 400 wide they must reach across more
    // than 200.
    BoundingBox2D used;
    for (const TemplatePageEntry& entry : doc->GetTemplateSheet().GetPage(0))
        if (!C2DTemplateContainer::IsSheetPart(entry.kind))
            used.Add(ContentBox(*entry.widget));
    const BoundingBox2D frame = doc->GetTemplateSheet().GetLayout().GetFrameExtents();
    EXPECT_GT(used.Width(), 0.5 * frame.Width());
    EXPECT_GT(used.Height(), 0.5 * frame.Height());
}

TEST_F(SheetAndExport, EveryPageStartsWithItsSheetPartsInTheOrderOfTheirKinds)
{
    CKestrovaDoc* doc = PlannedProject(2);
    ASSERT_NE(doc, nullptr);
    TemplateLayout layout = doc->GetTemplateSheet().GetLayout();
    layout.layout = 5; // a page per product
    // Switches on the optional parts so that all five kinds expected below appear; a part that is
    // switched off would be missing from the list.
    for (TemplateLayoutSwitch s : {TLS_SHOW_TITLE_BLOCK, TLS_SHOW_FRAME, TLS_SHOW_CUT_AND_BEND_MARKS,
                                   TLS_SHOW_PAGE_BORDER, TLS_STAPLE_MARKER})
        layout.switches[s] = true;
    doc->SetTemplateLayout(layout);
    // The changed layout has emptied the sheet, and asking for the drawing fills it again, so no
    // separate layout run is needed before the children are read.
    ASSERT_TRUE(doc->GetTemplateDrawing());
    // Each page's widgets follow one another in the children: split at each frame.
    std::vector<std::vector<int64_t>> pages;
    for (const auto& child : doc->GetTemplateSheet().Children()) {
        if (child.tag == TEMPLATE_FRAME)
            pages.emplace_back();
        // Fails when a widget comes before the first frame, and so keeps pages.back() from being
        // called on an empty vector.
        ASSERT_FALSE(pages.empty());
        if (C2DTemplateContainer::IsSheetPart(child.tag))
            pages.back().push_back(child.tag);
    }
    // Two passes and the billet make three products and therefore three pages.
    ASSERT_EQ(pages.size(), 3u);
    for (const std::vector<int64_t>& kinds : pages)
        EXPECT_EQ(kinds, (std::vector<int64_t>{TEMPLATE_FRAME, TEMPLATE_PAGE_BORDER, TEMPLATE_CUT_AND_BEND,
                                               TEMPLATE_TITLEBLOCK, TEMPLATE_STAPLE_MARKER}));
}

TEST_F(SheetAndExport, TheCurrentProductsTemplateFollowsTheSelection)
{
    CKestrovaDoc* doc = PlannedProject(2);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetCurrentProductTemplate(0), nullptr);
    CSchablone* finished = doc->GetCurrentProductTemplate(TEMPLATE_PRODUCT_SIDE_VIEW);
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(finished->kind, TEMPLATE_PRODUCT_SIDE_VIEW);
    {
        // The selection belongs to the plan that the worker shares, so it is changed under the
        // lock.
        CCPOwnerGuard lock(doc);
        ASSERT_TRUE(doc->GetPlan()->SelectPosition(1, 0));
    }
    CSchablone* first = doc->GetCurrentProductTemplate(TEMPLATE_PRODUCT_SIDE_VIEW);
    ASSERT_NE(first, nullptr);
    // Only the addresses are compared; the first template is not read again once the selection has
    // changed.
    EXPECT_NE(first, finished);
}

TEST_F(SheetAndExport, ExportFileNamesCarryThePassWhenEachPassHasItsFile)
{
    Export3DProfileScope profile;
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    struct Case {
        bool newFile;
        const char* name;
        int index;
        const char* expected;
    };
    // The pass goes before the extension, and a dot in a folder name is not taken for one:
    // "/p.d/out" has no extension and gets its suffix at the end. An index of -1 stands for no
    // pass, and without newFile the index is ignored.
    const Case cases[] = {
        {true, "/p/out.stp", 2, "/p/out_Pass_2.stp"}, {true, "/p.d/out", 3, "/p.d/out_Pass_3"},
        {true, "/p/out.stp", -1, "/p/out.stp"},       {false, "/p/out.stp", 2, "/p/out.stp"},
    };
    for (const Case& c : cases) {
        profile->newFile = c.newFile;
        EXPECT_EQ(doc->MakeExportFileName(c.name, c.index), c.expected);
    }
}

TEST_F(SheetAndExport, ProductsGoOutOneFilePerPassAndReadBack)
{
    Export3DProfileScope profile;
    CKestrovaDoc* doc = PlannedProject(2);
    ASSERT_NE(doc, nullptr);
    profile->elements = 3;
    profile->newFile = true;
    profile->exportSolid = 1;
    ASSERT_TRUE(doc->Export3D(PathOf("out.stp"), 0));
    // With a file per pass the name asked for serves only as a pattern and is not written itself.
    EXPECT_FALSE(fs::exists(PathOf("out.stp")));
    // Two passes give three products, numbered from 0, so the last file is Pass_2 and Pass_3 must
    // not exist.
    for (int i = 0; i <= 2; ++i) {
        const std::string file = PathOf("out_Pass_" + std::to_string(i) + ".stp");
        ASSERT_TRUE(fs::exists(file)) << file;
        CADFileMessages log;
        CGeo* read = nullptr;
        ASSERT_TRUE(ImportCADFile(file, 0, read, log)) << file;
        std::unique_ptr<CGeo> geometry(read);
        // Reading the file back and counting surfaces shows that it holds geometry, which its mere
        // existence would not.
        EXPECT_GT(geometry->Count(GT_SURFACE_FAMILY), 0) << file;
    }
    EXPECT_FALSE(fs::exists(PathOf("out_Pass_3.stp")));

    // Finished part only, warm: one file.
    profile->elements = 6;
    // newFile is still on, so even a single product gets a number in its name.
    ASSERT_TRUE(doc->Export3D(PathOf("part.stl"), 0));
    EXPECT_TRUE(fs::exists(PathOf("part_Pass_0.stl")));
    EXPECT_FALSE(fs::exists(PathOf("part_Pass_1.stl")));
}

// "Displacement from axis" places the products across the rolling axis:
// by their width (the default) each clear of the one before, by the
// user's distance per pass, or all on the axis. A file per product keeps
// its product where the whole plan's file has it.
TEST_F(SheetAndExport, TheProfilesDisplacementPlacesTheProducts)
{
    Export3DProfileScope profile;
    CKestrovaDoc* doc = PlannedProject(3);
    ASSERT_NE(doc, nullptr);
    profile->elements = 2;
    profile->exportSolid = 1;
    // Returns one box per product in plan order. With a file per product it asks for the outputs 0
    // to 3, the four products of three passes; otherwise output 0 holds them all. A null output
    // adds nothing and shows up in the size checks below.
    const auto boxes = [&](bool newFile) {
        profile->newFile = newFile;
        std::vector<BoundingBox> out;
        for (int index = 0; index < (newFile ? 4 : 1); ++index) {
            std::unique_ptr<CGroupArray> output(doc->Get3DOutput(index));
            for (int m = 0; output && m < output->GetSize(); ++m)
                out.push_back(output->GetAt(m)->GetBoundingBox());
        }
        return out;
    };

    profile->segmentDisplacement = lumo::S3DExportValues::kDisplaceBySegmentWidth;
    const std::vector<BoundingBox> byWidth = boxes(false);
    ASSERT_EQ(byWidth.size(), 4u);
    for (size_t i = 1; i < byWidth.size(); ++i) {
        EXPECT_GT(byWidth[i].zmin, byWidth[i - 1].zmax) << "product " << i << " overlaps the one before";
        // The gap must stay below half the product's own width: a product 40 wide has to begin
        // less than 20 beyond the one before.
        EXPECT_LT(byWidth[i].zmin - byWidth[i - 1].zmax, 0.5 * (byWidth[i].zmax - byWidth[i].zmin))
            << "a gap, not a wide spacing";
    }
    const std::vector<BoundingBox> eachFile = boxes(true);
    // Has to be an ASSERT, because the loop below indexes both vectors by the same i.
    ASSERT_EQ(eachFile.size(), byWidth.size());
    for (size_t i = 0; i < byWidth.size(); ++i)
        EXPECT_NEAR(eachFile[i].zmin, byWidth[i].zmin, 1e-6) << "product " << i << " in its own file";

    profile->segmentDisplacement = lumo::S3DExportValues::kUserDefinedDistance;
    profile->displacement = 250.0;
    const std::vector<BoundingBox> byDistance = boxes(false);
    ASSERT_EQ(byDistance.size(), 4u);

    profile->segmentDisplacement = lumo::S3DExportValues::kNoDisplacement;
    const std::vector<BoundingBox> onAxis = boxes(false);
    ASSERT_EQ(onAxis.size(), 4u);
    for (size_t i = 0; i < onAxis.size(); ++i) {
        // Measured from the product's place without displacement, so differing widths do not
        // matter: product 0 stays where it is and product 3 moves by 750.
        EXPECT_NEAR(byDistance[i].zmin - onAxis[i].zmin, 250.0 * double(i), 1e-6) << i;
        // On the axis means that the product's z range has 0 inside it, not that it is centred
        // there.
        EXPECT_LT(onAxis[i].zmin, 0.0) << "on the axis";
        EXPECT_GT(onAxis[i].zmax, 0.0) << "on the axis";
    }
}

TEST_F(SheetAndExport, ExportedProductsKeepTheirVolume)
{
    Export3DProfileScope profile;
    CKestrovaDoc* doc = PlannedProject(2);
    ASSERT_NE(doc, nullptr);
    profile->elements = 3; // warm: the products as the plan sizes them
    profile->newFile = true;
    profile->exportSolid = 1;
    profile->symmetry = 15;
    profile->stlSektol = 0.01;
    ASSERT_TRUE(doc->Export3D(PathOf("p.stl"), 0));
    for (int i = 1; i <= 2; ++i) {
        double planned = 0.0;
        {
            CCPOwnerGuard lock(doc);
            const CWalzprodukt* product = doc->GetPlan()->GetProduct(i);
            // The sum begins at element 1; the volume entered at element 0 is not counted.
            for (int q = 1; q < product->GetCount(); ++q)
                planned += product->GetAt(q)->GetParameters().volume;
        }
        CADFileMessages log;
        CGeo* read = nullptr;
        const std::string file = PathOf("p_Pass_" + std::to_string(i) + ".stl");
        ASSERT_TRUE(ImportCADFile(file, 0, read, log)) << file;
        std::unique_ptr<CGeo> geometry(read);
        // The volume can only be taken from a triangle mesh, so geometry of another type gives
        // null and ends the test here.
        auto* mesh = dynamic_cast<CTrirep*>(geometry.get());
        ASSERT_NE(mesh, nullptr);
        // The sign of the enclosed volume depends on which way the triangles face, so only its
        // amount is compared. Flat triangles approximate round surfaces, hence the tolerance of
        // 0.5 percent: a planned 100000 may be off by 500.
        EXPECT_NEAR(std::fabs(EnclosedVolume(*mesh)), planned, 0.005 * planned) << file;
    }
}

TEST_F(SheetAndExport, NothingToWriteOrANameTheFormatCannotHoldWritesNoFile)
{
    Export3DProfileScope profile;
    profile->elements = 3;
    // One file under exactly the name given, so that the existence checks below can look for that
    // name without a pass suffix.
    profile->newFile = false;
    CKestrovaDoc* doc = PlannedProject(1);
    ASSERT_NE(doc, nullptr);

    // Empties the record first, so that the message found below can only come from this export.
    OutputRecorder::Clear();
    EXPECT_FALSE(doc->Export3D(PathOf("Wälzplan.igs"), 0));
    EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "cannot be written in this format"));
    // A control character is refused in the sheet's IGES export too. The dot ends the hex escape,
    // which would otherwise take in further hex digits.
    EXPECT_FALSE(doc->Export2DIges(PathOf("Blatt\x01.igs")));
    EXPECT_TRUE(doc->Export3D(PathOf("Wälzplan.stp"), 0)); // STEP holds it

    // A choice the profile's page does not offer (a new profile's 1, the
    // tools' 4) is what the page shows for it: the products, cold.
    for (const int64_t unoffered : {int64_t{1}, int64_t{4}}) {
        profile->elements = unoffered;
        // A name of its own for each choice, or the file of the first would satisfy the check for
        // the second.
        const std::string file = PathOf("unoffered" + std::to_string(unoffered) + ".stp");
        EXPECT_TRUE(doc->Export3D(file, 0)) << unoffered;
        EXPECT_TRUE(fs::exists(file)) << unoffered;
    }

    CKestrovaDoc bare; // no plan at all: an empty sheet, no products
    OutputRecorder::Clear();
    EXPECT_FALSE(bare.Export3D(PathOf("none.stp"), 0));
    EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "Nothing to export"));
    EXPECT_FALSE(fs::exists(PathOf("none.stp")));
    EXPECT_FALSE(bare.Export2DIges(PathOf("empty.igs")));
    // The result is the number of pages printed, so an empty sheet gives 0.
    EXPECT_EQ(bare.PrintSheetToPdf(PathOf("empty.pdf")), 0);
    EXPECT_FALSE(fs::exists(PathOf("empty.igs")));
    EXPECT_FALSE(fs::exists(PathOf("empty.pdf")));
}

// The text of a PDF as pdftotext reads it; empty when the tool is missing.
std::string PdfText(const std::string& path)
{
    // popen starts a shell and so succeeds even without the tool. The shell's complaint is
    // discarded and the text stays empty, which the caller takes as the sign to skip.
    const std::string command = "pdftotext -q '" + path + "' - 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string text;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    ::pclose(pipe);
    return text;
}

TEST_F(SheetAndExport, TheSheetGoesOutAsOneIgesFileAndOnePdfPagePerPage)
{
    InstallTemplateRenderer2D();
    CKestrovaDoc* doc = PlannedProject(3);
    ASSERT_NE(doc, nullptr);
    TemplateLayout layout = doc->GetTemplateSheet().GetLayout();
    layout.layout = 0; // a page per product but the billet
    // A distinctive text, looked for later in the PDF to count the title blocks.
    layout.texts.texts[1] = "Welle 7";
    doc->SetTemplateLayout(layout);
    ASSERT_TRUE(doc->Export2DIges(PathOf("sheet.igs")));
    // As with the passes, the plain name is not written when there are several files; the pages,
    // however, are numbered from 1.
    EXPECT_FALSE(fs::exists(PathOf("sheet.igs")));
    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(fs::exists(PathOf("sheet_" + std::to_string(page) + ".igs"))) << page;
    // The export goes through the pages and leaves the last one current; counted from 0, that is 2
    // of three.
    EXPECT_EQ(doc->GetTemplateSheet().GetCurrentPage(), 2u);
    ASSERT_EQ(doc->PrintSheetToPdf(PathOf("sheet.pdf")), 3);
    SetTemplateRenderer2D(nullptr);

    // Every page's title block carries the layout's text.
    const std::string text = PdfText(PathOf("sheet.pdf"));
    // Skips only what needs the tool; the checks of the IGES files and the page count above have
    // already run.
    if (text.empty())
        GTEST_SKIP() << "pdftotext is missing";
    size_t pages = 0;
    // Continues one character after the last find, so the count would exceed 3 if a page carried
    // the text twice.
    for (size_t at = text.find("Welle 7"); at != std::string::npos; at = text.find("Welle 7", at + 1))
        ++pages;
    EXPECT_EQ(pages, 3u);
    // pdftotext ends every page with a form feed, which gives a page count independent of the
    // text.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 3);
}

} // namespace
