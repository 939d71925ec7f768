/*
 * Checks the page of a 2D export profile: its rows, the colours stored as IGES colour numbers, and
 * the switches that choose entities. SetUp adds one profile to the shared list and opens a
 * project; TearDown removes the profile and restores the list's modified flag. Edits go through
 * the grid, are read back with Stored(), and are matched against the profile and template events
 * recorded in m_events.
 */
#include "tests/app/pages/PageTestSupport.h"

#include "app/pages/CSelected2DExportProfile.h"

#include "Lumo_Basic/profiles/ProfileLists.h"

namespace {

using namespace pagetest;
using ExportProfile2D = CSelected2DExportProfile;
using lumo::S2DExportProfile;
using lumo::S2DExportValues;

class ExportProfile2DPage : public PageTest {
  protected:
    void SetUp() override
    {
        PageTest::SetUp();
        auto& list = Get2DExportProfiles();
        list.GetCurrentIndex();
        // Read before Add, so the flag kept is the one from before the test added its profile.
        m_wasModified = list.IsModified();
        ASSERT_TRUE(list.Add(-1));
        // Relies on Add placing the new profile last.
        m_id = list[list.GetCount() - 1].id;
        m_doc = NewProject();
        m_handlers.push_back(CEventManager::GetInstance().AddScopedHandler<C2DExportProfileChangedEvent>(
            [this](C2DExportProfileChangedEvent* e) {
                m_events.push_back({"Profile", e->GetObjectKind(), 0, e->m_profileId, 0});
            }));
        m_handlers.push_back(CEventManager::GetInstance().AddScopedHandler<CTemplateChangedEvent>(
            [this](CTemplateChangedEvent* e) {
                m_events.push_back({"Template", 0, e->GetDocumentId(), 0, 0});
            }));
    }
    void TearDown() override
    {
        PageTest::TearDown();
        Get2DExportProfiles().RemoveById(m_id);
        // Comes after the removal, so nothing the removal does to the flag survives.
        Get2DExportProfiles().SetModified(m_wasModified);
    }
    S2DExportProfile& Stored() { return *Get2DExportProfiles().GetById(m_id); }
    SSelectionIdent ProfileIdent()
    {
        SSelectionIdent ident;
        ident.kind = ExportProfile2D::kKind;
        static int serial = 9000;
        // Each ident gets a fresh serial, 9001 for the first, so two idents for the same profile
        // still differ.
        ident.serial = ++serial;
        ident.objectId = m_id;
        return ident;
    }
    // The colour has its bytes as 0x00BBGGRR: 0x0000F0 is a red and 0xFF0000 is blue.
    void PickColour(std::uint64_t id, std::uint32_t rgb) { Choose(Row(id), SGridColour{rgb}); }

    std::int32_t m_id = 0;
    bool m_wasModified = false;
    CKestrovaDoc* m_doc = nullptr;
};

TEST_F(ExportProfile2DPage, ShowsTheProfilesRows)
{
    ASSERT_TRUE(Show(ProfileIdent()));
    EXPECT_EQ(Grid().Dump(), R"dump(group "General" =  #0
  value "Name" = Unnamed 2D export profile #5
  check "Current" = 0 #6
group "Colors for lines and text" =  #0
  colour "Solid lines" = #ffffff #290
  colour "Auxiliary lines" = #00ffff #291
  colour "Dashed lines" = #ffff00 #292
  colour "Centerlines" = #ff0000 #293
  colour "Dimensioning lines" = #ffff00 #294
  colour "Dimensioning text" = #ffff00 #295
  colour "General text" = #00ffff #296
  colour "Single hatching" = #0000ff #297
  colour "Arc centerpoints" = #7f00ff #298
group "Appearence of template" =  #0
  check "Show previous contour" = 1 #299
  check "Show product contour" = 1 #300
group "IGES entities to use" =  #0
  check "Use View + Drawing Entity" = 0 #301
  radio "Dimensioning in View" = false #302 [Dimensioning in View]
  radio "" = true #303 [Dimensioning in part]
  check "Show arc centerpoints" = 0 #306
  radio "Hatching parameters" = false #304 [Bunch of single lines]
  radio "" = true #305 [Boundary and hatch pattern]
)dump");
}

TEST_F(ExportProfile2DPage, ColoursAreStoredAsIgesNumbers)
{
    Stored().colorHatch = 9; // no IGES colour: shown black
    ASSERT_TRUE(Show(ProfileIdent()));
    EXPECT_EQ(m_window.toolbar, 480);
    EXPECT_EQ(RowValueText(Row(297).Value()), "#000000");
    TakeEvents();

    // A colour between the IGES ones is snapped: red 0xF0 is stored as 2, the IGES red, and the
    // row then shows full red, 0x0000FF.
    PickColour(290, 0x0000F0);
    EXPECT_EQ(Stored().colorContour, 2);
    EXPECT_EQ(std::get<SGridColour>(Row(290).Value()).rgb, 0x0000FFu);
    EXPECT_EQ(TakeEvents(), (std::vector<SSeenEvent>{{"Profile", 15, 0, m_id, 0}}));

    // Pointers to members pair each row with the field it must write, so one loop serves them all.
    const struct {
        std::uint64_t id;
        int S2DExportValues::*field;
    } rows[] = {{291, &S2DExportValues::colorHelpline},   {292, &S2DExportValues::colorDashed},
                {293, &S2DExportValues::colorCenterline}, {294, &S2DExportValues::colorAnnotation},
                {295, &S2DExportValues::colorDimtext},    {296, &S2DExportValues::colorText},
                {298, &S2DExportValues::colorArcpoint}};
    for (const auto& r : rows) {
        // Blue is IGES colour 4, so that is the number expected in each field.
        PickColour(r.id, 0xFF0000);
        EXPECT_EQ(Stored().*r.field, 4) << r.id;
    }
}

TEST_F(ExportProfile2DPage, SwitchesAndEntityChoices)
{
    ASSERT_TRUE(Show(ProfileIdent()));
    TakeEvents();
    Grid().Click(Row(ExportProfile2D::RowUseDrawing));
    EXPECT_TRUE(Stored().useDrawing);
    Grid().Click(Row(ExportProfile2D::RowArcPoints));
    EXPECT_TRUE(Stored().arcPoint);
    // The two dimensioning radios share one flag: choosing the view clears bemInPart, which was
    // set at first.
    Grid().Click(Row(ExportProfile2D::RowDimInView));
    EXPECT_FALSE(Stored().bemInPart);
    Grid().Click(Row(ExportProfile2D::RowHatchLines));
    EXPECT_EQ(Stored().entity230, 0);
    EXPECT_EQ(TakeEvents().size(), 4u);

    // The contour switches redraw the templates of every open document, changed or not.
    m_hints.clear();
    Grid().Click(Row(ExportProfile2D::RowShowProduct));
    // The switch starts ticked, so one click turns it off.
    EXPECT_FALSE(Stored().showProductContour);
    EXPECT_EQ(m_hints, std::vector<int>{4});
    // The template event of the open document must come before the profile's own event.
    EXPECT_EQ(TakeEvents(), (std::vector<SSeenEvent>{{"Template", 0, m_doc->GetDocumentId(), 0, 0},
                                                     {"Profile", 15, 0, m_id, 0}}));
}

} // namespace
