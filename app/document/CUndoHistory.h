#pragma once
// A document's undo history: the undo list (oldest first) and the redo list,
// both owning their steps. Commands name the pending step after a change;
// the history is not stored in the project file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/document/CUndoStep.h"

class CUndoHistory {
public:
    using StepList = std::vector<std::unique_ptr<CUndoStep>>;

    // Names the document's pending (unnamed) undo step after the change and
    // makes it the newest; steps of earlier changes keep their names. The
    // document's redo steps are dropped either way.
    void RecordStep(const std::string& text, int32_t documentId);
    // The newest named undo step gets the path as its saved marker.
    void MarkSaved(const std::string& path);

    void PushUndo(std::unique_ptr<CUndoStep> step) { m_undo.push_back(std::move(step)); }
    // A step pushed unnamed before a change made in several moves: named
    // when the change is complete (it becomes the newest step and the
    // document's redo steps go), or dropped when nothing changed. False when
    // the step is no longer in the undo list.
    bool NameStep(const CUndoStep* step, const std::string& text);
    bool DropStep(const CUndoStep* step);
    // The document's newest named undo step (a change still under way has
    // nothing to undo yet) and its first redo step, taken out of their
    // lists; null when it has none.
    std::unique_ptr<CUndoStep> TakeNewestUndo(int32_t documentId);
    std::unique_ptr<CUndoStep> TakeFirstRedo(int32_t documentId);
    // Drops the document's redo steps (a new change ends what could be redone).
    void DropRedo(int32_t documentId);
    // Keeps the document's newest `limit` undo steps.
    void Trim(int32_t documentId, size_t limit);
    void PushRedo(std::unique_ptr<CUndoStep> step) { m_redo.push_back(std::move(step)); }
    const StepList& GetUndoList() const { return m_undo; }
    const StepList& GetRedoList() const { return m_redo; }

    // The steps whose name counts (neither empty nor "empty").
    static int CountUndoSteps(const StepList& list);
    // The newest named undo step, null when none.
    const CUndoStep* NewestNamedStep() const;

    // Enabling and texts of the three history commands.
    bool CanUndo() const { return CountUndoSteps(m_undo) > 0; }
    bool CanRedo() const { return !m_redo.empty(); }
    bool CanShowHistory() const { return m_redo.size() + CountUndoSteps(m_undo) > 0; }
    // "Undo: <step>" and "Redo: <step>", naming the step each performs;
    // empty while disabled.
    std::string UndoCommandText() const;
    std::string RedoCommandText() const;

private:
    StepList m_undo;
    StepList m_redo;
};
