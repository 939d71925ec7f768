#pragma once
// A view of a document, as the document sees it: something to tell about
// changes. Views register with their document and unregister before they go.

class CDocumentBase;

class IDocView {
public:
    virtual ~IDocView() = default;
    // The document changed; sender is the view that caused it (may be null),
    // hint says what to redo (0: nothing).
    virtual void OnUpdate(IDocView* sender, int hint) = 0;
    // The document is being closed: the view lets go of it (its frame closes).
    virtual void OnDocumentClosing() {}
    // The view ends what the user has under way in it (a curve being
    // sketched), before a command, an undo or a save reads the document.
    virtual void FinishInteraction() {}
};
