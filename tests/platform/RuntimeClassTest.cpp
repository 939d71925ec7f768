/*
 * Declares a small class tree with the runtime class macros and checks kind tests, downcasts and
 * creation by name against it; the declaring and implementing macros must pair up for each class.
 */
#include "platform/RuntimeClass.h"

#include <gtest/gtest.h>

#include <memory>

class CTestShape : public CObject {
    KS_DECLARE_DYNCREATE(CTestShape)
};
class CTestCircle : public CTestShape {
    KS_DECLARE_DYNCREATE(CTestCircle)
};
// The DYNAMIC macros give a class its place in kind tests but do not make it creatable by name.
class CTestAbstract : public CObject {
    KS_DECLARE_DYNAMIC(CTestAbstract)
};

KS_IMPLEMENT_DYNCREATE(CTestShape, CObject)
KS_IMPLEMENT_DYNCREATE(CTestCircle, CTestShape)
KS_IMPLEMENT_DYNAMIC(CTestAbstract, CObject)

TEST(RuntimeClass, KindTestsFollowTheBaseChain)
{
    CTestCircle circle;
    EXPECT_TRUE(circle.IsKindOf(KS_RUNTIME_CLASS(CTestCircle)));
    EXPECT_TRUE(circle.IsKindOf(KS_RUNTIME_CLASS(CTestShape)));
    EXPECT_TRUE(circle.IsKindOf(KS_RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(circle.IsKindOf(KS_RUNTIME_CLASS(CTestAbstract)));

    CTestShape shape;
    EXPECT_FALSE(shape.IsKindOf(KS_RUNTIME_CLASS(CTestCircle)));
    // Starting from a CObject pointer leaves the answer to the object's runtime class, not its
    // static type.
    EXPECT_EQ(KsDynamicDowncast<CTestCircle>(static_cast<CObject*>(&shape)), nullptr);
    EXPECT_EQ(KsDynamicDowncast<CTestShape>(static_cast<CObject*>(&circle)), &circle);
}

TEST(RuntimeClass, CreatesByNameOnlyWhatIsCreatable)
{
    std::unique_ptr<CObject> made(CRuntimeClass::CreateObject("CTestCircle"));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetRuntimeClass()->m_lpszClassName, "CTestCircle");

    EXPECT_EQ(CRuntimeClass::CreateObject("CTestAbstract"), nullptr);
    EXPECT_EQ(CRuntimeClass::CreateObject("NoSuchClass"), nullptr);
    EXPECT_EQ(CRuntimeClass::CreateObject(""), nullptr);
}
