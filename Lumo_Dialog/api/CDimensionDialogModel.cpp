/*
 * Holds the dialog's value and decides what reaches the view: Enter only stores, while Spin and
 * Apply post through Send. All three refuse until Open has set the dimension and its limits, and
 * again after Cancel.
 */
#include "Lumo_Dialog/api/CDimensionDialogModel.h"

#include <cmath>
#include <utility>

CDimensionDialogModel::CDimensionDialogModel(Post post) : m_post(std::move(post)) {}

void CDimensionDialogModel::Open(std::int32_t dimensionId, double value, double lower, double upper,
                                 const std::string& oldValueSuffix)
{
    m_limits = {true, lower, upper};
    m_value = value;
    m_oldValueSuffix = oldValueSuffix;
    m_dimensionId = dimensionId;
    m_open = true;
}

bool CDimensionDialogModel::Enter(double value)
{
    if (!m_open || value == m_value)
        return false;
    m_value = value;
    return true;
}

bool CDimensionDialogModel::Spin(int delta)
{
    if (!m_open || !CanStepFloatEdit(m_value, kStep, delta, m_limits))
        return false;
    m_value = SnapFloatEditStep(m_value, kStep, delta);
    Send(m_value);
    return true;
}

// NaN would pass both limit comparisons, hence the separate finite test. The value goes to
// m_lastApplied; m_value keeps what Open, Enter or Spin last set.
bool CDimensionDialogModel::Apply(double editValue)
{
    // The edit keeps to the limits; a value that slipped past them never
    // reaches the sketch.
    if (!m_open || !std::isfinite(editValue) || editValue < m_limits.minimum || editValue > m_limits.maximum)
        return false;
    m_lastApplied = editValue;
    Send(editValue);
    return true;
}

void CDimensionDialogModel::Send(double value)
{
    if (m_post)
        m_post(kValue, m_dimensionId, value);
}
