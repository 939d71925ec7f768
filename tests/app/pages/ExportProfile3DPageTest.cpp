/*
 * Checks the page of a 3D export profile: the rows shown, the pictures of the symmetry options,
 * the storing of edits and the distance row that depends on the displacement choice. The fixture
 * adds its own profile to the shared list and records that list's change events, and TearDown
 * takes the profile out and restores the modified flag. Tests show the page, edit through the grid
 * and read the result back with Stored(), which looks the profile up by m_id.
 */
#include "tests/app/pages/PageTestSupport.h"

#include "app/pages/CSelected3DExportProfile.h"

#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Dialog/api/RowPictures.h"

#include <functional>

namespace {

using namespace pagetest;
using ExportProfile3D = CSelected3DExportProfile;
using lumo::S3DExportProfile;

class ExportProfile3DPage : public PageTest {
  protected:
    void SetUp() override
    {
        PageTest::SetUp();
        auto& list = Get3DExportProfiles();
        list.GetCurrentIndex();
        m_wasModified = list.IsModified();
        ASSERT_TRUE(list.Add(-1));
        m_id = list[list.GetCount() - 1].id;
        m_handlers.push_back(CEventManager::GetInstance().AddScopedHandler<C3DExportProfileChangedEvent>(
            [this](C3DExportProfileChangedEvent* e) {
                m_events.push_back({"Profile", e->GetObjectKind(), 0, e->m_profileId, 0});
            }));
    }
    void TearDown() override
    {
        PageTest::TearDown();
        Get3DExportProfiles().RemoveById(m_id);
        Get3DExportProfiles().SetModified(m_wasModified);
    }
    // Valid only between SetUp and TearDown, while the list holds m_id, because the lookup result
    // is dereferenced.
    S3DExportProfile& Stored() { return *Get3DExportProfiles().GetById(m_id); }
    SSelectionIdent ProfileIdent()
    {
        SSelectionIdent ident;
        ident.kind = ExportProfile3D::kKind;
        static int serial = 9500;
        // The static counter runs on across tests, so no two idents made here share a serial.
        ident.serial = ++serial;
        ident.objectId = m_id;
        return ident;
    }

