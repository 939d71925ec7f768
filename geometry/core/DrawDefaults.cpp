/*
 * Gives entities their draw attachments, filling new ones through an optional hook, and spreads
 * one style down a tree of groups.
 */
#include "geometry/core/DrawDefaults.h"

#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CGroupArray.h"

#include <atomic>

namespace {
std::atomic<DrawDefaultsHook> g_hook{nullptr};
}

void SetDrawDefaultsHook(DrawDefaultsHook hook) { g_hook.store(hook); }

CDrawAttachment* GetOrCreateDrawAttachment(CGeo& entity)
{
    if (CDrawAttachment* a = entity.GetAttachment<CDrawAttachment>())
        return a;
    auto* a = new CDrawAttachment();
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // replaces the hook in between.
    if (DrawDefaultsHook hook = g_hook.load())
        hook(*a);
    entity.AddAttachment(a);
    return a;
}

void CopyDrawAttachmentRecursive(CGeo& entity, const CDrawAttachment& style)
{
    CDrawAttachment* own = GetOrCreateDrawAttachment(entity);
    // The style may be this entity's own attachment, which needs no copy; group members are still
    // visited.
    if (own != &style) {
        own->m_nLineType = style.m_nLineType;
        own->m_nDisplayKind = style.m_nDisplayKind;
        own->m_hatch = style.m_hatch;
        own->m_nPassOverride = style.m_nPassOverride;
    }
    if (auto* group = dynamic_cast<CGroupArray*>(&entity))
        for (CGeo* member : group->GetMembers())
            if (member)
                CopyDrawAttachmentRecursive(*member, style);
}
