#pragma once
// A mouse handler hung on a pickable entity: the view picks the entity
// under the cursor, finds this attachment and passes the button press to
// it; the code tells the view what was grabbed and so which tool follows.
// Handlers belong to one entity and are never copied with it.

#include "geometry/core/CAttachment.h"

#include <cstdint>

class CMouseAttachment : public CAttachment {
public:
    // code: a character telling what the entity stands for; itemId: the
    // object of the owner it acts on. The handler's own id is fresh.
    CMouseAttachment(char code, std::int32_t documentId, std::int32_t itemId);
    // The same, sharing an id with a twin handler (two markers of one object).
    CMouseAttachment(char code, std::int32_t id, std::int32_t documentId, std::int32_t itemId);
    ~CMouseAttachment() override;

    bool IsCopyable() const override { return false; }
    CAttachment* Clone() const override { return nullptr; }

    // flags: bit 0 left, bit 1 right button; (x, y) the client point.
    virtual void OnButtonDown(unsigned flags, int x, int y);
    virtual void OnValueChanged(unsigned flags, int x, int y);
    virtual void OnMouseMove(unsigned flags, int x, int y);

    char GetCode() const { return m_code; }
    std::int32_t GetId() const { return m_id; }
    std::int32_t GetDocumentId() const { return m_documentId; }
    std::int32_t GetItemId() const { return m_itemId; }

private:
    char m_code;
    std::int32_t m_id;
    std::int32_t m_documentId;
    std::int32_t m_itemId;
};
