#pragma once
// The pictures of the explorer's rows: one small drawing per entry kind,
// curve type, geometry type and cross-section shape, and the state pictures
// at the right end of a row (hidden, current profile, symmetry quadrants,
// distribution scheme, screen and printer use). They are drawn with the 2D
// layer on a 25-unit square and kept in the picture cache under their
// picture numbers, so the tree and anything else asks the cache for them.

#include "platform/gfx2d/CImage2D.h"

#include <cstdint>
#include <vector>

// Every picture number the explorer shows.
const std::vector<std::int32_t>& ExplorerPictureIds();

// The picture of the number drawn on a square of `side` pixels; an empty
// image for a number the explorer does not know or a side below 1.
CImage2D DrawExplorerPicture(std::int32_t id, int side);

// Makes every picture known to the picture cache, drawn at `side` pixels when
// first used. Only the first call counts, so the window, which knows the
// screen's density, calls it before anything else asks.
void RegisterExplorerPictures(int side = 25);
