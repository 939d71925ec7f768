#pragma once
// A page that shows one project's CAD view; the frame hosts it and tells
// it which project to show. The view window is made anew for each project
// and goes when the project closes.

#include "Lumo_Basic/events/CEventManager.h"

#include <wx/panel.h>

class CCADDocEx;
class CCADViewWindow;
class wxStaticText;

class CViewPage : public wxPanel {
public:
    explicit CViewPage(wxWindow* parent);
    ~CViewPage() override;

    // Shows the project's view; null shows none.
    void ShowDocument(CCADDocEx* document);
    CCADDocEx* GetDocument() const { return m_document; }
    // The view window, null while no project is shown.
    CCADViewWindow* GetViewWindow() const { return m_window; }

private:
    void DropWindow();

    CCADDocEx* m_document = nullptr;
    CCADViewWindow* m_window = nullptr;
    wxStaticText* m_empty = nullptr;
    SEventRegistration m_closeHandler;
};
