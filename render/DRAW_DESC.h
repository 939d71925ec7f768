#pragma once
// What every caller of the draw path fills: the pass, OpenGL or 2D output,
// colours, instancing state, and the render context with its current
// program.

#include "geometry/core/CVertex.h"

class CGLProgram;
class CGLRenderContext;
class CGraphics2D;
struct CPen2D;
struct CSolidBrush;

enum DrawMode : int {
    DRAW_MODE_GL = 2,
    DRAW_MODE_2D = 4,
};

enum DrawDescFlag : int {
    DRAW_HIDDEN_TOO = 1,      // entities that are not visible, as wires
    DRAW_PATCH_COLORS = 2,    // per-vertex colours (s_getPatchColor)
    DRAW_SHADED_SHOWN = 4,    // wires of surfaces take the over-shaded colour
};

struct DRAW_DESC {
    int pass = 0;
    int mode = DRAW_MODE_GL;
    unsigned colorSetup = 0;
    int flags = 0;
    int instanceOffset = 0;
    CVertex uvOffset;
    CVertex instanceUVOffset;
    int instanceCount = 1;
    CGLRenderContext* renderContext = nullptr;
    CGLProgram* program = nullptr;
    CGraphics2D* graphics = nullptr;
    // 2D mode: the pen and brush the colour rules chose for the entity.
    const CPen2D* pen = nullptr;
    const CSolidBrush* brush = nullptr;

    // Makes the program of the current pass current (with its polygon
    // offset, the iso upload and the colour subroutine) and stores it in
    // `program`. Nothing without a render context.
    void BindPassProgram();
};

// The pass of a display-style bit: 1 -> 1, 2 -> 2, 4 -> 3, ... 128 -> 8;
// anything else 0.
int BitFlagToIndex(unsigned bit);
