// Kestrova: roll pass design for reduce rolling.
#include "app/ui/CKestrovaApp.h"

#include <wx/app.h>

int main(int argc, char** argv)
{
    wxApp::SetInstance(new CKestrovaApp());
    return wxEntry(argc, argv);
}
