/*
 * Keeps the entered length and posts the user's choices to the view. Enter and Spin change only
 * the kept value; Apply, Reset and Cancel post.
 */
#include "Lumo_Dialog/api/CSketcherScaleModel.h"

#include <utility>

CSketcherScaleModel::CSketcherScaleModel(int direction, Post post) : m_direction(direction), m_post(std::move(post))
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
    if (!CanStepFloatEdit(m_value, kStep, delta, kLimits))
        return false;
    m_value = SnapFloatEditStep(m_value, kStep, delta);
    return true;
}

void CSketcherScaleModel::Apply(double editValue)
{
    // Sends the edit's value as given; m_value is neither read nor changed.
    if (m_post)
        m_post(kApply, m_direction, editValue);
}

void CSketcherScaleModel::Reset()
{
    // Cleared before the post, so a receiver that asks for the value gets 0.
    m_value = 0.0;
    if (m_post)
        m_post(kReset, 0, 0.0);
}

void CSketcherScaleModel::Cancel()
{
    if (m_post)
        m_post(kCancel, 0, 0.0);
}
