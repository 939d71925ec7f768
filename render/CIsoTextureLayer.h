#pragma once
// A grid of float iso values, row major: one layer of the iso texture map or
// one 32 x 32 patch of it.

#include <cstddef>
#include <vector>

class CIsoTextureLayer {
public:
    CIsoTextureLayer() = default;
    // A width x height grid of zeros.
    CIsoTextureLayer(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_width > 0 ? static_cast<int>(m_values.size()) / m_width : 0; }
    float& At(int column, int row) { return m_values[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_width) + column]; }
    float At(int column, int row) const { return m_values[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_width) + column]; }
    const std::vector<float>& Values() const { return m_values; }
    std::vector<float>& Values() { return m_values; }

    // Writes the patch with its top-left at (x, y), leaving out the columns
    // and rows that fall outside this grid.
    void CopyPatch(int x, int y, const CIsoTextureLayer& patch);
    // The 32 x 32 block with its top-left at (x, y); parts outside this grid
    // read as 0.
    CIsoTextureLayer ExtractPatch(int x, int y) const;
    // 0 reverses every row, 1 the order of the rows; other values do nothing.
    void Mirror(int direction);
    // Keeps the values of the overlapping area, 0 elsewhere.
    void Resize(int width, int height);

private:
    int m_width = 0;
    std::vector<float> m_values;
};
