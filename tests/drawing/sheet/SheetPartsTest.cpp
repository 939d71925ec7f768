/*
 * Checks which parts a sheet yields for a page, in what order, and what pages share. Each test
 * sets switches on a bare layout, builds SheetParts from it and compares the kinds that ForPage
 * returns.
 */
#include "drawing/sheet/SheetParts.h"

#include "../layout/SheetPartTestHelpers.h"

namespace {

std::vector<TemplateKind> Kinds(const std::vector<std::unique_ptr<CSchablone>>& parts)
{
    std::vector<TemplateKind> kinds;
    for (const auto& p : parts)
        kinds.push_back(p->kind);
    return kinds;
}

} // namespace

TEST(SheetParts, EveryPageGetsTheShownPartsInDrawingOrder)
{
    TemplateLayout layout = BareSheet(297.0, 420.0, true);
    for (TemplateLayoutSwitch s : {TLS_SHOW_TITLE_BLOCK, TLS_SHOW_FRAME, TLS_SHOW_CUT_AND_BEND_MARKS,
                                   TLS_SHOW_PAGE_BORDER, TLS_STAPLE_MARKER, TLS_GRID_MARKERS_LEFT})
        layout.switches[s] = true;
    // With the page text emptied, the title block is expected to carry the page index plus one, so
    // page 0 shows "1".
    layout.texts.page().clear();
    const SheetParts sheet(layout);

    // All pages stay alive together, so the geometry pointers compared below belong to live
    // objects.
    std::vector<std::vector<std::unique_ptr<CSchablone>>> pages;
    for (int page = 0; page < 3; ++page)
        pages.push_back(sheet.ForPage(page));
    // The left grid markers switched on above add no entry of their own here.
    const std::vector<TemplateKind> order = {TEMPLATE_FRAME, TEMPLATE_PAGE_BORDER, TEMPLATE_CUT_AND_BEND,
                                             TEMPLATE_STAPLE_MARKER, TEMPLATE_TITLEBLOCK};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        const auto& parts = pages[static_cast<std::size_t>(page)];
        EXPECT_EQ(Kinds(parts), order);
        EXPECT_NE(FindText(*parts.back(), std::to_string(page + 1)), nullptr);
        // Shared parts come as copies, the same on every page.
        for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
            // The loop stops before the last part, the title block, because its number differs by
            // page.
            const std::vector<SSheetLine> a = SheetLines(*parts[k]);
            const std::vector<SSheetLine> b = SheetLines(*pages[0][k]);
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t i = 0; i < a.size(); ++i)
                EXPECT_TRUE(a[i].Joins(b[i].x0, b[i].y0, b[i].x1, b[i].y1, 0.0));
            EXPECT_EQ(parts[k]->annotations.size(), pages[0][k]->annotations.size());
            // Page 0 would be compared with itself, where the pointers are equal.
            if (page > 0) {
                EXPECT_NE(parts[k]->geometry.get(), pages[0][k]->geometry.get());
            }
        }
    }
}

TEST(SheetParts, SwitchedOffPartsAreLeftOut)
{
    const TemplateLayout bare = BareSheet(210.0, 297.0, false);
    EXPECT_TRUE(SheetParts(bare).ForPage(0).empty());

    TemplateLayout layout = bare;
    layout.switches[TLS_SHOW_TITLE_BLOCK] = true;
    layout.switches[TLS_SHOW_PAGE_BORDER] = true;
    // The border comes first although it was switched on last.
    EXPECT_EQ(Kinds(SheetParts(layout).ForPage(4)),
              (std::vector<TemplateKind>{TEMPLATE_PAGE_BORDER, TEMPLATE_TITLEBLOCK}));
}
