#pragma once
// One step of a document's undo history: the name of the command that made
// the change and, once the project was saved while it was the newest named
// step, the path it was saved under. What a step stores to undo and redo its
// change is up to its subclass.

#include <cstdint>
#include <string>

class CUndoStep {
public:
    CUndoStep(std::string name, int32_t documentId) : m_name(std::move(name)), m_documentId(documentId) {}
    virtual ~CUndoStep() = default;

    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    // A step without a name (empty or the literal "empty") is not shown or counted.
    bool IsNamed() const { return !m_name.empty() && m_name != "empty"; }

    const std::string& GetSavedMarker() const { return m_savedMarker; }
    void SetSavedMarker(std::string path) { m_savedMarker = std::move(path); }

    virtual int32_t GetDocumentId() const { return m_documentId; }

    // The name, followed by " (Saved)" when the project was saved at this step.
    std::string GetDisplayText() const;

private:
    std::string m_name;
    std::string m_savedMarker;
    int32_t m_documentId;
};
