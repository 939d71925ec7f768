#pragma once
// The texts the drawing sheet writes to the project output.

enum SheetTextId : unsigned {
    IDS_TEMPLATES_SCALED_DOWN = 31099, // "The templates were automatically scaled down ..."
    IDS_CURRENT_SCALE_FACTOR = 31200,  // "Current scale factor is: %f"
};

// Registers the English texts once; safe to call from any thread.
void RegisterSheetTexts();
