/*
 * Copies drawing settings field by field; a field not listed in Clone starts at its default.
 */
#include "geometry/core/CDrawAttachment.h"

CAttachment* CDrawAttachment::Clone() const
{
    auto* copy = new CDrawAttachment();
    copy->m_nLineType = m_nLineType;
    copy->m_nDisplayKind = m_nDisplayKind;
    copy->m_hatch = m_hatch;
    copy->m_nPassOverride = m_nPassOverride;
    return copy;
}
