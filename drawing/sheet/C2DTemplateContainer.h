#pragma once
// The drawing sheet of a project: one template widget per drawing, grouped
// into pages, laid out on the paper of the project's drawing layout and
// drawn one page at a time.
//
// The document fills it page by page (BeginPage, then AddChild with the
// template kind as tag: the sheet parts first, then the drawings), and the
// first paint lays it out: on every page the sheet parts go to their fixed
// places and the page's arrangement places the drawings around them. Each
// page finds its own drawing scale among the steps: a tenth of the drawings'
// size at a time down to half size, and up from their size (1.1 to 2 by
// tenths, then 2.5, 3, 4, 5, 6, 8 and 10 times) as far as they still fit, so
// that the drawings use the paper. Below half size the drawings would turn
// into specks under their dimension texts (which keep their height), so a
// page that does not fit at half size continues on as many further pages as
// it needs, each with the sheet parts and a title block of its own, each page
// again as large as it fits. A drawing wider than the frame even at half size
// (the side view of a part many metres long) goes on in pieces as wide as the
// frame, one below the other, and the project output says so; one too tall
// for a page shrinks on alone, to a tenth at most.
// At every scale the texts of a drawing are kept clear of its lines.
// Widgets live in page coordinates: millimetres, x to the right, y down.

#include "drawing/layout/TemplateLayout.h"
#include "drawing/sheet/SPlanBand.h"
#include "drawing/sheet/TemplatePageEntry.h"
#include "drawing/widgets/C2DContainer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

class C2DTemplate;
class CCPOwner;
struct SPlanCounts;

class C2DTemplateContainer : public C2DContainer {
  public:
    // Empty, current page 0, the layout's defaults.
    C2DTemplateContainer();
    ~C2DTemplateContainer() override;

    // Paints the widgets of the current page in page order.
    void Draw(CGraphics2D& graphics, const DrawContext2D& context) override;
    // Places every page, shrinking the drawings until all pages fit, and
    // reports the scale reached on the project output.
    void UpdateLayout(CGraphics2D& graphics) override;
    // Also puts the widget on the current page; a widget added before any
    // page was begun starts the first page.
    C2DWidget* AddChild(std::unique_ptr<C2DWidget> widget, int64_t tag) override;
    // Also forgets the pages; the next widget needs a new page.
    void RemoveAllChildren() override;

    // Starts a new page: every widget added from now on goes on it.
    void BeginPage();
    // Builds the display wireframes of every template on the sheet, in parallel.
    void GenerateWireframes();

    // The pages of the last layout: one per page begun that holds a widget.
    uint32_t GetPageCount() const { return m_pageCount; }
    // The widgets of the page in page order with their kinds; empty past the last page.
    TemplatePage GetPage(uint32_t page) const;
    // The factor the drawings of the page are drawn at (1 for their own size);
    // 1 past the last page.
    double GetPageScale(uint32_t page) const;
    // The page that Draw paints; 0 after every layout.
    uint32_t GetCurrentPage() const { return m_currentPage; }
    void SetCurrentPage(uint32_t page) { m_currentPage = page; }

    // The plan owner through which the calibration-plan arrangement counts
    // the plan's passes (not owned; null: no plan).
    void SetPlanOwner(CCPOwner* owner) { m_planOwner = owner; }
    CCPOwner* GetPlanOwner() const { return m_planOwner; }

    // The names every title block gives where the layout's title texts are
    // empty; the sheet must be laid out again to show new ones.
    void SetTitleBlockNames(std::string project, std::string part);

    // The project's drawing layout settings; whoever changes them empties the sheet.
    TemplateLayout& GetLayout() { return m_layout; }
    const TemplateLayout& GetLayout() const { return m_layout; }

    // Whether a template of the kind is a sheet part (frame, page border,
    // folding marks, title block, staple marker): never scaled, no margins.
    static bool IsSheetPart(int64_t kind);
    // The gap around every drawing on paper of these extents: 1 mm up to a
    // longest side of 300 mm, then a millimetre more per 100 mm, 6 mm past 800.
    static double SpacingFor(double paperX, double paperY);
    // The smallest share of their size the drawings shrink to before a page
    // that does not fit continues on further pages.
    static constexpr double kSmallestShrink = 0.5;
    // The smallest scale of all.
    static constexpr double kSmallestScale = 0.1;

  private:
    using PageList = std::vector<TemplatePageEntry>;
    static constexpr std::size_t kNoGroup = static_cast<std::size_t>(-1);

    // Lays out the pages of one builder's page: on one page at the largest
    // step that fits, else continued on further pages.
    void LayOutGroup(const PageList& group, const SPlanCounts& counts);
    // Continues the group, its drawings at half size, on as many pages as they need.
    void ContinueGroup(const PageList& group, const PageList& parts, const SPlanCounts& counts);
    // The page of a drawing too tall for an empty page at half size: it
    // alone at the largest step down to the smallest scale that fits.
    void PlaceTooLarge(const TemplatePageEntry& drawing, const PageList& parts);
    // Draws the page's drawings at the factor.
    void ScaleDrawings(const PageList& page, double factor);
    // Frees the drawings each kept at its scale before (see C2DTemplate).
    void ForgetPreviousScales();
    // Whether the page fits at the drawings' current size: sheet parts and
    // drawings placed (bands given for a continued page of the plan).
    bool Fits(const PageList& page, std::span<const SPlanBand> bands, const SPlanCounts& counts);
    // The largest step from the factor up at which the page fits, the page
    // placed and drawn at it.
    double Grow(const PageList& page, std::span<const SPlanBand> bands, const SPlanCounts& counts, double from);
    void AddPage(PageList page, std::vector<SPlanBand> bands, double scale);
    // The page with copies of its sheet parts, the title block built anew for the page index.
    PageList SheetPartsFor(const PageList& page, std::size_t pageIndex);
    // Every page's title block with its number, the number of pages and the
    // names; the pages placed once more and the template origins stored.
    void FinishPages(const SPlanCounts& counts);
    void SetDrawingMargins(double spacing);
    void PlaceSheetParts(const PageList& page);
    // Writes to every template of the page where its own origin lies on the sheet (y up).
    static void StoreTemplateOrigins(const PageList& page);

    std::vector<PageList> m_groups;
    std::size_t m_currentGroup = kNoGroup; // index into m_groups
    std::vector<PageList> m_pages;
    // Per page the calibration plan's bands when the page continues a plan; empty: counted from the plan.
    std::vector<std::vector<SPlanBand>> m_pageBands;
    std::vector<double> m_pageScales;
    // The sheet parts of continued pages and the pieces of drawings too long
    // for a page (the children are the document's).
    std::vector<std::unique_ptr<C2DWidget>> m_continuedParts;
    // The drawings the last layout drew in pieces.
    struct SCutDrawing {
        std::string name;
        std::size_t pieces = 0;
        bool evenAtSmallest = false; // too wide for the frame even at the smallest scale
    };
    std::vector<SCutDrawing> m_cutDrawings;
    STitleBlockContext m_titleNames;
    CCPOwner* m_planOwner = nullptr;
    uint32_t m_pageCount = 0;
    uint32_t m_currentPage = 0;
    TemplateLayout m_layout;
};
