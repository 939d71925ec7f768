// The EDX file object: construction and the colour table shared by the
// reader and the writer.
#include "Lumo_Interface/edx/CEdxFile.h"

#include "geometry/core/GeoType.h"

#include <array>
#include <climits>
#include <utility>

namespace {

struct SRgb {
    int r, g, b;
};

// The position in the table is the colour index, so the order of the entries must stay.
constexpr std::array<SRgb, 16> kEdxColors = {{
    {255, 255, 255}, {102, 255, 255}, {255, 0, 0},   {255, 0, 171},  {0, 255, 0},    {128, 0, 255},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255}, {255, 0, 84},   {255, 171, 0},  {191, 255, 0},
    {0, 255, 148},   {0, 148, 255},   {89, 166, 166}, {156, 201, 201},
}};

} // namespace

CEdxFile::CEdxFile(std::string path) : m_path(std::move(path))
{
    // The name after the last folder separator of either kind.
    const std::size_t separator = m_path.find_last_of("/\\");
    // A path ending in a separator gives an empty name.
    m_fileName = separator == std::string::npos ? m_path : m_path.substr(separator + 1);
}

std::uint32_t CEdxFile::ColorOfIndex(int index)
{
    // Indices out of range are clamped: -3 reads entry 0 and 20 reads entry 15.
    const SRgb& c = kEdxColors[std::size_t(index < 0 ? 0 : index > 15 ? 15 : index)];
    // Entry 1, (102, 255, 255), packs to 0xFFFF66.
    return std::uint32_t(c.r) | (std::uint32_t(c.g) << 8) | (std::uint32_t(c.b) << 16);
}

int CEdxFile::NearestColorIndex(std::uint32_t color)
{
    if (color & kColorSetupBit)
        return 0;
    const int r = int(color & 0xFF), g = int((color >> 8) & 0xFF), b = int((color >> 16) & 0xFF);
    int best = 0;
    int bestDistance = INT_MAX;
    for (std::size_t i = 0; i < kEdxColors.size(); ++i) {
        const SRgb& c = kEdxColors[i];
        // At most 3 * 255 * 255 = 195075, well within int. Black lands on entry 14 at 63033, ahead
        // of pure red, green and blue at 65025.
        const int d = (c.r - r) * (c.r - r) + (c.g - g) * (c.g - g) + (c.b - b) * (c.b - b);
        if (d == 0)
            return int(i);
        // The strict comparison is what keeps the first of equally near entries.
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}
