#pragma once
// The sketch page's dimension dialog without its windows: it shows one
// dimension's value and sends every applied or spun value to the view,
// which applies it to the sketch. Closing it (Cancel, or another window
// taking the focus) sends nothing: a typed value that was never applied is
// dropped.

#include "Lumo_Dialog/api/FloatEditFormat.h"

#include <cstdint>
#include <functional>
#include <string>

class CDimensionDialogModel {
public:
    enum Message : unsigned {
        kValue = 0x8009, // wParam the dimension id, the double the new value
    };
    using Post = std::function<void(Message message, std::int64_t wParam, double value)>;

    static constexpr double kStep = 0.1;

    explicit CDimensionDialogModel(Post post);

    // What the sketcher asks to show: the dimension, its value, the limits
    // of its kind and the old value's text after "Old value".
    void Open(std::int32_t dimensionId, double value, double lower, double upper, const std::string& oldValueSuffix);

    std::string GetOldValueText() const { return "Old value" + m_oldValueSuffix; }
    double GetValue() const { return m_value; }
    double GetLastApplied() const { return m_lastApplied; }
    std::int32_t GetDimensionId() const { return m_dimensionId; }
    const SFloatEditLimits& GetLimits() const { return m_limits; }
    bool IsOpen() const { return m_open; }

    bool Enter(double value);
    // One click of the up-down buttons: the new value goes to the view at
    // once; false (nothing sent) when the step leaves the limits.
    bool Spin(int delta);
    // False (nothing sent) for a value outside the limits.
    bool Apply(double editValue);
    void Cancel() { m_open = false; }
    void Deactivated() { Cancel(); }

private:
    void Send(double value);

    Post m_post;
    SFloatEditLimits m_limits{true, 0.1, 1000.0};
    double m_value = 0.0;
    double m_lastApplied = 0.0;
    std::int32_t m_dimensionId = 0;
    std::string m_oldValueSuffix;
    bool m_open = false;
};
