#pragma once
// Iso quantities of surfaces: kinks across knot lines, curvatures along the
// evaluation frame, principal curvatures and draft angles, sampled 32 x 32
// per patch into the iso texture of a surface's mesh for the iso-colour
// display.
//
// The mesh, its texture tiles and the conversion into displayed values
// belong to the tessellation and the renderer above this folder; they reach
// the surface through the hooks below, installed at start-up. Until then no
// surface can show iso values, while the raw quantities
// (CSurface::EvalIsoQuantity) and the tile sampling (CSurface::FillIsoTiles)
// work on their own.

#include <utility>
#include <vector>

class CTrirep;

// Iso modes as the view's iso-mode table numbers them.
using IsoMode = int;
inline constexpr IsoMode kIsoKinksU = 1;
inline constexpr IsoMode kIsoKinksV = 2;
inline constexpr IsoMode kIsoKinksUV = 3;
inline constexpr IsoMode kIsoRadiusU = 4;          // 5, 6: concave, convex
inline constexpr IsoMode kIsoRadiusV = 7;          // 8, 9: concave, convex
inline constexpr IsoMode kIsoRadiusUV = 10;        // 11, 12: concave, convex
inline constexpr IsoMode kIsoDraftAngle = 13;
inline constexpr IsoMode kIsoProductDraftAngle = 18;
inline constexpr IsoMode kIsoFlashRadius = 19;
inline constexpr IsoMode kIsoImprDraftAngle = 20;

// Samples per patch and direction; a tile holds kIsoTileSize^2 floats, the
// value of (u sample a, v sample b) at b * kIsoTileSize + a.
inline constexpr int kIsoTileSize = 32;

struct SIsoValueHooks {
    // Whether the mesh holds vertices.
    bool (*trirepHasVertices)(const CTrirep& mesh) = nullptr;
    // The mode the mesh's iso texture was computed for, and recording it.
    int (*trirepIsoMode)(const CTrirep& mesh) = nullptr;
    void (*setTrirepIsoMode)(CTrirep& mesh, int mode) = nullptr;
    // Writes the texture layer of every patch cell into layers (nu x nv,
    // element row * nu + column, -1 for none); false when the mesh has no
    // tiles to give.
    bool (*assignTextureTiles)(CTrirep& mesh, std::vector<int>& layers, int nu, int nv) = nullptr;
    // The displayed value of a raw pair for the view's current iso mode.
    // Without it the first raw value is shown.
    float (*toDisplayValue)(double a, double b) = nullptr;
    // Stores one tile in its layer of the iso texture map; called from
    // worker threads, so the map serialises it.
    void (*storeTile)(CTrirep& mesh, int layer, const float* tile) = nullptr;
};

// The installed hooks (all null until installed).
SIsoValueHooks& IsoValueHooks();

// The role rule of the iso display on the low 13 bits of an ident: exactly
// one of bits 0 and 1, at least one of bits 2 and 3, at least one of bits 4
// and 5, none of bits 6, 7, 9, 10, 11, 12, and bit 8 only with bit 1.
bool IsIsoIdentAllowed(int ident);
