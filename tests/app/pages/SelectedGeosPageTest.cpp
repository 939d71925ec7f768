/*
 * Checks the page for selected geometries with two circles in one group: mixed values, edits to
 * both, renaming one, and a group that is gone. The page is created from the group's UID, and the
 * circles' selected flags decide whether it stands for one or both. Edits pass from the fake grid
 * through the pane to the page, and the tests then read the circles directly. Change events gather
 * in m_seen until TakeSeen dispatches the pending ones and empties the list.
 */
#include "tests/app/pages/PageTestSupport.h"

#include "app/pages/CSelectedGeos.h"

#include "geometry/core/CGroupArray.h"
#include "geometry/curves/CCircle.h"

namespace {

using namespace pagetest;
using SelectedGeos = CSelectedGeos;

// What a circle holds when it has no colour of its own; clearing the custom colour box writes it.
// It lies just above 0xFFFFFF, so it equals no 24-bit colour.
constexpr std::uint32_t kNoOwnColour = 0x01000000;

// A geometry group of two circles, both selected.
class SelectedGeosPage : public PageTest {
  protected:
    void SetUp() override
    {
        PageTest::SetUp();
        m_group = std::make_unique<CGroupArray>();
        for (int i = 0; i < 2; ++i) {
            // The fixture keeps plain pointers beside the group and never deletes the circles
            // itself.
            m_geos[i] = new CCircle(CVertex(i, 0, 0), 1.0, 0.0, 1.0);
            m_group->Add(m_geos[i]);
            m_geos[i]->SetSelected(true);
        }
        // Kept in m_handlers, which the base TearDown clears, so the lambda is not called after
        // the fixture is gone.
        m_handlers.push_back(CEventManager::GetInstance().AddScopedHandler<CGeoChangedEvent>(
            [this](CGeoChangedEvent* e) { m_seen.push_back({e->GetObjectKind(), e->m_uid}); }));
    }
    void TearDown() override
    {
        // The base goes first: it takes the page down, which clears the circles' selection, so the
        // group must still exist then.
        PageTest::TearDown();
        m_group.reset();
    }
    // Takes the shown page down (which clears the selection), selects the
    // circles again and shows a fresh page.
    bool ShowPage(bool both = true)
    {
        std::unique_ptr<IPropertyPage> none;
        m_pane->SetSelectedObject(none);
        m_geos[0]->SetSelected(true);
        m_geos[1]->SetSelected(both);
        SSelectionIdent ident;
        ident.kind = SelectedGeos::kKind;
        static int serial = 9700;
        ident.serial = ++serial;
        std::unique_ptr<IPropertyPage> page = CreatePropertyPage(ident, m_group->GetUID());
        return page && m_pane->SetSelectedObject(page);
    }
    std::vector<std::pair<int, std::uint64_t>> TakeSeen()
    {
        // Posted events wait in a queue; dispatching before the exchange keeps one step's events
        // out of the next step's list.
        CEventManager::GetInstance().DispatchPendingEvents();
        return std::exchange(m_seen, {});
    }

