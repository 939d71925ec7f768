#pragma once
// A number edit's value with its step and limits: what one click of its
// up-down buttons makes of the value. Steps land on the step grid (a value
// between grid points first rounds to the nearest), and a step that would
// leave the range is refused rather than clipped, so the user sees the
// limit was reached.

class CSpinValue {
public:
    CSpinValue(double step, double lower, double upper) : m_step(step), m_lower(lower), m_upper(upper) {}

    // The value after delta steps, or false when the range forbids it.
    bool CanStep(double value, int delta, double& result) const;
    bool InRange(double value) const { return !m_rangeCheck || (value >= m_lower && value <= m_upper); }

    void SetRange(double lower, double upper)
    {
        m_lower = lower;
        m_upper = upper;
    }
    void SetRangeCheck(bool on) { m_rangeCheck = on; }
    double GetLower() const { return m_lower; }
    double GetUpper() const { return m_upper; }

private:
    double m_step;
    double m_lower;
    double m_upper;
    bool m_rangeCheck = true;
};
