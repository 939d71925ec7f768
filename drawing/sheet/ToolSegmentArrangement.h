#pragma once
// Layouts 0 to 2: the tool centre section and the tool front view side by
// side at the top left of the frame, the product side view below them, the
// tool cross-sections right of the tool views and then below the side view,
// all clear of the title block. A page whose cross-sections do not all fit
// fails, so that the sheet shrinks the drawings or continues the page.

#include "drawing/sheet/SheetArrangement.h"

class ToolSegmentArrangement : public SheetArrangement {
public:
    using SheetArrangement::SheetArrangement;
    bool Place() override;
};
