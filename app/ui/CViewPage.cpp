#include "app/ui/CViewPage.h"

#include "app/ui/CCADViewWindow.h"
#include "app/view/CCADViewEx.h"
#include "app/document/CCADDocEx.h"

#include "Lumo_Basic/events/CCADEvent.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

CViewPage::CViewPage(wxWindow* parent) : wxPanel(parent, wxID_ANY)
{
    SetSizer(new wxBoxSizer(wxVERTICAL));
    m_empty = new wxStaticText(this, wxID_ANY, "No project shown.");
    GetSizer()->Add(m_empty, 1, wxALIGN_CENTER | wxALL, FromDIP(8));
    // The view of a closed project goes with it (the view itself has let go
    // of the document already and does nothing in between).
    m_closeHandler = CEventManager::GetInstance().AddScopedHandler<CCADDocExChangedEvent>(
        [this](CCADDocExChangedEvent* e) {
            if (e->GetObjectKind() == CCADDocEx::kProjectClosed && m_document &&
                e->GetDocumentId() == m_document->GetDocumentId())
                CallAfter([this] { ShowDocument(nullptr); });
        });
}

CViewPage::~CViewPage()
{
    DropWindow();
}

void CViewPage::DropWindow()
{
    if (!m_window)
        return;
    GetSizer()->Detach(m_window);
    m_window->Destroy();
    m_window = nullptr;
}

void CViewPage::ShowDocument(CCADDocEx* document)
{
    // The address of a closed project may come back for a new one: the
    // window's view tells whether it still shows this document.
    const CCADDocEx* shown = m_window ? m_window->View().GetDocument() : nullptr;
    if (document == shown && (m_window != nullptr) == (document != nullptr))
        return;
    DropWindow();
    m_document = document;
    if (document) {
        m_window = new CCADViewWindow(this, document);
        GetSizer()->Add(m_window, 1, wxEXPAND);
    }
    m_empty->Show(document == nullptr);
    Layout();
}
