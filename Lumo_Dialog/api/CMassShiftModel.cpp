/*
 * Keeps the current shift and posts previews of it. Release, Spin and Apply change it through
 * SetShift, which posts nothing when the shift stays the same.
 */
#include "Lumo_Dialog/api/CMassShiftModel.h"

bool CMassShiftModel::SetShift(double shift)
{
    if (shift == m_shift)
        return false;
    m_shift = shift;
    m_post(kPreview, shift);
    return true;
}

double CMassShiftModel::Track(int position)
{
    // With a shift of 2.0, position 5 shows 2.5.
    const double shown = m_shift + position * kSliderUnit;
    m_post(kPreview, shown);
    return shown;
}

void CMassShiftModel::Release(int position)
{
    SetShift(m_shift + position * kSliderUnit);
}

void CMassShiftModel::Spin(int delta, double editValue)
{
    // A delta of 0 takes the edit's value without snapping.
    SetShift(delta == 0 ? editValue : SnapFloatEditStep(editValue, kStep, delta));
}

void CMassShiftModel::Apply(double editValue)
{
    m_post(kApply, editValue);
    SetShift(0.0);
}
