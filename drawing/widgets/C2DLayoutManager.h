#pragma once
// The arrangement strategy a container hands its children to after measuring them.

#include "drawing/widgets/C2DContainer.h"

class CGraphics2D;

class C2DLayoutManager {
public:
    C2DLayoutManager() = default;
    C2DLayoutManager(const C2DLayoutManager&) = delete;
    C2DLayoutManager& operator=(const C2DLayoutManager&) = delete;
    virtual ~C2DLayoutManager() = default;

    // Sets the children's positions; a moved child gets its laidOut flag cleared.
    virtual void Arrange(CGraphics2D& graphics, C2DContainer& container,
                         std::vector<C2DContainer::SChild>& children) = 0;
};
