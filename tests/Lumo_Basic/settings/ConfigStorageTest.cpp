/*
 * Exercises CConfigStorage through small record types: new entries and copies, unique names, the
 * current entry, updates and removal, and the exchange of a list with a CArchiveNode block. The
 * fixture owns one list that starts empty, and MakeABC brings it to a known state with the
 * modified flag clear, so a later check of that flag shows the effect of the calls under test.
 * Writing a field through the index operator bypasses the flag, while successful Add, SetCurrent,
 * Update and remove calls set it. Expected names are English texts, so SetUp fixes the UI language
 * first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Lumo_Basic/settings/CConfigStorage.h"
#include "Lumo_Basic/strings/UILanguage.h"

namespace {

// A record like the export profiles: one field of its own besides the header.
struct STestProfile : SConfigProfile {
    static constexpr uint32_t kNewEntryNameId = 32156;   // "Unnamed 2D export profile"
    int value = 0;
    // Leaves out id and current. Update turns down an equal record, so the fields compared here
    // decide what counts as a change.
    bool operator==(const STestProfile& o) const
    {
        return name == o.name && identifier == o.identifier && value == o.value;
    }
    // The present value is the fallback, so a node without the key leaves the field as it was.
    void ReadNode(const CArchiveNode& node) { value = node.GetInt("value", value); }
    void WriteNode(CArchiveNode& node) const { node.SetInt("value", value); }
};

// A record whose constructor gives the same name as its new-entry text, like
// the mass-distribution profiles.
struct SSameNameProfile : SConfigProfile {
    static constexpr uint32_t kNewEntryNameId = 32155;
    SSameNameProfile() { name = "Unnamed mass distribution profile"; }
    bool operator==(const SSameNameProfile& o) const { return name == o.name; }
};

// A record that remembers the name it carried when the block reader applied
// its node: for a new entry, the provisional name Add would have given it.
struct SProvisionalProfile : SConfigProfile {
    static constexpr uint32_t kNewEntryNameId = 32156;   // "Unnamed 2D export profile"
    // Static, because the constructor takes no argument: a test sets it before entries are made,
    // and has to put the old text back for whatever runs later.
    static inline std::string constructorName = "Unnamed Profile";
    std::string readAs;
    SProvisionalProfile() { name = constructorName; }
    bool operator==(const SProvisionalProfile& o) const { return name == o.name; }
    // Runs before the entry gets its name from the file, so readAs holds the provisional name
    // while name ends up as the file's.
    void ReadNode(const CArchiveNode&) { readAs = name; }
    void WriteNode(CArchiveNode&) const {}
};

std::vector<std::string> Names(const CConfigStorage<STestProfile>& list)
{
    std::vector<std::string> names;
    for (const auto& e : list.GetEntries())
        names.push_back(e.name);
    return names;
}

class ConfigStorageTest : public ::testing::Test {
protected:
    void SetUp() override { SetPreferredUILanguages(BuildLanguageList({"en-US"})); }
    void TearDown() override { SetPreferredUILanguages(BuildLanguageList({})); }

    // Three entries A, B, C; A current; modified flag clear.
    void MakeABC()
    {
        for (const char* n : {"A", "B", "C"}) {
            ASSERT_TRUE(list.Add(-1));
            list[list.GetCount() - 1].name = n;
        }
        // Called for its side effect: no entry is current yet, so entry 0 becomes current.
        list.GetCurrentIndex();
        list.SetModified(false);
    }

    CConfigStorage<STestProfile> list;
};

} // namespace

TEST_F(ConfigStorageTest, NewEntriesAndCopiesGetUniqueNames)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(list.Add(-1));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Unnamed 2D export profile", "Unnamed 2D export profile (1)",
                                                      "Unnamed 2D export profile (2)"}));
    EXPECT_TRUE(list.IsModified());

    list[0].name = "A";
    list[0].value = 42;
    list[0].identifier = 7;
    // Both calls copy entry 0, one by index and one by id. The first takes the name Copy of A, so
    // the second gets the suffix (1).
    ASSERT_TRUE(list.Add(0));
    ASSERT_TRUE(list.AddCopyById(list[0].id));
    EXPECT_EQ(list[3].name, "Copy of A");
    EXPECT_EQ(list[4].name, "Copy of A (1)");
    // A copy keeps the fields, gets a new id, is an ordinary entry and not current.
    EXPECT_EQ(list[3].value, 42);
    // The source has identifier 7, but the copy starts at 1 like a new entry.
    EXPECT_EQ(list[3].identifier, 1);
    EXPECT_NE(list[3].id, list[0].id);
    EXPECT_NE(list[4].id, list[3].id);
    EXPECT_FALSE(list[3].current);

    // Names differing in case are different names.
    list[1].name = "a";
    EXPECT_EQ(list.UniqueName("A"), "A (1)");
    EXPECT_EQ(list.UniqueName("a"), "a (1)");
    EXPECT_EQ(list.UniqueName("b"), "b");
}

TEST_F(ConfigStorageTest, AddOutOfRangeChangesNothing)
{
    MakeABC();
    EXPECT_FALSE(list.Add(3));
    // The left side runs first and adds the entry, so the count on the right is already 4. The
    // next check then confirms that the list grew from three to four.
    EXPECT_FALSE(list.AddCopyById(-12345) && list.GetCount() != 4);   // unknown id: a new default entry
    EXPECT_EQ(list.GetCount(), 4u);
    list.SetModified(false);
    EXPECT_FALSE(list.Add(99));
    EXPECT_EQ(list.GetCount(), 4u);
    EXPECT_FALSE(list.IsModified());
}

TEST_F(ConfigStorageTest, NewEntryNamedLikeItsConstructorGetsSuffix)
{
    CConfigStorage<SSameNameProfile> massdis;
    ASSERT_TRUE(massdis.Add(-1));
    // The list was empty, yet the suffix appears: the new entry's own constructor name already
    // counts as taken when Add looks for a free one.
    EXPECT_EQ(massdis[0].name, "Unnamed mass distribution profile (1)");
}

TEST_F(ConfigStorageTest, CurrentEntryRules)
{
    // An empty list gets one default entry, current, without the modified flag.
    EXPECT_EQ(list.GetCurrentIndex(), 0);
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_TRUE(list[0].current);
    // Differs from the Unnamed 2D export profile that Add(-1) gives: an entry made on demand does
    // not get the new-entry text.
    EXPECT_EQ(list[0].name, "Unnamed Profile");
    EXPECT_FALSE(list.IsModified());

    list = CConfigStorage<STestProfile>();
    MakeABC();
    EXPECT_FALSE(list.SetCurrent(0));   // already current
    EXPECT_FALSE(list.IsModified());
    EXPECT_FALSE(list.SetCurrent(3));
    EXPECT_FALSE(list.SetCurrent(-1));
    EXPECT_TRUE(list.SetCurrent(2));
    EXPECT_TRUE(list.IsModified());
    EXPECT_EQ(list.GetCurrentIndex(), 2);
    EXPECT_FALSE(list[0].current);

    // A list without a current entry makes entry 0 current, flag untouched.
    list[2].current = false;
    list.SetModified(false);
    EXPECT_EQ(list.GetCurrentIndex(), 0);
    EXPECT_FALSE(list.IsModified());
}

TEST_F(ConfigStorageTest, RemoveKeepsCurrentEntry)
{
    MakeABC();
    ASSERT_TRUE(list.SetCurrent(1));
    list.SetModified(false);
    EXPECT_FALSE(list.RemoveAt(1));   // the current entry
    EXPECT_FALSE(list.RemoveAt(-1));
    EXPECT_FALSE(list.RemoveAt(3));
    EXPECT_FALSE(list.IsModified());
    const int32_t idC = list[2].id;
    EXPECT_TRUE(list.RemoveAt(0));
    EXPECT_TRUE(list.IsModified());
    EXPECT_EQ(Names(list), (std::vector<std::string>{"B", "C"}));
    // B is still the current entry; its index dropped from 1 to 0 when A went away.
    EXPECT_EQ(list.GetCurrentIndex(), 0);
    EXPECT_TRUE(list.RemoveById(idC));
    EXPECT_FALSE(list.RemoveById(idC));
    EXPECT_EQ(list.GetCount(), 1u);
}

TEST_F(ConfigStorageTest, UpdateAndLookupById)
{
    MakeABC();
    STestProfile copy = list[1];
    EXPECT_FALSE(list.Update(1, copy));   // equal: nothing to do
    EXPECT_FALSE(list.IsModified());
    copy.value = 5;
    EXPECT_FALSE(list.Update(3, copy));
    EXPECT_FALSE(list.Update(-1, copy));
    EXPECT_TRUE(list.Update(1, copy));
    EXPECT_TRUE(list.IsModified());
    EXPECT_EQ(list[1].value, 5);

    copy.value = 6;
    EXPECT_TRUE(list.UpdateById(copy.id, copy));
    EXPECT_FALSE(list.UpdateById(-777, copy));
    ASSERT_TRUE(list.ContainsId(copy.id));
    EXPECT_EQ(list.GetById(copy.id)->value, 6);
    EXPECT_EQ(list.GetById(-777), nullptr);
    EXPECT_EQ(list.IndexOfId(copy.id), 1);
    EXPECT_EQ(list.IndexOfId(-777), -1);
}

TEST_F(ConfigStorageTest, BlockMergesIntoDefaults)
{
    MakeABC();
    list[1].value = 1;
    const int32_t idB = list[1].id;

    CArchiveNode root;
    CArchiveNode& profiles = root.AddChild("profiles");
    // Added out of name order, so the result D, Z below shows sorting rather than the order of
    // these calls.
    profiles.AddChild("Z").SetInt("value", 26);
    profiles.AddChild("B").SetInt("value", 2);
    profiles.AddChild("D");   // no keys: a new entry's values
    // Index 4 exists only in the merged list A, B, C, D, Z, so it has to be applied after the
    // entries are read, and it selects Z.
    root.SetInt("current", 4);
    list.SetModified(true);
    list.ReadProfiles(root);

    // B is overwritten in place; new names follow in name order.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "B", "C", "D", "Z"}));
    EXPECT_EQ(list[1].id, idB);
    EXPECT_EQ(list[1].value, 2);
    EXPECT_EQ(list[4].value, 26);
    EXPECT_EQ(list[3].identifier, 1);
    EXPECT_EQ(list.GetCurrentIndex(), 4);
    EXPECT_FALSE(list.IsModified());
}

// Each new entry passes through a provisional name before it gets its file name, and later entries
// see the file names already given. With an empty list and the file names text, text (1) and x,
// the third entry finds the first two taken and reads its node as text (2). With x and y beside a
// taken text and text (1), x is read as text (2) and then renamed, so (2) is free again for y.
TEST_F(ConfigStorageTest, BlockGivesNewEntriesTheNamesAddWouldGive)
{
    const std::string u = "Unnamed 2D export profile";
    struct SCase {
        const char* what;
        std::vector<std::string> listNames;
        std::string constructorName;
        std::vector<std::string> fileNames; // in name order
        std::vector<std::string> provisional; // of the new entries, in file order
    };
    const SCase cases[] = {
        {"free text", {}, "Unnamed Profile", {"a", "b"}, {u, u}},
        {"text and first form taken", {u, u + " (1)"}, "Unnamed Profile", {"x", "y"}, {u + " (2)", u + " (2)"}},
        {"file names take the text and its first form", {}, "Unnamed Profile", {u, u + " (1)", "x"},
         {u, u + " (1)", u + " (2)"}},
        {"constructor named like the text", {}, u, {"a", "b"}, {u + " (1)", u + " (1)"}},
        {"constructor named like the first form", {u}, u + " (1)", {"a", "b"}, {u + " (2)", u + " (2)"}},
        {"a gap below a taken form", {u, u + " (2)"}, "Unnamed Profile", {"a", "b"}, {u + " (1)", u + " (1)"}},
        {"a file name frees nothing", {u}, "Unnamed Profile", {u + " (3)", "a", "b"},
         {u + " (1)", u + " (1)", u + " (1)"}},
    };
    for (const SCase& c : cases) {
        SProvisionalProfile::constructorName = c.constructorName;
        CConfigStorage<SProvisionalProfile> profiles;
        for (const std::string& n : c.listNames) {
            ASSERT_TRUE(profiles.Add(-1));
            profiles[profiles.GetCount() - 1].name = n;
        }
        CArchiveNode root;
        for (const std::string& n : c.fileNames)
            root.AddChild("profiles").AddChild(n);
        profiles.ReadProfiles(root);

        ASSERT_EQ(profiles.GetCount(), c.listNames.size() + c.fileNames.size()) << c.what;
        for (size_t i = 0; i < c.fileNames.size(); ++i) {
            // New entries follow the ones already in the list, so file entry i sits at
            // listNames.size() + i.
            const SProvisionalProfile& added = profiles[c.listNames.size() + i];
            EXPECT_EQ(added.readAs, c.provisional[i]) << c.what << " #" << i;
            EXPECT_EQ(added.name, c.fileNames[i]) << c.what << " #" << i;
            EXPECT_EQ(added.identifier, 1) << c.what;
        }
    }
    SProvisionalProfile::constructorName = "Unnamed Profile";
}

TEST_F(ConfigStorageTest, BlockCurrentOutOfRangeTakesFirst)
{
    for (int current : {99, -3}) {
        list = CConfigStorage<STestProfile>();
        MakeABC();
        ASSERT_TRUE(list.SetCurrent(2));
        CArchiveNode root;
        root.SetInt("current", current);
        list.ReadProfiles(root);
        EXPECT_EQ(list.GetCurrentIndex(), 0) << current;
        EXPECT_FALSE(list[2].current);
    }
}

// SetCurrent returns false for the entry that is already current as well as for a bad index. The
// reader must not take that false for out of range, or entry 0 would replace entry 1 here.
TEST_F(ConfigStorageTest, BlockCurrentOfTheEntryAlreadyCurrentStays)
{
    MakeABC();
    ASSERT_TRUE(list.SetCurrent(1));
    CArchiveNode root;
    root.SetInt("current", 1);
    list.ReadProfiles(root);
    EXPECT_EQ(list.GetCurrentIndex(), 1);
}

TEST_F(ConfigStorageTest, BlockWriterWritesOnlyWhenModifiedAndRoundTrips)
{
    MakeABC();
    CArchiveNode untouched;
    EXPECT_FALSE(list.WriteProfiles(untouched));
    EXPECT_TRUE(untouched.IsEmpty());

    // Writing the field does not touch the modified flag; the SetCurrent call after it does, and
    // without that WriteProfiles would return false again.
    list[2].value = 33;
    ASSERT_TRUE(list.SetCurrent(2));
    CArchiveNode root;
    ASSERT_TRUE(list.WriteProfiles(root));
    EXPECT_EQ(root.GetInt("current", -1), 2);
    const CArchiveNode* profiles = root.GetChild("profiles");
    ASSERT_NE(profiles, nullptr);
    EXPECT_EQ(profiles->m_children.size(), 3u);

    CConfigStorage<STestProfile> again;
    again.ReadProfiles(root);
    EXPECT_EQ(Names(again), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(again[2].value, 33);
    EXPECT_EQ(again.GetCurrentIndex(), 2);
}
