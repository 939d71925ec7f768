// Kestrova: roll pass design for reduce rolling.
#include "app/ui/CADViewFactory.h"
#include "app/ui/CKestrovaApp.h"

#include <wx/app.h>

#include <cstdio>

int main(int argc, char** argv)
{
    // The usage needs no display: answered before the toolkit starts.
    if (ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc)).help) {
        std::fputs(CKestrovaApp::GetUsage(), stdout);
        return 0;
    }
    // Project windows show the CAD view (the window tests keep the
    // placeholder unless they install it themselves).
    InstallCADViewFactory();
    wxApp::SetInstance(new CKestrovaApp());
    return wxEntry(argc, argv);
}
