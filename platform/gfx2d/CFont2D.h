#pragma once
// A font as the drawing code names it: family, size in world units (pixels
// on screen) and style bits. The family is mapped to an installed face only
// when text is laid out, so stored names survive on machines without them.

#include <string>

struct CFont2D {
    std::string family;
    float size = 12.0f;
    int style = 0; // FONT_STYLE_* bits

    bool operator==(const CFont2D&) const = default;

    // The families, best first, that the text layout asks for: the installed
    // twin of a well-known face, then the general faces that also hold CJK glyphs.
    std::string InstalledFamilies() const;
};
