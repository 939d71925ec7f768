#pragma once
// Lines and texts of the sheet's frame, page border, folding and staple
// marks and title block. Their colours name entries of the colour setup rather
// than RGB values, so screen and printer follow the user's setup.

#include <cstdint>
#include <string>

class CBemText;
class CGeo;

// Colour-setup entry 24 (sheet and contour lines) and 23 (texts).
constexpr std::uint32_t kSheetLineColor = 0x01000018;
constexpr std::uint32_t kSheetTextColor = 0x01000017;

// Text placement codes: centred on the baseline, centred on the bottom
// edge, left and bottom edges on the anchor.
constexpr std::uint32_t kSheetTextCentredBaseline = 30;
constexpr std::uint32_t kSheetTextCentredBottom = 14;
constexpr std::uint32_t kSheetTextLeftBottom = 8;

// Line types of sheet lines.
constexpr int kSheetLineThin = 1;
constexpr int kSheetLineThick = 2;
constexpr int kSheetLineDashed = 6;

// Gives the entity and everything below it the line type and the
// sheet-line colour (a composite's own colour word does not reach its edges).
void StyleSheetLine(CGeo& entity, int lineType);
// Gives the entity and everything below it the sheet-line colour.
void ColorSheetLine(CGeo& entity);

// A sheet text at (x, y) with its geometry built; owned by the caller.
CBemText* NewSheetText(double x, double y, const std::string& text, double height, std::uint32_t align,
                       double lift);
