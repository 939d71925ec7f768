// The undo history's naming, saved markers and command texts.
#include "app/document/CUndoHistory.h"

#include <gtest/gtest.h>

namespace {

TEST(UndoHistory, RecordingNamesTheDocumentsStepAndDropsItsRedoSteps)
{
    CUndoHistory history;
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_FALSE(history.CanShowHistory());

    history.PushUndo(std::make_unique<CUndoStep>("", 7));
    history.PushUndo(std::make_unique<CUndoStep>("Curve a: name changed", 8));
    history.PushRedo(std::make_unique<CUndoStep>("redo of 7", 7));
    history.PushRedo(std::make_unique<CUndoStep>("redo of 8", 8));

    history.RecordStep("Finished part: length changed", 7);
    ASSERT_EQ(history.GetUndoList().size(), 2u);
    EXPECT_EQ(history.GetUndoList().back()->GetName(), "Finished part: length changed");
    ASSERT_EQ(history.GetRedoList().size(), 1u);
    EXPECT_EQ(history.GetRedoList().front()->GetName(), "redo of 8");

    // A document without undo steps still loses its redo steps.
    history.RecordStep("anything", 8);
    history.RecordStep("nothing to name", 9);
    EXPECT_TRUE(history.GetRedoList().empty());
}

TEST(UndoHistory, APageRecordingNeverRenamesAnEarlierCommandsStep)
{
    CUndoHistory history;
    history.PushUndo(std::make_unique<CUndoStep>("Derive mass distribution", 7));
    history.PushUndo(std::make_unique<CUndoStep>("Copy this curve", 7));
    history.PushUndo(std::make_unique<CUndoStep>("Other project", 8));

    // A page changed the raw material: no step of its own is pending, so the
    // curve steps keep their names and their order.
    history.RecordStep("Raw material: Diameter", 7);
    ASSERT_EQ(history.GetUndoList().size(), 3u);
    EXPECT_EQ(history.GetUndoList()[0]->GetName(), "Derive mass distribution");
    EXPECT_EQ(history.GetUndoList()[1]->GetName(), "Copy this curve");
    EXPECT_EQ(history.UndoCommandText(), "Undo: Other project");

    // The pending step of a change is the newest unnamed one of its document.
    history.PushUndo(std::make_unique<CUndoStep>("", 7));
    history.PushUndo(std::make_unique<CUndoStep>("Later", 8));
    history.RecordStep("Curve: Name", 7);
    ASSERT_EQ(history.GetUndoList().size(), 5u);
    EXPECT_EQ(history.GetUndoList().back()->GetName(), "Curve: Name");
    EXPECT_EQ(history.GetUndoList()[1]->GetName(), "Copy this curve");
}

TEST(UndoHistory, RedoNamesTheStepItPerforms)
{
    // Undo moves steps to the end of the redo list; Redo takes the last one.
    CUndoHistory history;
    history.PushRedo(std::make_unique<CUndoStep>("Delete all curves", 1));
    history.PushRedo(std::make_unique<CUndoStep>("New empty curve", 1));
    EXPECT_EQ(history.RedoCommandText(), "Redo: New empty curve");
    const std::unique_ptr<CUndoStep> redone = history.TakeFirstRedo(1);
    ASSERT_NE(redone, nullptr);
    EXPECT_EQ(redone->GetName(), "New empty curve");
    EXPECT_EQ(history.RedoCommandText(), "Redo: Delete all curves");
}

TEST(UndoHistory, UnnamedStepsNeitherCountNorTakeTheSavedMarker)
{
    CUndoHistory history;
    history.PushUndo(std::make_unique<CUndoStep>("Raw material: size changed", 1));
    history.PushUndo(std::make_unique<CUndoStep>("empty", 1));
    EXPECT_EQ(CUndoHistory::CountUndoSteps(history.GetUndoList()), 1);
    history.MarkSaved("/p/a.kpf");
    EXPECT_EQ(history.GetUndoList()[0]->GetSavedMarker(), "/p/a.kpf");
    EXPECT_TRUE(history.GetUndoList()[1]->GetSavedMarker().empty());
    EXPECT_EQ(history.UndoCommandText(), "Undo: Raw material: size changed (Saved)");
    EXPECT_TRUE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.RedoCommandText(), "");
    history.PushRedo(std::make_unique<CUndoStep>("Layout: paper changed", 1));
    EXPECT_EQ(history.RedoCommandText(), "Redo: Layout: paper changed");
}

// A step pushed before a change made in several moves is named when the
// change is complete (newest, the redo steps gone) or dropped; until then
// undo passes it by.
TEST(UndoHistory, APendingStepIsNamedOrDroppedAndUndoPassesItBy)
{
    CUndoHistory history;
    history.PushUndo(std::make_unique<CUndoStep>("Derive mass distribution", 7));
    auto pending = std::make_unique<CUndoStep>("", 7);
    const CUndoStep* token = pending.get();
    history.PushUndo(std::move(pending));
    history.PushUndo(std::make_unique<CUndoStep>("Other project", 8));
    history.PushRedo(std::make_unique<CUndoStep>("redo of 7", 7));

    std::unique_ptr<CUndoStep> undone = history.TakeNewestUndo(7);
    ASSERT_NE(undone, nullptr);
    EXPECT_EQ(undone->GetName(), "Derive mass distribution");
    history.PushUndo(std::move(undone));

    EXPECT_TRUE(history.NameStep(token, "Digitize target curve"));
    EXPECT_EQ(history.GetUndoList().back()->GetName(), "Digitize target curve");
    EXPECT_TRUE(history.GetRedoList().empty());
    EXPECT_TRUE(history.DropStep(token));
    EXPECT_FALSE(history.NameStep(token, "gone")) << "a dropped step is no longer there";
    EXPECT_EQ(history.GetUndoList().size(), 2u);
}

} // namespace
