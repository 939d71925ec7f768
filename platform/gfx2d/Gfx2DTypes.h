#pragma once
// Plain value types of the 2D drawing layer: points, rectangles, colours and
// the enumerations that pens and string formats use.

#include <cstdint>

struct SPointF {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const SPointF&) const = default;
};

struct SRectF {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    float Right() const { return x + w; }
    float Bottom() const { return y + h; }
    bool operator==(const SRectF&) const = default;
};

// An affine transform of the plane: x' = xx x + xy y + x0, y' = yx x + yy y + y0.
struct SMatrix2D {
    double xx = 1.0;
    double yx = 0.0;
    double xy = 0.0;
    double yy = 1.0;
    double x0 = 0.0;
    double y0 = 0.0;
    bool operator==(const SMatrix2D&) const = default;
};

// Outcome of a drawing call that can fail. A failing call keeps its status in
// the graphics and returns; drawing goes on with the next call.
enum class EGfxStatus : uint8_t {
    Ok,
    GenericError,     // the target reported an error
    InvalidParameter, // a coordinate or size is not finite, a transform is singular
    WrongState,       // the graphics has no target
};

// Colours are 0xAARRGGBB.
using ARGB = uint32_t;

constexpr ARGB MakeARGB(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    return (static_cast<ARGB>(a) << 24) | (static_cast<ARGB>(r) << 16) | (static_cast<ARGB>(g) << 8) |
           static_cast<ARGB>(b);
}
constexpr uint8_t AlphaOf(ARGB c) { return static_cast<uint8_t>(c >> 24); }
constexpr uint8_t RedOf(ARGB c) { return static_cast<uint8_t>(c >> 16); }
constexpr uint8_t GreenOf(ARGB c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t BlueOf(ARGB c) { return static_cast<uint8_t>(c); }

// A stored 0x00BBGGRR colour as an opaque ARGB colour.
constexpr ARGB ARGBFromColorRef(uint32_t bgr)
{
    return MakeARGB(255, static_cast<uint8_t>(bgr), static_cast<uint8_t>(bgr >> 8), static_cast<uint8_t>(bgr >> 16));
}

enum class EDashStyle : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot };
enum class ELineCap : uint8_t { Flat, Round, Square, ArrowAnchor };
enum class ELineJoin : uint8_t { Miter, Bevel, Round };

// Font style bits.
enum : int {
    FONT_STYLE_REGULAR = 0,
    FONT_STYLE_BOLD = 1,
    FONT_STYLE_ITALIC = 2,
    FONT_STYLE_UNDERLINE = 4,
    FONT_STYLE_STRIKEOUT = 8,
};

// Where a text stands against its anchor point or inside its layout rectangle.
enum class ETextAlign : uint8_t { Near, Center, Far };

struct SStringFormat {
    ETextAlign align = ETextAlign::Near;     // horizontal
    ETextAlign lineAlign = ETextAlign::Near; // vertical: Near puts the top at the anchor
    float angleDeg = 0.0f;                   // turned clockwise on screen about the anchor
    bool wrap = true;                        // inside a layout rectangle: break at words
};
