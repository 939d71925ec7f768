#pragma once
// The print job of a view window: one printed page per page of the view's
// print (a page per drawing-sheet page), drawn through the Cairo context of
// the print DC inside the margins of the settings. The window may close
// while a preview still shows the job: its pages then stay empty.

#include "app/view/PageGeometry.h"

#include <wx/print.h>
#include <wx/weakref.h>

class CCADViewWindow;

class CKestrovaPrintout : public wxPrintout {
public:
    explicit CKestrovaPrintout(CCADViewWindow& window);

    void OnPreparePrinting() override;
    bool HasPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* selectFrom, int* selectTo) override;
    bool OnPrintPage(int page) override;

private:
    // The paper, its printable area and the margins of the settings.
    PageGeometry CurrentPageGeometry();

    wxWeakRef<CCADViewWindow> m_window;
    int m_pages = 1;
};

// The paper the pages of the window go onto: turned as its page wants it (a
// landscape sheet onto landscape paper), for the print and the preview alike.
wxPrintData PrintDataForView(CCADViewWindow& window);
// The Print command: the system's print dialog, then the job; says so
// when no printer is configured or printing failed.
void PrintViewWindow(CCADViewWindow& window);
// The Print Preview command: a preview frame of the job, or the same
// message when there is nothing to print on.
void PreviewViewWindow(CCADViewWindow& window);
