#include "app/shell/CFileTypeHistory.h"

#include <gtest/gtest.h>

namespace {

TEST(FileTypeHistory, ProposesTheMostRecentTypeTheFilterOffers)
{
    struct Case {
        const char* chosen;  // file confirmed before, "" for none
        int chosenIndex;
        const char* filter;
        const char* extension;
    };
    const Case cases[] = {
        // Initial order: STEP's two patterns, 5 (stp) stands before 6 (step).
        {"", 0, "STEP (*.stp;*.step)|*.stp;*.step||", "stp"},
        {"", 0, "Projects|*.kpf|All Files (*.*)|*.*||", "kpf"},
        {"/p/part.igs", 1, "STL|*.stl|IGES|*.igs||", "igs"},
        {"/p/part.STL", 1, "IGES|*.igs|STL|*.stl||", "stl"},
        {"/p/part.step", 1, "STEP (*.stp;*.step)|*.stp;*.step||", "step"},
        // An unknown extension takes the type numbered like the filter entry.
        {"/p/part.xyz", 3, "IGES|*.igs|VDA|*.vda||", "vda"},
        {"/p/no_extension", 4, "IGES|*.igs|STL|*.stl||", "stl"},
        // A point in a folder name is no extension.
        {"/p/a.igs/part", 4, "IGES|*.igs|STL|*.stl||", "stl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        SCOPED_TRACE(c.chosen);
        CFileTypeHistory history;
        if (*c.chosen)
            history.NoteChosenFile(c.chosen, c.chosenIndex);
        EXPECT_EQ(history.DefaultExtension(c.filter), c.extension);
    }
}

TEST(FileTypeHistory, AChosenTypeMovesToTheFrontTheOthersKeepTheirOrder)
{
    CFileTypeHistory history;
    history.NoteChosenFile("/p/part.stl", 1);
    EXPECT_EQ(history.GetCodes(), (std::array<int, 10>{4, 1, 2, 3, 5, 6, 8, 0, 0, 0}));
    history.NoteChosenFile("/p/sheet.csv", 1); // 10 is in no slot: nothing moves
    history.NoteChosenFile("/p/x.unknown", 0);  // index 0 names no type
    EXPECT_EQ(history.GetCodes(), (std::array<int, 10>{4, 1, 2, 3, 5, 6, 8, 0, 0, 0}));
}

TEST(FileTypeHistory, FilterEntriesAndTheirExtensions)
{
    const char* filter = "Projects|*.kpf|STEP|*.stp;*.step|Any|*||";
    EXPECT_EQ(CFileTypeHistory::ExtensionOfEntry(filter, 0), "kpf");
    EXPECT_EQ(CFileTypeHistory::ExtensionOfEntry(filter, 1), "step");
    EXPECT_EQ(CFileTypeHistory::ExtensionOfEntry(filter, 2), "");
    EXPECT_EQ(CFileTypeHistory::ExtensionOfEntry(filter, 3), "");
    EXPECT_EQ(CFileTypeHistory::FindEntryOfExtension(filter, "step"), 1);
    EXPECT_EQ(CFileTypeHistory::FindEntryOfExtension(filter, "stp"), 1);
    EXPECT_EQ(CFileTypeHistory::FindEntryOfExtension(filter, "st"), -1);
    EXPECT_EQ(CFileTypeHistory::FindEntryOfExtension("", "kpf"), -1);
}

} // namespace
