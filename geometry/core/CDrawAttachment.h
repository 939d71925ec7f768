#pragma once
// Drawing settings of an entity: line type, display kind, hatching, pass
// override, uv offset and flags.
//
// Kept beside the entity base because every layer that builds geometry sets
// line types on it (CGeo::SetLineStyle) while only the renderer reads the
// rest. A copy takes the line type, display kind, hatch parameters and pass
// override; uv offset and flags start at their defaults.

#include "geometry/core/CAttachment.h"

struct SHatchParams {
    double refX = 0.0;     // reference point of the hatch lines
    double refY = 0.0;
    double angle = 0.0;    // radians
    double spacing = 0.0;  // distance between hatch lines
};

class CDrawAttachment : public CAttachment {
public:
    CDrawAttachment() = default;

    bool IsCopyable() const override { return true; }
    CAttachment* Clone() const override;

    // 0 no wires; otherwise the pen type of 2D output.
    int m_nLineType = 1;
    // 0 normal, 1 hatched, 2 filled.
    int m_nDisplayKind = 0;
    SHatchParams m_hatch;
    // When not 0, the entity and its members are drawn in this pass.
    int m_nPassOverride = 0;
    double m_uvOffset[2] = {0.0, 0.0};
    // DRAW_FLAG_* bits.
    int m_nFlags = 0;
};

enum DrawAttachmentFlags : int {
    // The entity has its own colour texture.
    DRAW_FLAG_OWN_TEXTURE = 0x1,
    // A face of a closed body: its back is never meant to be seen, so where
    // it shows (through the hair-thin gap between a cap and the mantle) it
    // is drawn as the body's inside, without the marks that tell an open
    // surface seen from behind.
    DRAW_FLAG_CLOSED_BODY = 0x2,
};
