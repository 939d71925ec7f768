#pragma once
// The drawing surface handed to every paint routine of the CAD view: the
// window's paint, an image or a printed page.

#include <cstdint>

class CGraphics2D;

struct SInterface {
    enum Flags : uint32_t {
        kPrinterColors = 0x1, // use the printer colour setup
    };

    uint32_t reserved = 0;
    // Where the frame ends up. A graphics of the window target receives the
    // GL frame directly; any other target gets a copy of the rendered pixels.
    CGraphics2D* graphics = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    // Printing only, else 0.
    int32_t pageWidthMm = 0;
    int32_t pageHeightMm = 0;
    int32_t marginLeft = 0;
    int32_t marginTop = 0;
    int32_t marginRight = 0;
    int32_t marginBottom = 0;
    // The print job's information; null on screen and for images.
    const void* printInfo = nullptr;
    uint32_t flags = 0;

    bool UsesPrinterColors() const { return printInfo != nullptr || (flags & kPrinterColors) != 0; }
};
