#pragma once
// The centre of the main frame: one tab per project window. Closing a tab
// never destroys the page by itself: the close goes to the document (which
// may ask to save, stops its worker and leaves the explorer), and the page
// goes once the document closed. Each tab has a colour of its own, which the
// project's folder in the explorer shows too.

#include <wx/aui/auibook.h>

#include <cstdint>
#include <functional>
#include <map>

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

    // The colour of the page's tab (0x00BBGGRR): each page keeps the colour it
    // was first given, the first one of the set that no other open page has.
    std::uint32_t GetTabColour(const wxWindow* page) const;

private:
    mutable std::map<const wxWindow*, int> m_tabColours; // index into the set
    std::function<void(CChildFrame&)> m_onCloseRequest;
};
