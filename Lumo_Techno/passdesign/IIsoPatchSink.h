#pragma once
// Where the iso colours of product bodies go: the renderer's texture patches
// of 32 x 32 values and its conversion of a raw value into the displayed
// number. The renderer installs its sink at start-up; until then the colours
// go to the iso texture map the meshes use.

class IIsoPatchSink {
public:
    virtual ~IIsoPatchSink() = default;
    // The displayed number of a raw value pair for the iso mode.
    virtual float ToDisplayValue(int mode, double a, double b) const = 0;
    // Stores one patch (value of u sample i, v sample j at j * 32 + i) under
    // its patch id. Called from several threads at once.
    virtual void StorePatch(int patchId, const float* tile) = 0;
};

// Installs the sink (not owned; null removes it).
void SetIsoPatchSink(IIsoPatchSink* sink);
IIsoPatchSink* GetIsoPatchSink();
