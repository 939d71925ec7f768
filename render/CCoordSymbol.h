#pragma once
// The small coordinate-system symbol in a corner of the 3D display: three
// arrows, the solid letters X, Y and Z and a box at the origin, each part
// with its own ident so that picking it can turn the view to that direction.
// Ordinary geometry built once at start-up and drawn with Draw.

#include "geometry/core/GeoType.h"

#include <array>
#include <memory>
#include <string>

class CBezSurf;
class CGroupArray;

// Idents of the symbol's parts.
enum ECoordSymbolIdent : GeoIdent {
    SYMBOL_ARROW_X = 2,
    SYMBOL_ARROW_Y = 3,
    SYMBOL_ARROW_Z = 4,
    SYMBOL_LETTER_X = 5,
    SYMBOL_LETTER_Y = 6,
    SYMBOL_LETTER_Z = 7,
    SYMBOL_BOX_RIGHT = 8,
    SYMBOL_BOX_TOP = 9,
    SYMBOL_BOX_FRONT = 10,
    SYMBOL_BOX_LEFT = 11,
    SYMBOL_BOX_BOTTOM = 12,
    SYMBOL_BOX_BACK = 13,
};

struct SBoxRecord {
    double sizeX = 0.0; // half sizes of the cuboid centred on the origin
    double sizeY = 0.0;
    double sizeZ = 0.0;
    std::string name;
    // Face idents in the order Top, Bottom, Left, Right, Front, Back.
    std::array<GeoIdent, 6> idents{};
};

// An arrow along +X of the length, as a surface of revolution: a shaft of
// radius 0.05 of the length up to 0.7 of it, then a head of radius 0.1
// ending in a point.
CBezSurf* CreateArrowSurface(double size, const std::string& name);
// Six flat faces of the cuboid, in the order Front, Back, Left, Right, Top,
// "Bottom " (the stored face names keep that trailing blank), facing outwards.
CGroupArray* CreateBoxGroup(const SBoxRecord& box);
// The whole symbol of the size (arrow length), tessellated; owned by the caller.
CGroupArray* CreateBuiltinSymbols(double size);

// The process's one symbol: made at start-up (once the clipboard is set
// up), drawn by every CAD view, deleted at exit. UI thread only.
class CCoordSymbol {
public:
    // Builds the symbol unless it exists; returns it.
    static CGroupArray* Create(double size = 100.0);
    // The symbol, or null before Create and after Destroy.
    static CGroupArray* Get();
    static void Destroy();

private:
    static std::unique_ptr<CGroupArray>& Instance();
};
