#pragma once
// The size and printable area of one printed page, as the print path hands
// it to the view.

struct PageGeometry {
    int pageWidthPx = 0;
    int pageHeightPx = 0;
    int pageWidthMm = 0;
    int pageHeightMm = 0;
    // Offset of the printable area on the paper, in pixels.
    int offsetX = 0;
    int offsetY = 0;
    // Margins in pixels, applied once by the view.
    int marginLeft = 0;
    int marginTop = 0;
    int marginRight = 0;
    int marginBottom = 0;
};
