#pragma once
// The scale dialog of the sketch page without its window: the user enters
// the real length of the distance just measured on the background picture
// along X or Y; Apply sends it to the view, Reset puts the picture back at
// the origin, Cancel ends the measuring tool.

#include "app/shell/CSpinValue.h"
#include "app/shell/SketcherMessages.h"

#include <string>

class CSketcherScaleModel {
public:
    // direction 1 measures along X, 2 along Y.
    CSketcherScaleModel(int direction, SketcherMessagePoster post);

    // "Direction X" or "Direction Y".
    std::string GetDirectionText() const;
    int GetDirection() const { return m_direction; }
    double GetValue() const { return m_value; }

    // The edit's value as typed (Enter or Space); true when it changed and
    // the edit shows it.
    bool Enter(double value);
    // One click of the up-down buttons; false (nothing changes) when the
    // step leaves the range.
    bool Spin(int delta);
    void Apply(double editValue);
    void Reset();
    void Cancel();

private:
    int m_direction;
    SketcherMessagePoster m_post;
    CSpinValue m_spin{0.1, -10000.0, 10000.0};
    double m_value = 0.0;
};
