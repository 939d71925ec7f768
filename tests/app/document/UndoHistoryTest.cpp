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

} // namespace
