#include "tests/app/pages/PageTestSupport.h"

#include "app/pages/CSelectedSpineLine.h"

#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"

namespace {

using namespace pagetest;
using Page = CSelectedSpineLine;

// A project whose spine line has three points with their radii.
class SpineLinePage : public PageTest {
  protected:
    void SetUp() override
    {
        PageTest::SetUp();
        m_doc = NewProject();
        ASSERT_NE(m_doc, nullptr);
        CVertexArray points;
        points.Add(CVertex(0, 0, 0));
        points.Add(CVertex(100, 0, 0));
        points.Add(CVertex(100, 50, 0));
        MassDis().SetSpine(points, {5.0, 6.0, 7.0});
    }
    CMassenverteilung& MassDis() { return *m_doc->GetMassDistribution(); }
    int PointCount() { return MassDis().GetSpinePoints() ? MassDis().GetSpinePoints()->GetSize() : 0; }
    int Enabled(int id)
    {
        struct Ui : ICmdUI {
            int id = 0;
            int enabled = -1;
            int GetId() const override { return id; }
            void Enable(bool on) override { enabled = on; }
            void Check(bool) override {}
        } ui;
        ui.id = id;
        m_pane->OnUpdatePageCommand(ui);
        return ui.enabled;
    }

    CKestrovaDoc* m_doc = nullptr;
};

TEST_F(SpineLinePage, ShowsAndEditsThePoints)
{
    ASSERT_TRUE(Show(Ident(Page::kKind, *m_doc)));
    EXPECT_EQ(m_window.toolbar, 475);
    EXPECT_EQ(Grid().Dump(), R"dump(group "Point 1" =  #0
  point "Point" = 0;0;0 #167
  number "Radius" = 5 mm #168
group "Point 2" =  #65536
  point "Point" = 100;0;0 #65703
  number "Radius" = 6 mm #65704
group "Point 3" =  #131072
  point "Point" = 100;50;0 #131239
  number "Radius" = 7 mm #131240
)dump");

    ASSERT_TRUE(Grid().Type(Row(Page::ItemRow(2, Page::RowRadius)), "9"));
    EXPECT_EQ(MassDis().GetCornerRadii(), (std::vector<double>{5.0, 6.0, 9.0}));
    EXPECT_EQ(m_hints, std::vector<int>{4});

    IGridRow& point = Row(Page::ItemRow(1, Page::RowPoint));
    point.SetValue(SGridPoint{120, 10, 0});
    m_pane->OnPropertyChanged({static_cast<std::uint32_t>(point.DataId()), "", &point});
    EXPECT_EQ((*MassDis().GetSpinePoints())[1].x, 120.0);
    EXPECT_EQ((*MassDis().GetSpinePoints())[1].y, 10.0);
}

TEST_F(SpineLinePage, ToolbarChangesThePointList)
{
    ASSERT_TRUE(Show(Ident(Page::kKind, *m_doc)));
    // Without a selected row there is nothing to delete or insert before.
    EXPECT_EQ(Enabled(Page::CmdDelete), 0);
    EXPECT_EQ(m_pane->OnPageCommand(Page::CmdDelete), 0);
    EXPECT_EQ(PointCount(), 3);

    m_pane->OnGridSelectionChanged(static_cast<std::uint32_t>(Page::ItemRow(1, Page::RowRadius)), 0);
    EXPECT_EQ(Enabled(Page::CmdDelete), 1);
    EXPECT_EQ(m_pane->OnPageCommand(Page::CmdDelete), 4);
    EXPECT_EQ(MassDis().GetCornerRadii(), (std::vector<double>{5.0, 7.0}));
    EXPECT_EQ(Grid().TopCount(), 2u);

    EXPECT_EQ(m_pane->OnPageCommand(Page::CmdAppend), 4);
    EXPECT_EQ(PointCount(), 3);
    EXPECT_EQ(MassDis().GetCornerRadii().back(), 7.0);

    EXPECT_EQ(m_pane->OnPageCommand(Page::CmdDeleteAll), 4);
    EXPECT_EQ(PointCount(), 0);
    EXPECT_EQ(Enabled(Page::CmdDeleteAll), 0);

    // Appending to an empty spine starts at the origin with the profile's radius.
    EXPECT_EQ(m_pane->OnPageCommand(Page::CmdAppend), 4);
    EXPECT_EQ(PointCount(), 1);
    EXPECT_EQ(MassDis().GetCornerRadii().front(), GetMassDisProfiles().GetCurrent().cornerRadius);
}

TEST_F(SpineLinePage, ARowOfAPointThatHasGoneChangesNothing)
{
    ASSERT_TRUE(Show(Ident(Page::kKind, *m_doc)));
    IGridRow& last = Row(Page::ItemRow(2, Page::RowRadius));
    CVertexArray two;
    two.Add(CVertex(0, 0, 0));
    two.Add(CVertex(10, 0, 0));
    MassDis().SetSpine(two, {1.0, 2.0});
    m_hints.clear();
    EXPECT_TRUE(Grid().Type(last, "11"));
    EXPECT_EQ(m_hints, std::vector<int>{0});
    EXPECT_EQ(MassDis().GetCornerRadii(), (std::vector<double>{1.0, 2.0}));
}

} // namespace
