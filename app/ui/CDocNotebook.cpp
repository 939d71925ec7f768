#include "app/ui/CDocNotebook.h"

#include "app/ui/CChildFrame.h"

CDocNotebook::CDocNotebook(wxWindow* parent)
    : wxAuiNotebook(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                    wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_CLOSE_ON_ACTIVE_TAB |
                        wxAUI_NB_WINDOWLIST_BUTTON)
{
    Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSE, [this](wxAuiNotebookEvent& event) {
        event.Veto();
        CChildFrame* child = GetChild(static_cast<size_t>(event.GetSelection()));
        if (child && m_onCloseRequest)
            m_onCloseRequest(*child);
    });
}

CChildFrame* CDocNotebook::GetChild(size_t index) const
{
    return index < GetPageCount() ? dynamic_cast<CChildFrame*>(GetPage(index)) : nullptr;
}

CChildFrame* CDocNotebook::GetActiveChild() const
{
    const int selection = GetSelection();
    return selection >= 0 ? GetChild(static_cast<size_t>(selection)) : nullptr;
}

CChildFrame* CDocNotebook::FindChild(const CDocumentBase* doc) const
{
    for (size_t i = 0; i < GetPageCount(); ++i)
        if (CChildFrame* child = GetChild(i); child && child->GetDocument() == doc)
            return child;
    return nullptr;
}

void CDocNotebook::RemoveChild(CChildFrame& child)
{
    const int index = GetPageIndex(&child);
    if (index != wxNOT_FOUND)
        DeletePage(static_cast<size_t>(index));
}
