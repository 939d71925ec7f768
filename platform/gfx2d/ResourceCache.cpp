/*
 * Shares immutable fonts, brushes and pens by looking them up under the values that define them,
 * and shortens texts to a pixel width. Each cache is a static map inside its getter, and one mutex
 * guards all three during both search and insertion. The maps hold their entries through
 * unique_ptr, so the objects stay at their addresses while a map grows or rehashes. Text
 * shortening uses no cache and takes no lock; it only measures through the graphics it is given.
 */
#include "platform/gfx2d/ResourceCache.h"

#include "platform/gfx2d/CGraphics2D.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace {

// The mutex is not recursive: a function that holds it must not call one of the cached getters.
std::mutex& CacheMutex()
{
    static std::mutex m;
    return m;
}

// Float sizes are keyed by their bits so that equal sizes share one entry.
uint32_t BitsOf(float f)
{
    // Integer keys also keep the map's ordering valid for a NaN size, which compares false with
    // everything as a float. The price is that 0.0 and -0.0 get separate entries.
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

struct SLineTypePen {
    float width;
    EDashStyle dash;
};

SLineTypePen LineTypePenOf(unsigned lineType)
{
    switch (lineType) {
    case 2:
        return {0.35f, EDashStyle::Solid};
    case 3:
        return {1.5f, EDashStyle::Solid};
    case 4:
        return {2.0f, EDashStyle::Solid};
    case 5:
        return {4.0f, EDashStyle::Solid};
    case 6:
        return {0.175f, EDashStyle::Dash};
    case 7:
        return {0.35f, EDashStyle::Dash};
    case 8:
        return {0.175f, EDashStyle::Dot};
    case 9:
        return {0.35f, EDashStyle::Dot};
    case 10:
        return {0.175f, EDashStyle::DashDot};
    case 11:
        return {0.35f, EDashStyle::DashDot};
    default:
        return {0.175f, EDashStyle::Solid};
    }
}

// UTF-8 offsets of the first k code points.
size_t PrefixBytes(std::string_view text, size_t codePoints)
{
    // Steps over one lead byte and then its continuation bytes (10xxxxxx), so a cut never lands
    // inside a character. For a text whose characters take 1, 2 and 1 bytes, two code points give
    // offset 3. Asking for more code points than there are gives the full length.
    size_t i = 0, count = 0;
    while (i < text.size() && count < codePoints) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
        ++count;
    }
    return i;
}

size_t CountCodePoints(std::string_view text)
{
    // Counts the bytes that are not continuation bytes, which matches the steps PrefixBytes takes
    // in well-formed UTF-8.
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

} // namespace

const CFont2D* GetCachedGdiplusFont(std::string_view family, float size, int style)
{
    static std::map<std::tuple<std::string, uint32_t, int>, std::unique_ptr<CFont2D>> fonts;
    std::lock_guard lock(CacheMutex());
    auto key = std::make_tuple(std::string(family), BitsOf(size), style);
    auto it = fonts.find(key);
    if (it == fonts.end())
        it = fonts.emplace(key, std::make_unique<CFont2D>(CFont2D{std::string(family), size, style})).first;
    return it->second.get();
}

const CFont2D* GetCachedFontVariant(const CFont2D& font, float size, int style)
{
    // Takes no lock here, because GetCachedGdiplusFont locks the mutex itself and a second lock on
    // the same thread would deadlock.
    return GetCachedGdiplusFont(font.family, size < 0.0f ? font.size : size, style < 0 ? font.style : style);
}

const CSolidBrush* GetCachedSolidBrush(ARGB color)
{
    static std::unordered_map<ARGB, std::unique_ptr<CSolidBrush>> brushes;
    std::lock_guard lock(CacheMutex());
    // The lookup inserts an empty slot for a new colour, which is filled before the lock is
    // released, so no other thread sees it empty.
    auto& slot = brushes[color];
    if (!slot)
        slot = std::make_unique<CSolidBrush>(CSolidBrush{color});
    return slot.get();
}

CPen2D MakeLineTypePen(ARGB color, unsigned lineType, int capFlags)
{
    const SLineTypePen style = LineTypePenOf(lineType);
    CPen2D pen;
    pen.color = color;
    pen.width = style.width;
    pen.dash = style.dash;
    pen.startCap = (capFlags & 1) ? ELineCap::ArrowAnchor : ELineCap::Round;
    pen.endCap = (capFlags & 2) ? ELineCap::ArrowAnchor : ELineCap::Round;
    pen.join = ELineJoin::Bevel;
    return pen;
}

const CPen2D* GetCachedGdiplusPen(ARGB color, unsigned lineType, int capFlags)
{
    static std::map<std::tuple<ARGB, unsigned, int>, std::unique_ptr<CPen2D>> pens;
    std::lock_guard lock(CacheMutex());
    // The key holds the raw arguments, not the resulting style: line types 0 and 1 give equal pens
    // but separate entries. Pointers therefore cannot tell whether two pens look the same.
    auto& slot = pens[std::make_tuple(color, lineType, capFlags)];
    if (!slot)
        slot = std::make_unique<CPen2D>(MakeLineTypePen(color, lineType, capFlags));
    return slot.get();
}

std::string EllipsizeStringToWidth(const CGraphics2D& graphics, std::string_view text, int maxWidth,
                                   const CFont2D& font)
{
    if (text.empty() || graphics.MeasureString(text, font).w <= static_cast<float>(maxWidth))
        return std::string(text);
    // Widths grow with the prefix, so the longest prefix that fits is found
    // by bisection: long names cost a few measurements, not one per character.
    const size_t n = CountCodePoints(text);
    auto shortened = [&](size_t k) { return std::string(text.substr(0, PrefixBytes(text, k))) + "..."; };
    // The whole text is already known not to fit, so at least one code point is dropped when there
    // are two or more. With 10 code points the search starts with lo 1 and hi 9.
    size_t lo = 1, hi = n > 1 ? n - 1 : 1; // answer in [lo, hi]; 1 when nothing fits
    while (lo < hi) {
        // Rounds up so that the range shrinks on every pass: with lo 1 and hi 2 a midpoint rounded
        // down would be 1, and a fitting prefix would leave lo unchanged forever. From 1 to 9 the
        // first try is 5; if it fits, the next is 7.
        const size_t mid = lo + (hi - lo + 1) / 2;
        if (graphics.MeasureString(shortened(mid), font).w <= static_cast<float>(maxWidth))
            lo = mid;
        else
            hi = mid - 1;
    }
    return shortened(lo);
}
