#pragma once
// Checks of pictures the program draws: how much of one is inked, and how
// many pixels tell two apart (so that no two pictures of a set look alike).

#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CImage2D.h"

#include <algorithm>
#include <cstdlib>

namespace picturetest {

// Pixels more than a quarter opaque.
inline int CountInked(const CImage2D& image)
{
    int inked = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            inked += AlphaOf(image.GetPixel(x, y)) > 64 ? 1 : 0;
    return inked;
}

// Pixels whose colour or alpha differ by more than 40 in some channel.
inline int CountDiffering(const CImage2D& a, const CImage2D& b)
{
    int differing = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            const ARGB p = a.GetPixel(x, y), q = b.GetPixel(x, y);
            int worst = 0;
            for (int shift : {0, 8, 16, 24})
                worst = std::max(worst, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
            differing += worst > 40 ? 1 : 0;
        }
    return differing;
}

} // namespace picturetest
