/*
 * Keeps the dialog's current value and posts a new one on Spin and Apply, while Enter only records
 * it; all three do nothing until Open has set the limits, the value and the id.
 */
#include "app/shell/CDimensionDialogModel.h"

#include "app/document/ISketcherHost.h"

#include <cmath>
#include <utility>

CDimensionDialogModel::CDimensionDialogModel(SketcherMessagePoster post) : m_post(std::move(post)) {}

void CDimensionDialogModel::Open(const SDimensionDialogRequest& r)
{
    m_spin.SetRange(r.lower, r.upper);
    m_value = r.value;
    m_oldValueSuffix = r.oldValueSuffix;
    m_dimensionId = r.dimensionId;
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
    double next = 0.0;
    if (!m_open || !m_spin.CanStep(m_value, delta, next))
        return false;
    // Changed only once CanStep has accepted the step, so a refused click leaves the value as it
    // was.
    m_value = next;
    Send(next);
    return true;
}

bool CDimensionDialogModel::Apply(double editValue)
{
    // The edit keeps to the limits; a value that slipped past them never
    // reaches the sketch.
    if (!m_open || !std::isfinite(editValue) || !m_spin.InRange(editValue))
        return false;
    // m_value, from which Spin steps, is not touched here; only Open, Enter and Spin set it.
    m_lastApplied = editValue;
    Send(editValue);
    return true;
}

void CDimensionDialogModel::Send(double value)
{
    if (m_post)
        m_post(kMsgDimensionValue, m_dimensionId, value);
}
