#pragma once
// Width of a dimension text for its text box. By default every character
// counts 0.65 of the text height, which keeps the boxes of the drawing the
// same on every machine and without any font installed; a program that wants
// the boxes of the real faces installs a measure (see CGraphicsTextMeasure).
// Dimensions are built on several threads at once: the measure is read
// atomically and must itself be callable from any thread.

#include <string_view>

// Width of the text at the given text height (both in the same unit).
using DimensionTextMeasureFn = double (*)(std::string_view text, double height);

// Number of characters (code points) of a UTF-8 text; each byte of a broken
// sequence counts as one character.
int CountTextCharacters(std::string_view text);

// n x 0.65 x height, n the character count.
double PerCharacterTextWidth(std::string_view text, double height);

// Installs a measure; null restores the per-character rule.
void SetDimensionTextMeasure(DimensionTextMeasureFn measure);
// Width through the installed measure.
double MeasureDimensionText(std::string_view text, double height);
