#pragma once
// A widget with a preset size, the starting point of a container's size.

#include "drawing/widgets/C2DWidget.h"

class C2DSizedWidget : public C2DWidget {
public:
    double m_presetWidth = 0.0;
    double m_presetHeight = 0.0;
};
