#include "Lumo_Basic/host/ProgressSink.h"

bool GetProgressPhaseStrings(ProgressMsg code, unsigned& captionId, unsigned& descriptionId)
{
    switch (code) {
    case PROGRESS_PHASE_MASSDIS: // "Create mass distribution ...", "Analyzing geometry"
        captionId = 31023, descriptionId = 31022;
        return true;
    case PROGRESS_PHASE_BRINMAR: // "Scan existing Brinmar projects ...", "Analyzing folder:"
        captionId = 31029, descriptionId = 31028;
        return true;
    case PROGRESS_PHASE_LOADCAD: // "Loading CAD geometry ...", "Analyzing file"
        captionId = 31021, descriptionId = 31020;
        return true;
    case PROGRESS_PHASE_TRIANGULATION: // "Preparing surfaces ...", "Triangulation ..."
    case PROGRESS_PHASE_TRIANGULATION2:
        captionId = 31025, descriptionId = 31024;
        return true;
    case PROGRESS_PHASE_WIREFRAME: // "Preparing surfaces ...", "Wireframe ..."
        captionId = 31027, descriptionId = 31026;
        return true;
    default:
        return false;
    }
}
