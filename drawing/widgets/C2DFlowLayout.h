#pragma once
// Places a container's children one after the other from the container's
// position (its margins not added), each followed by its own margins.

#include "drawing/widgets/C2DLayoutManager.h"

#include <cstdint>

class C2DFlowLayout : public C2DLayoutManager {
public:
    enum : int32_t { DIRECTION_HORIZONTAL = 1 }; // any other value flows downwards

    explicit C2DFlowLayout(int32_t direction) : m_direction(direction) {}

    void Arrange(CGraphics2D& graphics, C2DContainer& container,
                 std::vector<C2DContainer::SChild>& children) override;

    int32_t m_direction;
};