    std::unique_ptr<CGroupArray> m_group;
    CGeo* m_geos[2] = {};
    std::vector<std::pair<int, std::uint64_t>> m_seen;
};

TEST_F(SelectedGeosPage, MixedValuesShowTheMixedState)
{
    // The state is 0 when neither circle has its own colour, 1 when both have the same, and 2
    // otherwise, so two different own colours count as mixed. The colour row shows the second
    // circle's own colour, else the first's, else 0: the second case falls back to 0x0000FF.
    const struct {
        std::uint32_t first, second;
        int customState;
        std::uint32_t shown;
    } cases[] = {
        {0x0000FF, 0x00FF00, 2, 0x00FF00},
        {0x0000FF, kNoOwnColour, 2, 0x0000FF},
        {0x0000FF, 0x0000FF, 1, 0x0000FF},
        {kNoOwnColour, kNoOwnColour, 0, 0},
    };
    for (const auto& c : cases) {
        m_geos[0]->SetColor(c.first);
        m_geos[1]->SetColor(c.second);
        ASSERT_TRUE(ShowPage());
        EXPECT_EQ(RowValueAsInt(Row(SelectedGeos::RowCustomColour).Value()), c.customState) << c.first << " " << c.second;
        EXPECT_EQ(Row(SelectedGeos::RowColour).Value(), RowValue(SGridColour{c.shown})) << c.first << " " << c.second;
    }
    m_geos[1]->SetVisible(0);
    ASSERT_TRUE(ShowPage());
    EXPECT_EQ(RowValueAsInt(Row(SelectedGeos::RowVisible).Value()), 2);
    // Several geometries are never renamed together.
    EXPECT_EQ(Grid().FindByData(SelectedGeos::RowName), nullptr);
}

TEST_F(SelectedGeosPage, EditsApplyToEverySelectedGeometry)
{
    // Makes the visibility mixed, so that choosing 1 further down has a hidden circle to change.
    m_geos[1]->SetVisible(0);
    ASSERT_TRUE(ShowPage());
    const std::uint64_t group = m_group->GetUID();

    Choose(Row(SelectedGeos::RowColour), SGridColour{0x123456});
    EXPECT_EQ(m_geos[0]->GetColor(), 0x123456u);
    EXPECT_EQ(m_geos[1]->GetColor(), 0x123456u);
    // Two circles change, but a single event goes out, for the group.
    EXPECT_EQ(TakeSeen(), (std::vector<std::pair<int, std::uint64_t>>{{23, group}}));

    // The box was shown cleared (no own colours): ticking it stores the row's colour.
    m_geos[1]->SetColor(kNoOwnColour);
    Grid().Click(Row(SelectedGeos::RowCustomColour));
    EXPECT_EQ(m_geos[1]->GetColor(), 0x123456u);
    EXPECT_TRUE(Row(SelectedGeos::RowColour).IsEnabled());
    // The second click clears the box again: both circles lose their colour and the colour row is
    // locked.
    Grid().Click(Row(SelectedGeos::RowCustomColour));
    EXPECT_EQ(m_geos[0]->GetColor(), kNoOwnColour);
    EXPECT_EQ(m_geos[1]->GetColor(), kNoOwnColour);
    EXPECT_FALSE(Row(SelectedGeos::RowColour).IsEnabled());
    EXPECT_EQ(TakeSeen(), (std::vector<std::pair<int, std::uint64_t>>{{23, group}, {23, group}}));

    Choose(Row(SelectedGeos::RowVisible), int32_t(1));
    EXPECT_TRUE(m_geos[0]->IsVisible());
    EXPECT_TRUE(m_geos[1]->IsVisible());
    EXPECT_EQ(TakeSeen(), (std::vector<std::pair<int, std::uint64_t>>{{22, group}}));
    for (int hint : m_hints)
        EXPECT_EQ(hint, 0);
}

TEST_F(SelectedGeosPage, OneGeometryIsRenamedAndLeavingClearsTheSelection)
{
    // With one circle selected the page has a name row; with both it has none.
    ASSERT_TRUE(ShowPage(false));
    ASSERT_TRUE(Grid().Type(Row(SelectedGeos::RowName), "Flange"));
    // Announced for the renamed geometry itself, not its group.
    EXPECT_EQ(TakeSeen(), (std::vector<std::pair<int, std::uint64_t>>{{24, m_geos[0]->GetUID()}}));

    std::unique_ptr<IPropertyPage> none;
    m_pane->SetSelectedObject(none);
    EXPECT_FALSE(m_geos[0]->IsSelected());
}

TEST_F(SelectedGeosPage, GoneGroupShowsNothingAndIgnoresEdits)
{
    ASSERT_TRUE(ShowPage());
    IGridRow& colour = Row(SelectedGeos::RowColour);
    // Cleared before the group goes, so nothing can reach a circle through them afterwards. The
    // page itself stays shown.
    m_geos[0] = m_geos[1] = nullptr;
    m_group.reset();
    m_hints.clear();
    Choose(colour, SGridColour{0x123456});
    EXPECT_TRUE(TakeSeen().empty());
    EXPECT_EQ(m_hints, std::vector<int>{0});
}

} // namespace
