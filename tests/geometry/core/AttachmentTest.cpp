#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CEntity.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CTrirepAttachment.h"
#include "geometry/core/CWireframeAttachment.h"

#include <gtest/gtest.h>

namespace {

// Counts live instances so the tests see every delete.
struct Tracked : CAttachment {
    static inline int live = 0;
    explicit Tracked(int v = 0) : value(v) { ++live; }
    Tracked(const Tracked& o) : CAttachment(o), value(o.value) { ++live; }
    ~Tracked() override { --live; }
    bool IsCopyable() const override { return true; }
    CAttachment* Clone() const override { return new Tracked(*this); }
    int value;
};

struct DerivedTracked : Tracked {
    using Tracked::Tracked;
    CAttachment* Clone() const override { return new DerivedTracked(*this); }
};

// Stands in for GL buffers and mouse handlers: never copied.
struct NotCopied : CAttachment {
    bool IsCopyable() const override { return false; }
    CAttachment* Clone() const override { return nullptr; }
};

std::vector<int> Values(const CEntity& e)
{
    std::vector<int> out;
    for (CAttachment* a : e.GetAttachments())
        if (auto* t = dynamic_cast<Tracked*>(a))
            out.push_back(t->value);
    return out;
}

}  // namespace

TEST(CEntityTest, NewAttachmentsGoInFrontAndAreFoundByDynamicType)
{
    {
        CEntity e;
        EXPECT_EQ(e.GetAttachment<Tracked>(), nullptr);
        e.AddAttachment(new Tracked(1));
        e.AddAttachment(new NotCopied);
        e.AddAttachment(new DerivedTracked(2));
        EXPECT_EQ(Values(e), (std::vector<int>{2, 1}));
        // The first in list order whose type is T or derived from T.
        EXPECT_EQ(e.GetAttachment<Tracked>()->value, 2);
        EXPECT_EQ(e.GetAttachment<DerivedTracked>()->value, 2);
        EXPECT_NE(e.GetAttachment<NotCopied>(), nullptr);
        EXPECT_EQ(Tracked::live, 2);
    }
    EXPECT_EQ(Tracked::live, 0);  // the destructor deletes every attachment
}

TEST(CEntityTest, CopyClonesOnlyCopyableAttachmentsInReverseOrder)
{
    CEntity src;
    src.AddAttachment(new Tracked(1));
    src.AddAttachment(new NotCopied);
    src.AddAttachment(new Tracked(2));
    src.AddAttachment(new Tracked(3));
    {
        CEntity copy(src);
        EXPECT_EQ(Values(copy), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(copy.GetAttachment<NotCopied>(), nullptr);
        EXPECT_NE(copy.GetAttachment<Tracked>(), src.GetAttachment<Tracked>());

        // CopyAttachments keeps the old ones behind the new copies.
        CEntity target;
        target.AddAttachment(new Tracked(9));
        target.CopyAttachments(src);
        EXPECT_EQ(Values(target), (std::vector<int>{1, 2, 3, 9}));

        // Copying an entity's attachments onto itself doubles them once.
        target.CopyAttachments(target);
        EXPECT_EQ(Values(target).size(), 8u);
    }
    EXPECT_EQ(Tracked::live, 3);
}

TEST(CEntityTest, RemoveAttachment)
{
    CEntity e;
    auto* a = new Tracked(1);
    auto* b = new Tracked(2);
    e.AddAttachment(a);
    e.AddAttachment(b);
    e.RemoveAttachment(nullptr);
    Tracked stranger(7);
    e.RemoveAttachment(&stranger);  // not held: nothing happens
    EXPECT_EQ(Values(e), (std::vector<int>{2, 1}));
    e.RemoveAttachment(a);
    EXPECT_EQ(Values(e), (std::vector<int>{2}));
    e.RemoveAttachment(b);
    EXPECT_FALSE(e.HasAttachments());
    EXPECT_EQ(Tracked::live, 1);  // only the stranger on the stack
}

TEST(CEntityTest, DrawAndMeshAttachmentsWithTheirEntity)
{
    CGeo geo;
    CDrawAttachment* draw = geo.SetLineStyle(4);
    draw->m_nDisplayKind = 1;
    draw->m_hatch.spacing = 2.5;
    draw->m_nPassOverride = 3;
    draw->m_uvOffset[0] = 0.5;
    draw->m_nFlags = 1;
    EXPECT_EQ(geo.GetOrCreateAttachment<CDrawAttachment>(), draw);  // created once
    geo.AddAttachment(new CTrirepAttachment());
    geo.AddAttachment(new NotCopied);
    EXPECT_EQ(geo.GetTrirep(), nullptr);

    // Draw attachment copied; mesh attachment without mesh and the buffer
    // stand-in are not.
    CGeo copy(geo);
    const auto all = copy.GetAttachments();
    ASSERT_EQ(all.size(), 1u);
    auto* copied = dynamic_cast<CDrawAttachment*>(all[0]);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, draw);
    EXPECT_EQ(copied->m_nLineType, 4);
    EXPECT_EQ(copied->m_nDisplayKind, 1);
    EXPECT_EQ(copied->m_hatch.spacing, 2.5);
    EXPECT_EQ(copied->m_nPassOverride, 3);
    EXPECT_EQ(copied->m_uvOffset[0], 0.0);  // uv offset and flags start cleared
    EXPECT_EQ(copied->m_nFlags, 0);

    // Assignment drops the target's wireframe and puts the copies in front.
    CGeo target;
    target.AddAttachment(new CWireframeAttachment());
    CDrawAttachment* old = target.SetLineStyle(7);
    target = geo;
    EXPECT_EQ(target.GetAttachment<CWireframeAttachment>(), nullptr);
    EXPECT_EQ(target.GetAttachment<CDrawAttachment>()->m_nLineType, 4);
    EXPECT_NE(target.GetAttachment<CDrawAttachment>(), old);
    EXPECT_EQ(target.GetAttachments().size(), 2u);

    geo.DeleteWireframe();  // none there: nothing happens
    EXPECT_EQ(geo.GetWireframe(), nullptr);
}
