#pragma once
// The centre of the main frame: one tab per project window. Closing a tab
// never destroys the page by itself: the close goes to the document (which
// may ask to save, stops its worker and leaves the explorer), and the page
// goes once the document closed.

#include <wx/aui/auibook.h>

#include <functional>

class CChildFrame;
class CDocumentBase;

class CDocNotebook : public wxAuiNotebook {
public:
    explicit CDocNotebook(wxWindow* parent);

    // The tab's close button was pressed.
    void SetCloseRequestHandler(std::function<void(CChildFrame&)> handler) { m_onCloseRequest = std::move(handler); }

    CChildFrame* GetChild(size_t index) const;
    CChildFrame* GetActiveChild() const;
    CChildFrame* FindChild(const CDocumentBase* doc) const;
    // Takes the page of a closed project away.
    void RemoveChild(CChildFrame& child);

private:
    std::function<void(CChildFrame&)> m_onCloseRequest;
};
