#pragma once
// A surface's colour per patch: a grid of colour cells, one per patch, that
// the surface carries with it (copies of the surface keep it). The draw path
// shows it as a texture whose texels follow the patch boundaries exactly.
// Whoever fills the grid decides its size.

#include "geometry/core/CAttachment.h"
#include "render/PatchColorResample.h"

#include <vector>

class CSurface;

class CPatchColorAttachment final : public CAttachment {
public:
    CPatchColorAttachment() = default;
    bool IsCopyable() const override { return true; }
    CAttachment* Clone() const override { return new CPatchColorAttachment(*this); }

    // The surface's colour texture, width x height cells row major (the
    // draw path asks for 1024 x 1024); all zero when the grid does not
    // cover the surface's patches.
    std::vector<PatchColorCell> Texels(const CSurface& surface, int width = 1024, int height = 1024) const;

    // Cells per grid row; the grid holds its rows one after the other.
    int gridWidth = 0;
    std::vector<PatchColorCell> grid;
    // Patches counted by the knot ranges instead of the span counts.
    bool byKnotRange = false;
};
