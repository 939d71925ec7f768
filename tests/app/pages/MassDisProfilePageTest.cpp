/*
 * Tests the page of a mass distribution profile: an accepted edit must land in the profile list
 * and be announced once, and a refused one must leave both the profile and its row as they were.
 * Because the list is shared by the whole process, the fixture adds profiles of its own, addresses
 * them by id and takes them out again at the end. An edit runs from the row through the page into
 * the list, and the resulting event is recorded until TakeEvents collects it. The toolbar test
 * also follows the selection event that comes after a profile is added or deleted.
 */
#include "tests/app/pages/PageTestSupport.h"

#include "app/pages/CSelectedMassDisProfile.h"

#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Dialog/api/RowPictures.h"

#include <functional>
#include <limits>

namespace {

using namespace pagetest;
using MassDisProfile = CSelectedMassDisProfile;
using lumo::SMassDisProfile;

// Two profiles of the process-wide list for the test: "Shown", on the page,
// and "Other"; both leave the list afterwards.
class MassDisProfilePage : public PageTest {
  protected:
    void SetUp() override
    {
        PageTest::SetUp();
        auto& list = GetMassDisProfiles();
        list.GetCurrentIndex(); // a current profile exists, and it is none of ours
        // Read after the call above, which may itself create a profile, and before the two
        // additions, so that TearDown can put back the state found here.
        m_wasModified = list.IsModified();
        m_shown = Add("Shown");
        m_other = Add("Other");
        m_handlers.push_back(CEventManager::GetInstance().AddScopedHandler<CMassDisProfileChangedEvent>(
            [this](CMassDisProfileChangedEvent* e) {
                // Profiles belong to no document, so the expected document id is 0 throughout
                // these tests.
                m_events.push_back({"Profile", e->GetObjectKind(), e->GetDocumentId(), e->m_profileId, 0});
            }));
        // Counts beeps instead of sounding them; a refused edit is recognised by one. The callback
        // holds this fixture, so TearDown removes it first.
        SetBeepCallback([this](unsigned) { ++m_beeps; });
    }
    void TearDown() override
    {
        SetBeepCallback(nullptr);
        PageTest::TearDown();
        auto& list = GetMassDisProfiles();
        // Walks over a copy of the entries because RemoveById changes the list. A profile that a
        // test has already deleted is simply not met here.
        for (const auto& e : std::vector(list.GetEntries()))
            if (e.id == m_shown || e.id == m_other || m_added.count(e.id)) {
                // A current profile passes the flag on before it leaves: to index 0, or to index 1
                // if it stands at 0 itself.
                if (e.current)
                    list.SetCurrent(0 == list.IndexOfId(e.id) ? 1 : 0);
                list.RemoveById(e.id);
            }
        list.SetModified(m_wasModified);
    }
    // The new profile is the last in the list, and it is named there directly, past the page and
    // its check for duplicate names. EXPECT is used because the ASSERT macros cannot return from a
    // function with a result. The id is returned since positions shift when profiles are removed.
    std::int32_t Add(const std::string& name)
    {
        auto& list = GetMassDisProfiles();
        EXPECT_TRUE(list.Add(-1));
        SMassDisProfile& p = list[list.GetCount() - 1];
        p.name = name;
        return p.id;
    }
    SSelectionIdent ProfileIdent(std::int32_t id)
    {
        SSelectionIdent ident;
        ident.kind = MassDisProfile::kKind;
        // Counts on across calls and tests, so that showing the same profile a second time still
        // comes with a new serial.
        static int serial = 5000;
        ident.serial = ++serial;
        ident.objectId = id;
        return ident;
    }
    // The profile must be in the list, as the pointer is used unchecked. The result refers to the
    // list's own entry and follows later edits, so a test that needs the old state has to copy it.
    const SMassDisProfile& Stored(std::int32_t id) { return *GetMassDisProfiles().GetById(id); }

