#pragma once
// What the view hands the diagram to paint: the graphics (page unit
// pixels), the page in pixels and millimetres, the margins, and whether the
// page is printed or should look like a printed one.

class CGraphics2D;

struct SMassDisPaintContext {
    CGraphics2D* graphics = nullptr;
    int pageWidth = 0; // pixels
    int pageHeight = 0;
    double pageWidthMm = 0.0; // used when printing
    double pageHeightMm = 0.0;
    int marginLeft = 0; // pixels
    int marginTop = 0;
    int marginRight = 0;
    int marginBottom = 0;
    bool printing = false;          // the page goes to a printer
    bool printerAppearance = false; // on screen, drawn with the printer's setup font
};
