#pragma once
// The two small dialogs of the sketch page, opened by the CAD view but made
// by the window layer above it. Both are modeless and talk back only through
// the program's messages (scale: 0x8006-0x8008, dimension: 0x8009), which
// reach the view as OnSketcherMessage.

#include "app/document/ISketcherHost.h"

class ISketchDialogs {
public:
    virtual ~ISketchDialogs() = default;
    // The scale dialog for a measurement along X (direction 1) or Y (2),
    // shown at the client point; false when it could not be opened.
    virtual bool ShowScaleDialog(int direction, int x, int y) = 0;
    // The dimension dialog as the sketcher asks for it.
    virtual bool ShowDimensionDialog(const SDimensionDialogRequest& request) = 0;
};
