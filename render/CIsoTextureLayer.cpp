/*
 * Keeps a grid of floats row by row and pastes, cuts out, mirrors and resizes it. Patches may hang
 * over the edges: cells that fall outside are dropped when pasting and stay 0 when cutting out.
 * Resize relies on the same clipping.
 */
#include "render/CIsoTextureLayer.h"

#include <algorithm>

namespace {
constexpr int kPatch = 32;
}

CIsoTextureLayer::CIsoTextureLayer(int width, int height)
    : m_width(std::max(0, width)), m_values(static_cast<size_t>(std::max(0, width)) * std::max(0, height), 0.f)
{
}

void CIsoTextureLayer::CopyPatch(int x, int y, const CIsoTextureLayer& patch)
{
    const int height = Height();
    for (int k = 0; k < patch.Height(); ++k) {
        const int row = y + k;
        if (row < 0 || row >= height)
            continue;
        for (int i = 0; i < patch.Width(); ++i) {
            // With x = -3 the patch columns 0 to 2 are dropped and column 3 lands in column 0.
            const int column = x + i;
            if (column >= 0 && column < m_width)
                At(column, row) = patch.At(i, k);
        }
    }
}

CIsoTextureLayer CIsoTextureLayer::ExtractPatch(int x, int y) const
{
    CIsoTextureLayer patch(kPatch, kPatch);
    const int height = Height();
    for (int i = 0; i < kPatch; ++i)
        for (int j = 0; j < kPatch; ++j)
            if (y + i >= 0 && y + i < height && x + j >= 0 && x + j < m_width)
                patch.At(j, i) = At(x + j, y + i);
    return patch;
}

void CIsoTextureLayer::Mirror(int direction)
{
    const int height = Height();
    // 0 swaps left and right, 1 swaps top and bottom, and other values change nothing.
    if (direction == 0) {
        for (int r = 0; r < height; ++r)
            std::reverse(m_values.begin() + static_cast<long>(r) * m_width,
                         m_values.begin() + static_cast<long>(r + 1) * m_width);
    } else if (direction == 1) {
        // Stops at half the height, or the rows would be swapped back. Of 5 rows, 0 trades with 4,
        // 1 with 3, and 2 stays.
        for (int r = 0; r < height / 2; ++r)
            std::swap_ranges(m_values.begin() + static_cast<long>(r) * m_width,
                             m_values.begin() + static_cast<long>(r + 1) * m_width,
                             m_values.begin() + static_cast<long>(height - 1 - r) * m_width);
    }
}

void CIsoTextureLayer::Resize(int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == m_width && height == Height())
        return;
    // Cell (0, 0) keeps its place; added cells are 0 and cells beyond the new size are lost.
    CIsoTextureLayer grown(width, height);
    grown.CopyPatch(0, 0, *this);
    *this = std::move(grown);
}
