/*
 * Checks that a new draw attachment is filled by the installed defaults hook, and that copying a
 * style onto a group reaches the group itself, nested groups and their edges.
 */
#include "geometry/core/DrawDefaults.h"

#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"

#include <gtest/gtest.h>

TEST(DrawDefaults, HookFillsNewAttachmentsAndStylesReachEveryMember)
{
    SetDrawDefaultsHook([](CDrawAttachment& a) { a.m_nLineType = 7; });
    CEdge lone(CVertex(0, 0, 0), CVertex(1, 0, 0));
    CDrawAttachment* made = GetOrCreateDrawAttachment(lone);
    EXPECT_EQ(made->m_nLineType, 7);
    EXPECT_EQ(GetOrCreateDrawAttachment(lone), made);  // no second one
    // The hook outlives this test's objects, so it is taken out before the attachments below are
    // made.
    SetDrawDefaultsHook(nullptr);

    CGroupArray outer;
    auto* inner = new CGroupArray();
    auto* e1 = new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0));
    auto* e2 = new CEdge(CVertex(1, 0, 0), CVertex(2, 0, 0));
    inner->Add(e2);
    outer.Add(e1);
    // A null member must be passed over without stopping the walk to the members after it.
    outer.Add(nullptr);
    outer.Add(inner);
    CDrawAttachment style;
    style.m_nLineType = 3;
    style.m_nDisplayKind = 2;
    CopyDrawAttachmentRecursive(outer, style);
    for (CGeo* g : {static_cast<CGeo*>(&outer), static_cast<CGeo*>(inner), static_cast<CGeo*>(e1),
                    static_cast<CGeo*>(e2)}) {
        auto* a = g->GetAttachment<CDrawAttachment>();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->m_nLineType, 3);
        EXPECT_EQ(a->m_nDisplayKind, 2);
    }
}
