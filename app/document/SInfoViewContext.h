#pragma once
// What the information view needs of the surface it is built for: whether
// it is printed (and which page), the page height in device units and in
// millimetres with the top and bottom margins, the width the report may
// take, the application's UI scale,
// and a graphics to measure rows with when printing.

class CGraphics2D;

struct SInfoViewContext {
    bool printing = false;
    int page = 1; // printed page, counted from 1
    double pageHeightDevice = 0.0;
    double pageHeightMm = 0.0;
    double marginTopDevice = 0.0;
    double marginBottomDevice = 0.0;
    double uiScale = 1.0;
    // The width the report may take, in device units (the window's, or the
    // printed page's between its margins); 0: as wide as it likes.
    double availableWidthDevice = 0.0;
    CGraphics2D* graphics = nullptr; // measures rows when printing; may be null on screen
};
