#pragma once
// A drawing too long for any page even at the smallest scale (the side view
// of a workpiece tens of metres long) goes onto the sheet in pieces, each no wider
// than a page's frame: the pieces are cut where no text stands, their lines
// are the drawing's drawn lines clipped to the piece, and each piece keeps
// the dimensions that lie wholly inside it (one crossing a cut is left out).

#include <memory>
#include <vector>

class CSchablone;

// The pieces of the drawing (in its own coordinates, millimetres of paper)
// no wider than the width, left to right; none when the drawing is no wider.
std::vector<std::unique_ptr<CSchablone>> CutIntoPieces(const CSchablone& drawing, double width);
