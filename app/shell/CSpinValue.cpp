#include "app/shell/CSpinValue.h"

#include <cmath>

bool CSpinValue::CanStep(double value, int delta, double& result) const
{
    if (!(m_step > 0.0) || !std::isfinite(value))
        return false;
    const double next = std::floor(value / m_step + 0.5) * m_step + delta * m_step;
    // Half a thousandth of a step absorbs the grid's binary rounding at the limits.
    const double slack = 5e-4 * m_step;
    if (m_rangeCheck && (next < m_lower - slack || next > m_upper + slack))
        return false;
    result = next;
    return true;
}
