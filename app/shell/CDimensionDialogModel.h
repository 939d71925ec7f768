#pragma once
// The dimension dialog of the sketch page without its window: it shows one
// dimension's value and sends every applied or spun value to the view,
// which applies it to the sketch. Closing it (Cancel, or another window
// taking the focus) sends nothing: a typed value that was never applied
// is dropped.

#include "app/shell/CSpinValue.h"
#include "app/shell/SketcherMessages.h"

#include <cstdint>
#include <string>

struct SDimensionDialogRequest;

class CDimensionDialogModel {
public:
    explicit CDimensionDialogModel(SketcherMessagePoster post);

    // Takes the sketcher's request: limits, value, old value and the id.
    void Open(const SDimensionDialogRequest& request);

    std::string GetOldValueText() const { return "Old value" + m_oldValueSuffix; }
    double GetValue() const { return m_value; }
    double GetLastApplied() const { return m_lastApplied; }
    std::int32_t GetDimensionId() const { return m_dimensionId; }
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

    SketcherMessagePoster m_post;
    CSpinValue m_spin{0.1, 0.1, 1000.0};
    double m_value = 0.0;
    double m_lastApplied = 0.0;
    std::int32_t m_dimensionId = 0;
    std::string m_oldValueSuffix;
    bool m_open = false;
};