    std::int32_t m_shown = 0;
    std::int32_t m_other = 0;
    // Profiles made by the toolbar commands; TearDown removes them along with the two above.
    std::set<std::int32_t> m_added;
    int m_beeps = 0;
    bool m_wasModified = false;
};

TEST_F(MassDisProfilePage, ShowsTheProfilesRows)
{
    ASSERT_TRUE(Show(ProfileIdent(m_shown)));
    EXPECT_EQ(m_window.caption, "Shown");
    EXPECT_EQ(m_window.toolbar, 480);
    // The symmetry options are masks of quarters: upper left 1, upper right 2, lower right 4,
    // lower left 8. The top half is 1 + 2 = 3, the bottom half 4 + 8 = 12, and no symmetry is the
    // sum 15.
    EXPECT_EQ(Grid().Dump(), R"dump(group "General mass distribution diagram settings" =  #0
  value "Name" = Shown #5
  check "Current" = 0 #6
group "Derive mass distribution from CAD data" =  #0
  header "CAD Based Mass Data" =  #0
  combo "Spineline / Flow direction" = No spineline #174 {No spineline:0,Perpendicular to spineline:1,Shortest flow line:2,Rotationally Symmetrical Part:3}
  combo "Symmetry case" = Both halfs - no symmetry #103 {Both halfs - no symmetry:15,Top half of the part/die:3,Bottom half of the part/die:12,Upper left quarter:1,Upper right quarter:2,Lower left quarter:8,Lower right quarter:4}
  combo "Main direction" = X-Axis #175 {X-Axis:1,Y-Axis:2,Z-Axis:3}
  combo "Forging direction" = Z-Axis #176 {X-Axis:1,Y-Axis:2,Z-Axis:3}
  check "Use automatic mode" = 1 #177
group "Spineline" =  #0
  header "Spineline settings" =  #0
  number "Corner radius" = 100 mm #173
group "Post process CAD based mass data" =  #0
  header "Postprocess options" =  #0
  check "Create Filter Factor 2.0" = 0 #178
  check "Create Filter Factor 4.0" = 0 #179
  check "Initial point x = 0.0" = 0 #180
  check "Auto color" = 0 #181
group "Scan existing projects" =  #0
  header "Scanning options" =  #0
  check "Include sub-folders" = 1 #185
  number "Stop after reading [number] files" = 100 #186
  check "Initial point x = 0.0" = 1 #187
  check "Mark warm/cold condition" = 1 #188
  check "Use full path for curve name" = 0 #189
  number "Skip raw material less than" = 0 mm #190
  number "Skip raw material greater than" = 1000 mm #191
  radio "Convert all curves to" = false #192 [Convert to cold state]
  radio "" = false #193 [Convert to warm state]
  radio "" = true #194 [Do not convert]
group "Finished Part default parameters" =  #0
  header "Create new Finished Part" =  #0
  section "Type" = Circle #28 {Circle:1,Oval:8,Lens:3,Square:2,Square flat:4,Rhomb:6,Rectangle:5}
  number "First fillet radius" = 3 mm #56
  number "Default fillet radius:" = 30 mm #57
)dump");
}

// Each option of the two picture lists shows the picture of what it chooses:
// the method's own, and the quadrants its symmetry mask models.
TEST_F(MassDisProfilePage, ListPicturesShowWhatTheOptionChooses)
{
    ASSERT_TRUE(Show(ProfileIdent(m_shown)));
    // For the method the option data is itself the picture number, so the second option, data 1,
    // shows picture 1.
    for (const SRowChoice& c : Row(MassDisProfile::RowMethod).Choices())
        EXPECT_EQ(c.imageIndex, static_cast<int>(c.data)) << c.text;
    const std::vector<SRowChoice> symmetries = Row(MassDisProfile::RowSymmetry).Choices();
    ASSERT_EQ(symmetries.size(), 7u);
    for (const SRowChoice& c : symmetries) {
        // The index is checked with ASSERT on both sides because it is used on the mask table
        // right after; EXPECT would carry on with an index out of range.
        ASSERT_GE(c.imageIndex, 0) << c.text;
        ASSERT_LT(c.imageIndex, RowPictureCount(kPicSymmetryCases)) << c.text;
        EXPECT_EQ(kSymmetryStripMasks[c.imageIndex], static_cast<int>(c.data)) << c.text;
    }
}

TEST_F(MassDisProfilePage, EachEditIsStoredAndAnnounced)
{
    using Field = std::function<double(const SMassDisProfile&)>;
    enum Action { Typed, Clicked, Chosen };
    // The cases build on each other. The main direction moves from X to Y before the forging
    // direction takes X, as equal directions are refused. "No spineline" comes after another
    // method so that it is a change. The method is stored one above its option data: "Shortest
    // flow line" has 2 and is stored as 3. File counts round halves away from zero, 12.5 to 13 and
    // -12.5 to -13. A clicked box expects the opposite of the value in the dump above.
    const struct {
        std::uint64_t id;
        Action action;
        std::string value;
        Field stored;
        double expected;
    } cases[] = {
        {MassDisProfile::RowCornerRadius, Typed, "250", [](const SMassDisProfile& p) { return p.cornerRadius; }, 250},
        {MassDisProfile::RowFirstFillet, Typed, "4", [](const SMassDisProfile& p) { return p.firstRadius; }, 4},
        {MassDisProfile::RowOtherFillet, Typed, "40", [](const SMassDisProfile& p) { return p.otherRadius; }, 40},
        {MassDisProfile::RowScanMin, Typed, "20", [](const SMassDisProfile& p) { return p.scanMin; }, 20},
        {MassDisProfile::RowScanMax, Typed, "800", [](const SMassDisProfile& p) { return p.scanMax; }, 800},
        // A count past what the profile holds is kept at the largest one, never wrapped.
        {MassDisProfile::RowScanFiles, Typed, "99999999999", [](const SMassDisProfile& p) { return p.scanFiles; },
         std::numeric_limits<int>::max()},
        {MassDisProfile::RowScanFiles, Typed, "-99999999999", [](const SMassDisProfile& p) { return p.scanFiles; },
         std::numeric_limits<int>::min()},
        {MassDisProfile::RowScanFiles, Typed, "12.5", [](const SMassDisProfile& p) { return p.scanFiles; }, 13},
        {MassDisProfile::RowScanFiles, Typed, "-12.5", [](const SMassDisProfile& p) { return p.scanFiles; }, -13},
        {MassDisProfile::RowMethod, Chosen, "Shortest flow line", [](const SMassDisProfile& p) { return p.scheme; }, 3},
        {MassDisProfile::RowMethod, Chosen, "No spineline", [](const SMassDisProfile& p) { return p.scheme; }, 1},
        {MassDisProfile::RowSymmetry, Chosen, "Lower left quarter", [](const SMassDisProfile& p) { return p.symmetry; },
         8},
        {MassDisProfile::RowMainDirection, Chosen, "Y-Axis", [](const SMassDisProfile& p) { return p.mainDirection; },
         2},
        {MassDisProfile::RowForgeDirection, Chosen, "X-Axis", [](const SMassDisProfile& p) { return p.forgeDirection; },
         1},
        {MassDisProfile::RowShape, Chosen, "Rhomb", [](const SMassDisProfile& p) { return p.csType; }, 6},
        {MassDisProfile::RowAutoDirection, Clicked, "", [](const SMassDisProfile& p) { return p.autoDirection; }, 0},
        {MassDisProfile::RowFilter2, Clicked, "", [](const SMassDisProfile& p) { return p.filter2; }, 1},
        {MassDisProfile::RowFilter4, Clicked, "", [](const SMassDisProfile& p) { return p.filter4; }, 1},
        {MassDisProfile::RowShiftZero, Clicked, "", [](const SMassDisProfile& p) { return p.shiftZero; }, 1},
        {MassDisProfile::RowAutoColour, Clicked, "", [](const SMassDisProfile& p) { return p.autoColor; }, 1},
        {MassDisProfile::RowScanSubfolders, Clicked, "", [](const SMassDisProfile& p) { return p.scanSubfolders; }, 0},
        {MassDisProfile::RowScanShiftZero, Clicked, "", [](const SMassDisProfile& p) { return p.scanShiftZero; }, 0},
        {MassDisProfile::RowScanLabel, Clicked, "", [](const SMassDisProfile& p) { return p.scanLabel; }, 0},
        {MassDisProfile::RowScanFullPath, Clicked, "", [](const SMassDisProfile& p) { return p.scanFullPath; }, 1},
        {MassDisProfile::RowConvertWarm, Clicked, "", [](const SMassDisProfile& p) { return p.scanConvert; }, 2},
        {MassDisProfile::RowConvertCold, Clicked, "", [](const SMassDisProfile& p) { return p.scanConvert; }, 1},
        {MassDisProfile::RowConvertNone, Clicked, "", [](const SMassDisProfile& p) { return p.scanConvert; }, 0},
    };
    ASSERT_TRUE(Show(ProfileIdent(m_shown)));
    // Drops whatever showing the page has posted, so that the first case sees just its own event.
    TakeEvents();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.value);
        // Hints pile up until they are cleared, unlike events, which TakeEvents removes.
        m_hints.clear();
        // Text, check boxes with radios, and lists each need their own way of entering a value
        // through the grid.
        switch (c.action) {
        case Typed:
            ASSERT_TRUE(Grid().Type(Row(c.id), c.value));
            break;
        case Clicked:
            Grid().Click(Row(c.id));
            break;
        case Chosen:
            Choose(Row(c.id), c.value);
            break;
        }
        EXPECT_EQ(c.stored(Stored(m_shown)), c.expected);
        EXPECT_EQ(m_hints, std::vector<int>{0});
        // Exactly one event of kind 15 per edit; names and the current flag have kinds of their
        // own.
        EXPECT_EQ(TakeEvents(), (std::vector<SSeenEvent>{{"Profile", 15, 0, m_shown, 0}}));
    }
    EXPECT_TRUE(GetMassDisProfiles().IsModified());

    // Rebuilt, the page shows what was stored.
    ASSERT_TRUE(Show(ProfileIdent(m_other)));
    // The detour over the other profile makes the pane build a new page, so the rows below come
    // from the list and not from what was typed.
    ASSERT_TRUE(Show(ProfileIdent(m_shown)));
    // The last conversion case chose "Do not convert", stored as 0, so the third radio is set
    // although it stands last in the group.
    EXPECT_EQ(RowValueAsInt(Row(MassDisProfile::RowConvertNone).Value()), 1);
    EXPECT_EQ(RowValueText(Row(MassDisProfile::RowShape).Value()), "Rhomb");
    // The last of the four file count cases typed -12.5.
    EXPECT_EQ(RowValueAsDouble(Row(MassDisProfile::RowScanFiles).Value()), -13);
}

