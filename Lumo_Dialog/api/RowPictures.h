#pragma once
// The picture strips of the grid's picture rows, drawn by the program: the
// cross-section shapes of the shape list (903), the copy and delete pictures
// of a curve point's buttons (904 small, 905 large), the skews of an
// asymmetric finished part (907 top, 906 bottom) and the raw-material
// sections (908). A strip holds its images side by side, each
// RowPictureImageWidth wide and as high as the strip; the grid cuts them by
// index. They are kept in the picture cache under their numbers.

#include "platform/gfx2d/CImage2D.h"

#include <cstdint>
#include <vector>

inline constexpr uint32_t kPicCrossSections = 903;
inline constexpr uint32_t kPicPointButtonsSmall = 904;
inline constexpr uint32_t kPicPointButtonsLarge = 905;
inline constexpr uint32_t kPicBottomSkews = 906;
inline constexpr uint32_t kPicTopSkews = 907;
inline constexpr uint32_t kPicRawMaterials = 908;

// Every strip number the grid draws.
const std::vector<uint32_t>& RowPictureIds();

// The width of one image of the strip; 0 for a number the grid draws none for.
int RowPictureImageWidth(uint32_t id);
// The number of images in the strip; 0 for an unknown number.
int RowPictureCount(uint32_t id);

// The whole strip; an empty image for an unknown number.
CImage2D DrawRowPictureStrip(uint32_t id);

// Makes every strip known to the picture cache (drawn on first use); only
// the first call does anything.
void RegisterRowPictures();
