/*
 * Builds handlers, drawing a new global id before delegating when the caller passes none, and
 * gives the three mouse events empty bodies, so a derived handler overrides just those it needs.
 */
#include "geometry/core/CMouseAttachment.h"

#include "Lumo_Basic/util/IdCounter.h"

CMouseAttachment::CMouseAttachment(char code, std::int32_t documentId, std::int32_t itemId)
    : CMouseAttachment(code, DrawGlobalId(), documentId, itemId)
{
}

CMouseAttachment::CMouseAttachment(char code, std::int32_t id, std::int32_t documentId, std::int32_t itemId)
    : m_code(code), m_id(id), m_documentId(documentId), m_itemId(itemId)
{
}

CMouseAttachment::~CMouseAttachment() = default;

void CMouseAttachment::OnButtonDown(unsigned, int, int) {}

void CMouseAttachment::OnValueChanged(unsigned, int, int) {}

void CMouseAttachment::OnMouseMove(unsigned, int, int) {}
