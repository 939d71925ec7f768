#pragma once
// Owner of a list of attachments: the second base of every CGeo and a base
// of the display wireframe.
//
// New attachments always go to the front, so a lookup by type finds the
// newest one first. A copy takes clones of the copyable attachments only:
// GL buffers and mouse handlers are never shared between two entities.

#include "geometry/core/CAttachment.h"

class CMouseAttachment;

#include <forward_list>
#include <memory>
#include <vector>

class CEntity {
public:
    CEntity() = default;
    // Clones of the source's copyable attachments; walking the source from
    // the front and inserting each at the front reverses their order.
    CEntity(const CEntity& other);
    // Keeps this entity's own attachments: derived classes decide what an
    // assignment copies (see CopyAttachments).
    CEntity& operator=(const CEntity&) { return *this; }
    virtual ~CEntity();

    // Adds clones of the copyable attachments of the source in front of the
    // existing ones (nothing is removed).
    void CopyAttachments(const CEntity& source);

    // Takes ownership and inserts at the front; null is ignored.
    void AddAttachment(CAttachment* attachment);

    // Unlinks every entry holding the attachment and deletes it once; null or
    // an attachment this entity does not hold are ignored.
    void RemoveAttachment(CAttachment* attachment);

    // The first attachment (in list order) of dynamic type T or derived from
    // T; null when there is none.
    template <class T>
    T* GetAttachment() const
    {
        for (const auto& a : m_attachments)
            if (T* t = dynamic_cast<T*>(a.get()))
                return t;
        return nullptr;
    }

    // GetAttachment<T>, or a new T in its initial state inserted at the front.
    template <class T>
    T* GetOrCreateAttachment()
    {
        if (T* t = GetAttachment<T>())
            return t;
        T* t = new T();
        AddAttachment(t);
        return t;
    }

    // The first mouse handler (any class derived from CMouseAttachment), or
    // null: what makes an entity pickable by the sketch tools.
    CMouseAttachment* FindMouseAttachment() const;

    // The attachments in list order (borrowed).
    std::vector<CAttachment*> GetAttachments() const;
    bool HasAttachments() const { return !m_attachments.empty(); }

private:
    std::forward_list<std::unique_ptr<CAttachment>> m_attachments;
};
