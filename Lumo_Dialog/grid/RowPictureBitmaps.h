#pragma once
// The images of the grid's picture strips (drawn by the program and kept in
// the picture cache) as bitmaps for the rows to paint: cut from their strip,
// fitted to a height, greyed for a disabled row, made once and kept.

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>

#include <cstdint>

// One image of a strip: its number and the width of each of its images.
struct SRowPicture {
    uint32_t stripId = 0;
    int imageWidth = 0;
    int index = -1;
};

// The size of the whole strip; (0, 0) when it has no picture.
wxSize RowPictureStripSize(uint32_t stripId);

// The width of one image of a strip cut into `count` images: the strip's own
// image width when the grid draws it, else an equal share.
int RowPictureImageWidth(uint32_t stripId, int count);

// The image size of a strip's images; (0, 0) when the strip has no picture
// or the image width is not positive.
wxSize RowPictureSize(uint32_t stripId, int imageWidth);

// The image as high as `height` (its own size for 0) with its proportions
// kept; greyed when `disabled`. An invalid bitmap when there is no such image.
wxBitmap RowPictureBitmap(const SRowPicture& picture, int height, bool disabled);

// Draws the image at the left of `rect`, as high as the rectangle (never
// larger than the image) and centred on it vertically; returns the width
// drawn, 0 when there was nothing to draw.
int DrawRowPicture(wxDC& dc, const SRowPicture& picture, const wxRect& rect, bool disabled);
