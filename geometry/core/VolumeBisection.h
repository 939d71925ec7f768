#pragma once
// The bisection behind ParamAtVolume of every curve kind: the parameter in
// [a, b] where the volume of revolution from the start reaches a value.

#include <cmath>

// Halves [a, b] until the last interval is about 0.001 long in x (xSpan is
// the x extent of the whole range) and returns the last midpoint;
// volumeTo(m) is the volume from the start to parameter m. The count is
// capped so that an infinite or NaN extent cannot overflow it: past some
// thousand halvings a double interval cannot shrink any further.
template <class VolumeTo>
double BisectParamAtVolume(double a, double b, double xSpan, double volume, VolumeTo volumeTo)
{
    // No parameter reaches a volume that is not a number.
    if (std::isnan(volume))
        return volume;
    int n = 1;
    if (xSpan > 0.0) {
        const double halvings = std::ceil(std::log2(xSpan / 0.001));
        if (halvings > 1.0)
            n = halvings < 2100.0 ? static_cast<int>(halvings) : 2100;
    }
    double m = a;
    for (int i = 0; i < n; ++i) {
        m = (a + b) * 0.5;
        if (volume > volumeTo(m))
            a = m;
        else
            b = m;
    }
    return m;
}
