#include "app/document/CUndoHistory.h"

#include <algorithm>

#include "Lumo_Basic/util/FormatText.h"
#include "app/document/DocumentTexts.h"

std::string CUndoStep::GetDisplayText() const
{
    if (m_savedMarker.empty())
        return m_name;
    return m_name + " " + DocumentText(doc_text::kSaved);
}

void CUndoHistory::RecordStep(const std::string& text, int32_t documentId)
{
    // The change's own step is the document's pending one (unnamed, pushed
    // before the change with what Undo restores); a step that already has a
    // name belongs to an earlier change and keeps it. A change without a
    // pending step has nothing to restore and no step: Undo never offers
    // what it cannot do.
    auto pending = std::find_if(m_undo.rbegin(), m_undo.rend(), [&](const auto& step) {
        return step->GetDocumentId() == documentId && !step->IsNamed();
    });
    if (pending != m_undo.rend()) {
        std::unique_ptr<CUndoStep> step = std::move(*pending);
        m_undo.erase(std::next(pending).base());
        step->SetName(text);
        m_undo.push_back(std::move(step));
    }
    std::erase_if(m_redo, [&](const auto& step) { return step->GetDocumentId() == documentId; });
}

void CUndoHistory::MarkSaved(const std::string& path)
{
    for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it)
        if ((*it)->IsNamed()) {
            (*it)->SetSavedMarker(path);
            return;
        }
}

int CUndoHistory::CountUndoSteps(const StepList& list)
{
    return static_cast<int>(std::count_if(list.begin(), list.end(), [](const auto& s) { return s->IsNamed(); }));
}

const CUndoStep* CUndoHistory::NewestNamedStep() const
{
    for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it)
        if ((*it)->IsNamed())
            return it->get();
    return nullptr;
}

std::string CUndoHistory::UndoCommandText() const
{
    const CUndoStep* step = NewestNamedStep();
    return step ? FormatText(DocumentText(doc_text::kUndo), step->GetDisplayText()) : std::string();
}

std::string CUndoHistory::RedoCommandText() const
{
    // The step Redo performs: the one undone last, at the end of the list.
    return m_redo.empty() ? std::string()
                          : FormatText(DocumentText(doc_text::kRedo), m_redo.back()->GetDisplayText());
}

bool CUndoHistory::NameStep(const CUndoStep* step, const std::string& text)
{
    const auto it = std::find_if(m_undo.begin(), m_undo.end(), [&](const auto& s) { return s.get() == step; });
    if (it == m_undo.end())
        return false;
    std::unique_ptr<CUndoStep> named = std::move(*it);
    m_undo.erase(it);
    named->SetName(text);
    DropRedo(named->GetDocumentId());
    m_undo.push_back(std::move(named));
    return true;
}

bool CUndoHistory::DropStep(const CUndoStep* step)
{
    return std::erase_if(m_undo, [&](const auto& s) { return s.get() == step; }) > 0;
}

std::unique_ptr<CUndoStep> CUndoHistory::TakeNewestUndo(int32_t documentId)
{
    for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it)
        if ((*it)->GetDocumentId() == documentId && (*it)->IsNamed()) {
            std::unique_ptr<CUndoStep> step = std::move(*it);
            m_undo.erase(std::next(it).base());
            return step;
        }
    return nullptr;
}

std::unique_ptr<CUndoStep> CUndoHistory::TakeFirstRedo(int32_t documentId)
{
    // The redo list holds the most recently undone step last.
    for (auto it = m_redo.rbegin(); it != m_redo.rend(); ++it)
        if ((*it)->GetDocumentId() == documentId) {
            std::unique_ptr<CUndoStep> step = std::move(*it);
            m_redo.erase(std::next(it).base());
            return step;
        }
    return nullptr;
}

void CUndoHistory::DropRedo(int32_t documentId)
{
    std::erase_if(m_redo, [&](const auto& step) { return step->GetDocumentId() == documentId; });
}

void CUndoHistory::Trim(int32_t documentId, size_t limit)
{
    size_t count = 0;
    for (auto it = m_undo.rbegin(); it != m_undo.rend();) {
        if ((*it)->GetDocumentId() != documentId) {
            ++it;
            continue;
        }
        if (++count <= limit) {
            ++it;
            continue;
        }
        it = std::make_reverse_iterator(m_undo.erase(std::next(it).base()));
    }
}
