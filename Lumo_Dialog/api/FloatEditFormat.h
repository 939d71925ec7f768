#pragma once
// The rules of the numeric edit of the small dialogs: how a value shows, how
// a typed text reads (the words for the smallest and largest number, limits)
// and where a spin step lands. Locale-free both ways.

#include <string>
#include <string_view>

enum FloatEditState : int {
    FLOATEDIT_VALID = 0,
    FLOATEDIT_NOT_A_NUMBER = 2,
    FLOATEDIT_BELOW_MINIMUM = 3,
    FLOATEDIT_ABOVE_MAXIMUM = 4,
};

struct SFloatEditLimits {
    bool rangeCheck = false;
    double minimum = 0.0;
    double maximum = 0.0;
};

struct SFloatEditRead {
    int state = FLOATEDIT_VALID;
    double value = 0.0; // meaningful when the state is valid
};

// -DBL_MAX shows as "Minimum", DBL_MAX as "Maximum". A value within 10^-p
// (1e-6 for p <= 0) of a non-zero whole number shows as that whole number;
// else precision 0 gives six decimals, a negative one up to 12 significant
// digits, a positive one p decimals less one trailing zero.
std::string FormatFloatEditValue(double value, int precision);

// Reads an edit text: the words Minimum/Min and Maximum/Max in any case, else
// a decimal number; a text that is no number, or the largest double itself
// typed as digits, is FLOATEDIT_NOT_A_NUMBER.
SFloatEditRead ReadFloatEditText(std::string_view text, const SFloatEditLimits& limits);

// The message for a failed read: "Invalid number", "Value must be higher
// than %d." or "Value must be smaller than %d." with the limit as a whole
// number. Empty for a valid state.
std::string FloatEditErrorText(int state, const SFloatEditLimits& limits);
// The caption of the error box.
std::string FloatEditErrorCaption();

// The value after `delta` steps from `value` snapped to the step grid.
double SnapFloatEditStep(double value, double step, int delta);
// Whether `delta` steps from `value` stay within [minimum, maximum]; 0 steps
// always may.
bool CanStepFloatEdit(double value, double step, int delta, const SFloatEditLimits& limits);
