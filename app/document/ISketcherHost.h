#pragma once
// What the sketcher record asks of the CAD view above it: the 2D mapping of
// the active view (client pixels to sketch millimetres) and the dimension
// dialog. The view installs the host; without one (tests, tools) points map
// to the sketch origin and no dialog opens.

#include <cstdint>
#include <string>

// client x = originX + scale * x, client y = originY - scale * y.
struct SSketchMapping {
    double originX = 0.0;
    double originY = 0.0;
    double scale = 1.0;
};

// Everything the dimension dialog shows, decided by the sketcher.
struct SDimensionDialogRequest {
    std::int32_t dimensionId = 0;
    double value = 0.0;
    double lower = 0.0;
    double upper = 0.0;
    // The "Old value" label's addition: a blank and the value, one decimal.
    std::string oldValueSuffix;
    // Client point the dialog is shown beside (its left edge 10 pixels to the
    // right, its bottom at the point's height).
    int x = 0;
    int y = 0;
};

class ISketcherHost {
public:
    virtual ~ISketcherHost() = default;
    // The active CAD view's mapping; false without an active view.
    virtual bool GetSketchMapping(SSketchMapping& mapping) = 0;
    // Opens the modeless dimension dialog; false when none could be opened.
    virtual bool ShowDimensionDialog(const SDimensionDialogRequest& request) = 0;
};

// Installs the host (not owned); null removes it.
void SetSketcherHost(ISketcherHost* host);
ISketcherHost* GetSketcherHost();
