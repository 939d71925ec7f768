#pragma once
// Layouts 3 to 6: the product's side view at the top left of the frame, the
// cross-sections of its roll positions in rows below it, out of the title
// block's way.

#include "drawing/sheet/SheetArrangement.h"

class ProductRowsArrangement : public SheetArrangement {
public:
    using SheetArrangement::SheetArrangement;
    bool Place() override;
};
