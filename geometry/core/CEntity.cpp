/*
 * Keeps an entity's owned attachments in a singly linked list with the newest in front; adding
 * hands over ownership and removing deletes. Copying walks a snapshot of plain pointers, which
 * stay valid because inserting at the front moves no attachment.
 */
#include "geometry/core/CEntity.h"

#include "geometry/core/CMouseAttachment.h"

CEntity::CEntity(const CEntity& other)
{
    CopyAttachments(other);
}

CEntity::~CEntity() = default;

void CEntity::CopyAttachments(const CEntity& source)
{
    // Snapshot first: copying an entity's attachments onto itself must not
    // walk into the clones it is adding.
    for (CAttachment* a : source.GetAttachments())
        if (a->IsCopyable())
            AddAttachment(a->Clone());
}

void CEntity::AddAttachment(CAttachment* attachment)
{
    if (attachment)
        m_attachments.emplace_front(attachment);
}

void CEntity::RemoveAttachment(CAttachment* attachment)
{
    if (!attachment)
        return;
    // Holds the object until the function returns, so its destructor runs only after the last link
    // to it is gone.
    std::unique_ptr<CAttachment> owned;
    for (auto prev = m_attachments.before_begin(), it = m_attachments.begin(); it != m_attachments.end();) {
        if (it->get() == attachment) {
            if (!owned)
                owned = std::move(*it);
            else
                (void)it->release();  // the same object listed twice: delete it once
            it = m_attachments.erase_after(prev);
        } else {
            // prev advances only past entries that stay, because erase_after needs the
            // predecessor.
            prev = it++;
        }
    }
}

std::vector<CAttachment*> CEntity::GetAttachments() const
{
    std::vector<CAttachment*> out;
    for (const auto& a : m_attachments)
        out.push_back(a.get());
    return out;
}

CMouseAttachment* CEntity::FindMouseAttachment() const
{
    return GetAttachment<CMouseAttachment>();
}
