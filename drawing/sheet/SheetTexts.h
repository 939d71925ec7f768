#pragma once
// The texts the drawing sheet writes to the project output.

enum SheetTextId : unsigned {
    IDS_TEMPLATES_SCALED_DOWN = 31099, // "The templates were automatically scaled down ..."
    IDS_CURRENT_SCALE_FACTOR = 31200,  // "Current scale factor is: %f"
    IDS_DRAWING_IN_PIECES = 31990,         // "%s does not fit into the frame even at a scale of %g: ..."
    IDS_DRAWING_IN_PIECES_AT_HALF = 31991, // "%s does not fit into the frame at a scale of %g: ..."
};

// Registers the English texts once; safe to call from any thread.
void RegisterSheetTexts();
