/*
 * Keeps the number of a measuring dialog and turns its buttons into messages through the poster;
 * with an empty poster they send nothing.
 */
#include "app/shell/CSketcherScaleModel.h"

#include <utility>

CSketcherScaleModel::CSketcherScaleModel(int direction, SketcherMessagePoster post)
    : m_direction(direction), m_post(std::move(post))
{
}

std::string CSketcherScaleModel::GetDirectionText() const
{
    return m_direction == 1 ? "Direction X" : "Direction Y";
}

bool CSketcherScaleModel::Enter(double value)
{
    if (value == m_value)
        return false;
    m_value = value;
    return true;
}

bool CSketcherScaleModel::Spin(int delta)
{
    // The step lands on the 0.1 grid: 0.26 with delta 1 rounds to 0.3 and gives 0.4.
    double next = 0.0;
    if (!m_spin.CanStep(m_value, delta, next))
        return false;
    m_value = next;
    return true;
}

void CSketcherScaleModel::Apply(double editValue)
{
    if (m_post)
        m_post(kMsgSketchScaleApply, m_direction, editValue);
}

void CSketcherScaleModel::Reset()
{
    m_value = 0.0;
    if (m_post)
        m_post(kMsgSketchScaleReset, 0, 0.0);
}

void CSketcherScaleModel::Cancel()
{
    if (m_post)
        m_post(kMsgSketchScaleCancel, 0, 0.0);
}
