#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/core/CWireframeAttachment.h"

#include <gtest/gtest.h>

#include <memory>

TEST(GeoCloneTest, CopiesAttributesExceptSecondColour)
{
    CEdge e(CVertex(1, 2, 3), CVertex(4, 5, 6));
    e.SetSelected(true);
    e.SetHighlighted(true);
    e.SetIdent(5);
    e.SetColor(0x01000018u);
    e.SetColor2(0x00123456u);
    e.AddAttachment(new CWireframeAttachment());

    std::unique_ptr<CGeo> c(e.Clone());
    auto* copy = dynamic_cast<CEdge*>(c.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetUID(), e.GetUID());
    EXPECT_EQ(CGeo::FindByUIDGlobal(copy->GetUID()), copy);
    EXPECT_TRUE(copy->IsSelected());
    EXPECT_TRUE(copy->IsHighlighted());
    EXPECT_EQ(copy->GetIdent(), 5);
    EXPECT_EQ(copy->GetColor(), 0x01000018u);
    EXPECT_EQ(copy->GetColor2(), kColorNone);
    EXPECT_EQ(copy->start, e.start);
    EXPECT_EQ(copy->end, e.end);
    // Its own copy of the copyable attachment, not the source's.
    ASSERT_NE(copy->GetAttachment<CWireframeAttachment>(), nullptr);
    EXPECT_NE(copy->GetAttachment<CWireframeAttachment>(), e.GetAttachment<CWireframeAttachment>());

    // Independent of its source.
    copy->SetStartPoint(CVertex(9, 9, 9));
    EXPECT_EQ(e.start, CVertex(1, 2, 3));
}

TEST(GeoCloneTest, VertexAndKindsWithoutCopy)
{
    const CGeoVertex v(7, 8, 9);
    std::unique_ptr<CGeo> c(v.Clone(0));
    auto* copy = dynamic_cast<CGeoVertex*>(c.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPoint(), CVertex(7, 8, 9));

    const CGeo plain;
    EXPECT_EQ(plain.Clone(), nullptr);
}

TEST(GeoCloneTest, HasTypeAboveVertex)
{
    const CGeoVertex v;
    const CEdge e;
    const CGeo g;
    EXPECT_FALSE(HasTypeAboveVertex(nullptr));
    EXPECT_FALSE(HasTypeAboveVertex(&v));
    EXPECT_FALSE(HasTypeAboveVertex(&g));
    EXPECT_TRUE(HasTypeAboveVertex(&e));
}
