#pragma once
// The sketch page's scale dialog without its windows: the user enters the
// real length of the distance just measured on the background picture along
// X or Y; Apply sends it to the view, Reset puts the picture back at the
// origin, Cancel ends the measuring tool. The dialog's owner turns the posts
// into the program's messages to the view.

#include "Lumo_Dialog/api/FloatEditFormat.h"

#include <cstdint>
#include <functional>
#include <string>

class CSketcherScaleModel {
public:
    enum Message : unsigned {
        kApply = 0x8006,  // wParam the direction (1 X, 2 Y), the double the length
        kReset = 0x8007,  // the picture's offset back to zero, tool off
        kCancel = 0x8008, // tool off
    };
    using Post = std::function<void(Message message, std::int64_t wParam, double value)>;

    static constexpr double kStep = 0.1;
    static constexpr SFloatEditLimits kLimits{true, -10000.0, 10000.0};

    // direction 1 measures along X, 2 along Y.
    CSketcherScaleModel(int direction, Post post);

    // "Direction X" or "Direction Y".
    std::string GetDirectionText() const;
    int GetDirection() const { return m_direction; }
    double GetValue() const { return m_value; }

    // The edit's value as typed (Enter or Space); true when it changed and
    // the edit shows it.
    bool Enter(double value);
    // One click of the up-down buttons; false (nothing changes) when the
    // step leaves the limits.
    bool Spin(int delta);
    void Apply(double editValue);
    void Reset();
    void Cancel();

private:
    int m_direction;
    Post m_post;
    double m_value = 0.0;
};
