#pragma once
// What the curve-shift popup does, without its windows: a shift that is
// previewed while the user drags, steps or types, applied on request, and
// withdrawn (a preview of 0) when the popup closes. The popup's owner turns
// the posts into the program's apply and preview messages.

#include "Lumo_Dialog/api/FloatEditFormat.h"

#include <functional>

class CMassShiftModel {
public:
    enum Message : unsigned {
        kApply = 0x8002,   // make the shift permanent
        kPreview = 0x8004, // show the curve shifted by this much
    };
    using Post = std::function<void(Message message, double shift)>;

    // The edit's settings the popup uses.
    static constexpr double kStep = 0.1;
    static constexpr SFloatEditLimits kLimits{true, -1000.0, 1000.0};
    // A slider position stands for a tenth of a unit.
    static constexpr double kSliderUnit = 0.1;

    explicit CMassShiftModel(Post post) : m_post(std::move(post)) {}

    double Shift() const { return m_shift; }

    // Takes a new shift and previews it; false when it is the current one.
    bool SetShift(double shift);
    // The thumb dragged to `position`: previews the shift plus the drag and
    // returns it (to show), the shift itself unchanged.
    double Track(int position);
    // The slider let go at, or stepped to, `position`: the shift moves by it
    // (the slider then goes back to 0).
    void Release(int position);
    // A spin step from the edit's value, snapped to the step grid; the edit
    // has checked the step is allowed.
    void Spin(int delta, double editValue);
    // Apply: posts the value to apply, then withdraws the preview.
    void Apply(double editValue);

private:
    Post m_post;
    double m_shift = 0.0;
};
