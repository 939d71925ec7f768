#pragma once
// Dimension text widths measured with the faces the 2D layer draws with,
// for programs that want text boxes that follow the real glyphs instead of
// the per-character rule. Headless: it lays the text out on a small image of
// its own.

#include <string_view>

class CGraphicsTextMeasure {
public:
    // The face dimension texts are drawn with.
    static constexpr const char* kFamily = "Arial";

    // Width of the text with the face's em size equal to the height.
    static double Measure(std::string_view text, double height);
    // Makes every dimension measure its texts this way.
    static void Install();
};
