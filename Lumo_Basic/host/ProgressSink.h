#pragma once
// What the foundation needs of the application's working dialog: progress
// codes and two callbacks, one for values and one for texts. Each answers
// whether it handled the code; senders ignore the answer.

#include <functional>
#include <string>

enum ProgressMsg : int {
    PROGRESS_END = 1,         // operation ended: close the dialog (value ignored)
    PROGRESS_SHOW = 2,        // show the dialog
    PROGRESS_HIDE = 3,        // hide the dialog
    PROGRESS_RANGE = 4,       // bar runs from its minimum to the value
    PROGRESS_POS = 5,         // bar stands at the value
    PROGRESS_FULL = 6,        // bar stands at its maximum
    PROGRESS_CAPTION = 7,     // text: the dialog's caption
    PROGRESS_DESCRIPTION = 8, // text: the description line
    PROGRESS_TEXT3 = 9,       // text: the third line
    PROGRESS_PHASE_MASSDIS = 10,
    PROGRESS_PHASE_BRINMAR = 12,
    PROGRESS_PHASE_LOADCAD = 13,
    PROGRESS_PHASE_TRIANGULATION = 14,
    PROGRESS_PHASE_WIREFRAME = 15,
    PROGRESS_PHASE_TRIANGULATION2 = 16, // same phase as 14
};

// Called on the reporting thread.
using ProgressValueCallback = std::function<bool(ProgressMsg code, int value)>;
using ProgressTextCallback = std::function<bool(ProgressMsg code, const std::string& text)>;

// String-table ids of a named phase's caption and description, for the
// dialog that shows it. False for codes that are no phase.
bool GetProgressPhaseStrings(ProgressMsg code, unsigned& captionId, unsigned& descriptionId);
