#pragma once
// The scale of the user interface: the screen's logical pixels per inch over
// 96 for each axis, and an integer scale for pictures (2 on screens above
// 1.5 times the standard density, else 1).

struct SUIScale {
    double x = 1.0;
    double y = 1.0;
    int scale = 1;

    static SUIScale FromScreenDpi(double dpiX, double dpiY);
};