TEST_F(MassDisProfilePage, EqualDirectionsAreRefusedAndLeaveTheProfileAsItWas)
{
    ASSERT_TRUE(Show(ProfileIdent(m_shown)));
    TakeEvents();
    // A copy, since Stored refers to the live entry and would compare equal to itself.
    const SMassDisProfile before = Stored(m_shown);
    // The profile starts with main direction X and forging direction Z. Choosing Z for the first
    // would make them equal, so the page beeps, stores nothing and puts the row back to X.
    Choose(Row(MassDisProfile::RowMainDirection), std::string("Z-Axis")); // the forging direction
    EXPECT_EQ(m_beeps, 1);
    EXPECT_EQ(Stored(m_shown), before);
    EXPECT_EQ(RowValueText(Row(MassDisProfile::RowMainDirection).Value()), "X-Axis");
    // The same rule from the other side: X is still the main direction because the first choice
    // was refused, so the forging direction stays at 3, which is Z.
    Choose(Row(MassDisProfile::RowForgeDirection), std::string("X-Axis")); // the main direction
    EXPECT_EQ(m_beeps, 2);
    EXPECT_EQ(Stored(m_shown).forgeDirection, 3);
    EXPECT_EQ(RowValueText(Row(MassDisProfile::RowForgeDirection).Value()), "Z-Axis");
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(MassDisProfilePage, NameAndCurrentFlag)
{
    ASSERT_TRUE(Show(ProfileIdent(m_shown)));
    TakeEvents();
    // The second profile already has this name, so the page stores the first free variant and
    // shows it in the row in place of the typed text.
    ASSERT_TRUE(Grid().Type(Row(MassDisProfile::RowName), "Other"));
    EXPECT_EQ(Stored(m_shown).name, "Other (1)");
    EXPECT_EQ(RowValueText(Row(MassDisProfile::RowName).Value()), "Other (1)");
    // Kind 16 stands for a new name, and kind 17 below for a new current profile.
    EXPECT_EQ(TakeEvents(), (std::vector<SSeenEvent>{{"Profile", 16, 0, m_shown, 0}}));

    Grid().Click(Row(MassDisProfile::RowCurrent));
    EXPECT_TRUE(Stored(m_shown).current);
    EXPECT_EQ(TakeEvents(), (std::vector<SSeenEvent>{{"Profile", 17, 0, m_shown, 0}}));
    // Clearing the box does not make it non-current.
    Grid().Click(Row(MassDisProfile::RowCurrent));
    EXPECT_TRUE(Stored(m_shown).current);
    // The box is ticked again after the refused click. The flag moves when another profile becomes
    // current, not by clearing it here.
    EXPECT_EQ(RowValueAsInt(Row(MassDisProfile::RowCurrent).Value()), 1);
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(MassDisProfilePage, ToolbarAddsCopiesAndDeletesProfiles)
{
    struct Ui : ICmdUI {
        // Asks about the delete command, the one whose state depends on the profile shown.
        int id = CSelectedMassDisProfile::CmdDelete;
        int enabled = -1;
        int GetId() const override { return id; }
        void Enable(bool on) override { enabled = on; }
        void Check(bool) override {}
    };
    auto& list = GetMassDisProfiles();
    ASSERT_TRUE(Show(ProfileIdent(m_shown)));
    TakeEvents();

    EXPECT_EQ(m_pane->OnPageCommand(MassDisProfile::CmdCopy), 0);
    // The copy is appended, so it is the last entry. Its id is noted at once so that TearDown
    // removes it even if a check below fails.
    const SMassDisProfile& copy = list[list.GetCount() - 1];
    m_added.insert(copy.id);
    EXPECT_EQ(copy.cornerRadius, Stored(m_shown).cornerRadius);
    EXPECT_NE(copy.name, "Shown");
    // Order matters: the list change, kind 13, is announced before the selection event.
    EXPECT_EQ(TakeEvents(), (std::vector<SSeenEvent>{{"Profile", 13, 0, copy.id, 0},
                                                     {"Selection", int(MassDisProfile::kKind), 0, -1, -1}}));

    EXPECT_EQ(m_pane->OnPageCommand(MassDisProfile::CmdNew), 0);
    const SMassDisProfile& fresh = list[list.GetCount() - 1];
    m_added.insert(fresh.id);
    // Searching backwards from position 0 can match at the start alone, so this tests the
    // beginning of the name and lets a number follow.
    EXPECT_EQ(fresh.name.rfind("Unnamed mass distribution profile", 0), 0u);
    TakeEvents();

    // Deleting: the profile after it is selected next.
    Ui ui;
    m_pane->OnUpdatePageCommand(ui);
    // The profile shown is not the current one, since the fixture saw to it that another profile
    // holds the flag.
    EXPECT_EQ(ui.enabled, 1);
    EXPECT_EQ(m_pane->OnPageCommand(MassDisProfile::CmdDelete), 0);
    EXPECT_FALSE(list.ContainsId(m_shown));
    // Kind 14 reports the removed id, which the list no longer knows by then, and the selection
    // event follows it.
    EXPECT_EQ(TakeEvents(), (std::vector<SSeenEvent>{{"Profile", 14, 0, m_shown, 0},
                                                     {"Selection", int(MassDisProfile::kKind), 0, -1, -1}}));

    // A page whose profile left the list: no rows, nothing happens.
    ASSERT_TRUE(Show(ProfileIdent(m_other)));
    ASSERT_TRUE(Show(ProfileIdent(m_shown)));
    EXPECT_EQ(Grid().TopCount(), 0u);
    EXPECT_EQ(m_window.caption, "Mass distribution settings");
    // Even "new" does nothing here, although it would not need the lost profile as a source.
    EXPECT_EQ(m_pane->OnPageCommand(MassDisProfile::CmdNew), 0);
    EXPECT_TRUE(TakeEvents().empty());

    // The current profile cannot be deleted.
    list.SetCurrent(list.IndexOfId(m_other));
    ASSERT_TRUE(Show(ProfileIdent(m_other)));
    m_pane->OnUpdatePageCommand(ui);
    EXPECT_EQ(ui.enabled, 0);
    // The command refuses on its own and does not rely on the disabled button. Its result is 0
    // after a real deletion too, so the list has to show that the profile is still there.
    EXPECT_EQ(m_pane->OnPageCommand(MassDisProfile::CmdDelete), 0);
    EXPECT_TRUE(list.ContainsId(m_other));
    EXPECT_TRUE(TakeEvents().empty());
}

} // namespace
