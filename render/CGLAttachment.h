#pragma once
// The GL resources an entity brings to its surface: its own colour texture
// (shared between copies of the entity) and the texture's scale in u and v.

#include "geometry/core/CAttachment.h"
#include "render/CGLTexture.h"

#include <memory>

class CGLAttachment final : public CAttachment {
public:
    CGLAttachment() = default;
    bool IsCopyable() const override { return true; }
    CAttachment* Clone() const override { return new CGLAttachment(*this); }

    std::shared_ptr<CGLTexture> texture;
    float textureScaleU = 1.0f;
    float textureScaleV = 1.0f;
};
