#include "app/shell/SUIScale.h"

#include <algorithm>

SUIScale SUIScale::FromScreenDpi(double dpiX, double dpiY)
{
    SUIScale s;
    // A screen that reports nothing sensible keeps the standard density.
    if (dpiX > 0.0)
        s.x = dpiX / 96.0;
    if (dpiY > 0.0)
        s.y = dpiY / 96.0;
    s.scale = std::max(s.x, s.y) > 1.5 ? 2 : 1;
    return s;
}