    std::int32_t m_id = 0;
    bool m_wasModified = false;
};

TEST_F(ExportProfile3DPage, ShowsTheProfilesRows)
{
    ASSERT_TRUE(Show(ProfileIdent()));
    EXPECT_EQ(Grid().Dump(), R"dump(group "General mass distribution diagram settings" =  #0
  value "Name" = Unnamed 3D export proile #5
  check "Current" = 0 #6
group "Common" =  #0
  combo "Export Elements" = Roller products (cold) #99 {Roller products (cold):2,Roller products (warm):3,Finished part (cold):5,Finished part (warm):6}
  check "Save each pass to new file" = 0 #100
group "Geometry" =  #0
  radio "Solid" = true #101 [Impression / Surface only]
  radio "" = false #102 [Create solid]
  combo "Symmetry" = Complete part #103 {Complete part:15,Left half:9,Top half:3,Right half:6,Bottom half:12,Quarter bottom left:8,Quarter top left:1,Quarter top right:2,Quarter bottom right:4}
group "Alignment" =  #0
  combo "Displacement from axis" = Displacement = segment width #113 {No displacement:1,Displacement = segment width:0,User defined distance:2}
  number "User defined distance" = 100 mm #114
group "File" =  #0
  header "IGES File Export" =  #0
  check "Convert to NURBS surface" = 1 #123
  check "Export 3D boundaries" = 1 #124
  check "Minimum data model" = 0 #122
  header "STL File Export" =  #0
  combo "STL File Format" = Binary #125 {Ascii:1,Binary:0}
  number "Secant tolerance" = 0.10 mm #126
  number "Maximum triangle size" = 1000 mm #127
)dump");
}

// Each symmetry option shows the quadrants its mask models.
TEST_F(ExportProfile3DPage, SymmetryOptionsShowTheirQuadrants)
{
    ASSERT_TRUE(Show(ProfileIdent()));
    const std::vector<SRowChoice> symmetries = Row(ExportProfile3D::RowSymmetry).Choices();
    // The count guards against a loop that passes because it had nothing to check.
    ASSERT_EQ(symmetries.size(), 9u);
    for (const SRowChoice& c : symmetries) {
        // These bounds are asserted, not just expected, because the index is used on the mask
        // table right after.
        ASSERT_GE(c.imageIndex, 0) << c.text;
        ASSERT_LT(c.imageIndex, RowPictureCount(kPicSymmetryCases)) << c.text;
        // The choice's data is a mask with one bit per quadrant: top left 1, top right 2, bottom
        // right 4, bottom left 8. Left half is 1 + 8 = 9, right half 2 + 4 = 6, and the complete
        // part 15.
        EXPECT_EQ(kSymmetryStripMasks[c.imageIndex], static_cast<int>(c.data)) << c.text;
    }
}

TEST_F(ExportProfile3DPage, EachEditIsStoredAndAnnounced)
{
    // Set before Show, as it is the showing that replaces 7 with 2. The correction is written to
    // the profile without posting an event.
    Stored().elements = 7; // not offered: shown and stored as roller products cold
    ASSERT_TRUE(Show(ProfileIdent()));
    EXPECT_EQ(Stored().elements, 2);
    EXPECT_EQ(RowValueText(Row(ExportProfile3D::RowElements).Value()), "Roller products (cold)");
    EXPECT_TRUE(TakeEvents().empty());

    using Field = std::function<double(const S3DExportProfile&)>;
    enum Action { Typed, Clicked, Chosen };
    // The readers all return a double, so flags, numbers and lengths fit one table. RowSolid
    // stands before RowImpression so that each click changes the flag: 0 to 1, then back to 0.
    const struct {
        std::uint64_t id;
        Action action;
        std::string value;
        Field stored;
        double expected;
    } cases[] = {
        {ExportProfile3D::RowElements, Chosen, "Finished part (warm)",
         [](const S3DExportProfile& p) { return p.elements; }, 6},
        {ExportProfile3D::RowSymmetry, Chosen, "Right half", [](const S3DExportProfile& p) { return p.symmetry; }, 6},
        {ExportProfile3D::RowStlFormat, Chosen, "Ascii", [](const S3DExportProfile& p) { return p.stlAscii; }, 1},
        {ExportProfile3D::RowSolid, Clicked, "", [](const S3DExportProfile& p) { return p.exportSolid; }, 1},
        {ExportProfile3D::RowImpression, Clicked, "", [](const S3DExportProfile& p) { return p.exportSolid; }, 0},
        {ExportProfile3D::RowNewFile, Clicked, "", [](const S3DExportProfile& p) { return p.newFile; }, 1},
        {ExportProfile3D::RowMinimumModel, Clicked, "", [](const S3DExportProfile& p) { return p.useDataReduce; }, 1},
        {ExportProfile3D::RowNurbs, Clicked, "", [](const S3DExportProfile& p) { return p.exportNurbs; }, 0},
        {ExportProfile3D::RowBoundaries, Clicked, "", [](const S3DExportProfile& p) { return p.export3DBoundary; }, 0},
        {ExportProfile3D::RowSecant, Typed, "0.05", [](const S3DExportProfile& p) { return p.stlSektol; }, 0.05},
        {ExportProfile3D::RowTriangle, Typed, "500", [](const S3DExportProfile& p) { return p.stlTrisize; }, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        switch (c.action) {
        case Typed:
            // Type returns false for refused text, and a refusal here would make the checks below
            // meaningless.
            ASSERT_TRUE(Grid().Type(Row(c.id), c.value));
            break;
        case Clicked:
            Grid().Click(Row(c.id));
            break;
        case Chosen:
            Choose(Row(c.id), c.value);
            break;
        }
        EXPECT_DOUBLE_EQ(c.stored(Stored()), c.expected);
        // Exactly one event per edit; TakeEvents also empties the record for the next case.
        EXPECT_EQ(TakeEvents(), (std::vector<SSeenEvent>{{"Profile", 15, 0, m_id, 0}}));
    }
    // The same row that took 0.05 refuses 0.005, which Type reports as false.
    EXPECT_FALSE(Grid().Type(Row(ExportProfile3D::RowSecant), "0.005"));
}

TEST_F(ExportProfile3DPage, TheDistanceCountsOnlyForAUserDefinedDisplacement)
{
    ASSERT_TRUE(Show(ProfileIdent()));
    // The new profile starts with the segment width displacement, data 0, for which the distance
    // is locked.
    EXPECT_FALSE(Row(ExportProfile3D::RowDistance).IsEditable());
    Choose(Row(ExportProfile3D::RowDisplacement), std::string("User defined distance"));
    EXPECT_EQ(Stored().segmentDisplacement, 2);
    // Works only now that option 2 is stored; the distance row has become editable without showing
    // the page again.
    ASSERT_TRUE(Grid().Type(Row(ExportProfile3D::RowDistance), "40"));
    EXPECT_EQ(Stored().displacement, 40.0);
    Choose(Row(ExportProfile3D::RowDisplacement), std::string("No displacement"));
    EXPECT_EQ(Stored().segmentDisplacement, 1);
    EXPECT_FALSE(Row(ExportProfile3D::RowDistance).IsEditable());
}

} // namespace
