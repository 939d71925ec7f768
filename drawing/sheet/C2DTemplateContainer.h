#pragma once
// The drawing sheet of a project: one template widget per drawing, grouped
// into pages, laid out on the paper of the project's drawing layout and
// drawn one page at a time.
//
// The document fills it page by page (BeginPage, then AddChild with the
// template kind as tag: the sheet parts first, then the drawings), and the
// first paint lays it out: on every page the sheet parts go to their fixed
// places and the page's arrangement places the drawings around them. When a
// page does not fit, every drawing (not the sheet parts) shrinks by a tenth
// of its starting size and the layout is tried again. Below half size the
// drawings would turn into specks under their dimension texts (which keep
// their height), so a page that does not fit at half size continues on as
// many further pages as it needs, each with the sheet parts and a title
// block of its own; only a drawing too large for an empty page shrinks on,
// at most to a tenth. Drawings that fit their pages with room to spare are
// enlarged, 2, 5 or 10 times, as far as they still fit: a small part's plan
// does not sit in a corner of a large sheet.
// Widgets live in page coordinates: millimetres, x to the right, y down.

#include "drawing/layout/TemplateLayout.h"
#include "drawing/sheet/SPlanBand.h"
#include "drawing/sheet/TemplatePageEntry.h"
#include "drawing/widgets/C2DContainer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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
    // The page that Draw paints; 0 after every layout.
    uint32_t GetCurrentPage() const { return m_currentPage; }
    void SetCurrentPage(uint32_t page) { m_currentPage = page; }

    // The plan owner through which the calibration-plan arrangement counts
    // the plan's passes (not owned; null: no plan).
    void SetPlanOwner(CCPOwner* owner) { m_planOwner = owner; }
    CCPOwner* GetPlanOwner() const { return m_planOwner; }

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

  private:
    using PageList = std::vector<TemplatePageEntry>;
    static constexpr std::size_t kNoGroup = static_cast<std::size_t>(-1);

    // Places every page once at the drawings' current size; false at the
    // first page that does not fit. With continue set, a page that does not
    // fit is first split into pages that do.
    bool PlaceAllPages(bool continuePages);
    void RebuildPages();
    // Splits every page that does not fit into pages that do, the drawings in
    // their order; false (pages as before) when a drawing does not fit an empty page.
    bool ContinuePages(const SPlanCounts& counts);
    // The page with copies of its sheet parts, the title block built anew for the page index.
    PageList SheetPartsFor(const PageList& page, std::size_t pageIndex);
    void SetDrawingMargins(double spacing);
    void PlaceSheetParts(const PageList& page);
    // Writes to every template of the page where its own origin lies on the sheet (y up).
    static void StoreTemplateOrigins(const PageList& page);
    // Shrinks every drawing by the factor as a new drawing scale and measures it again.
    void ScaleDrawings(double factor);
    // Dimensions a drawing anew for the scale it is drawn at now.
    void FitDimensions(C2DTemplate& widget) const;
    // Sheets that fit at the drawings' own size: the largest enlargement of
    // 2, 5 or 10 at which they still fit their pages, the pages placed at it.
    double Enlarge();

    std::vector<PageList> m_groups;
    std::size_t m_currentGroup = kNoGroup; // index into m_groups
    std::vector<PageList> m_pages;
    // Per page the calibration plan's bands when the page continues a plan; empty: counted from the plan.
    std::vector<std::vector<SPlanBand>> m_pageBands;
    // The sheet parts of continued pages (the children are the document's).
    std::vector<std::unique_ptr<C2DWidget>> m_continuedParts;
    CCPOwner* m_planOwner = nullptr;
    double m_drawingScale = 1.0; // the factor the last layout scaled the drawings by
    uint32_t m_pageCount = 0;
    uint32_t m_currentPage = 0;
    TemplateLayout m_layout;
};
