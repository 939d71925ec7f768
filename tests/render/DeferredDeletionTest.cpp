/*
 * Checks when the GL names held by buffer, vertex array, framebuffer and texture wrappers are
 * really deleted. Names dropped on a thread without a context wait in a shared queue, which
 * BeginFrame empties on the context thread; a texture whose last owner goes while the context is
 * current is deleted at once. The last test tears down a whole render context and checks that its
 * programs and textures are gone. GL itself is the witness: names are copied out first and queried
 * with glIs* calls afterwards.
 */
#include "support/GLTestScene.h"

#include "render/CGLTexture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace gltest;

namespace {

class DeferredDeletion : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SharedBinder().IsOK()) << SharedBinder().Error();
        ASSERT_TRUE(SharedBinder().MakeCurrent());
        // The queue is shared across tests, so leftovers are flushed here; the exact counts below,
        // such as 4, rely on starting from 0.
        CGLDeletable::FlushDeleted();
        ASSERT_EQ(CGLDeletable::PendingDeletions(), 0u);
    }
};

TEST_F(DeferredDeletion, NamesDroppedOnAnotherThreadAreDeletedByTheNextFrame)
{
    CGLRenderContext* rc = SharedRenderContext();
    ASSERT_NE(rc, nullptr);
    auto buffer = std::make_unique<CGLBuffer>();
    auto array = std::make_unique<CGLVertexArray>();
    auto framebuffer = std::make_unique<CGLFramebuffer>();
    auto texture = CGLTexture::Create(GL_TEXTURE_2D);
    // GL makes names into objects at their first bind.
    glBindBuffer(GL_ARRAY_BUFFER, buffer->Name());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(array->Name());
    glBindVertexArray(0);
    framebuffer->Bind(GL_FRAMEBUFFER);
    framebuffer->Unbind();
    glBindTexture(GL_TEXTURE_2D, texture->Name());
    glBindTexture(GL_TEXTURE_2D, 0);
    // The wrappers are about to be destroyed, so their names are copied for the glIs* queries.
    const GLuint names[4] = {buffer->Name(), array->Name(), framebuffer->Name(), texture->Name()};

    // The worker has no context: it must only queue, and may not create.
    bool workerHadContext = true;
    // Both results start at the value the checks reject, so a worker that did not write them would
    // fail the test.
    unsigned madeThere = 1;
    std::thread worker([&] {
        workerHadContext = IsGLContextCurrentOnThisThread();
        buffer.reset();
        array.reset();
        framebuffer.reset();
        texture.reset();
        // This temporary gets name 0 and leaves nothing to queue: the count below is 4, not 5.
        madeThere = CGLBuffer().Name();
        CGLDeletable::FlushDeleted(); // no context here: nothing happens
    });
    // Joining also makes the worker's writes visible here, so plain variables are enough.
    worker.join();
    EXPECT_FALSE(workerHadContext);
    EXPECT_EQ(madeThere, 0u);
    EXPECT_EQ(CGLDeletable::PendingDeletions(), 4u);
    // Still alive in GL until the UI thread's next frame.
    EXPECT_TRUE(glIsBuffer(names[0]));
    EXPECT_TRUE(glIsVertexArray(names[1]));
    EXPECT_TRUE(glIsFramebuffer(names[2]));
    EXPECT_TRUE(glIsTexture(names[3]));

    ASSERT_TRUE(rc->BeginFrame());
    EXPECT_EQ(CGLDeletable::PendingDeletions(), 0u);
    EXPECT_FALSE(glIsBuffer(names[0]));
    EXPECT_FALSE(glIsVertexArray(names[1]));
    EXPECT_FALSE(glIsFramebuffer(names[2]));
    EXPECT_FALSE(glIsTexture(names[3]));
    // A second flush right after has nothing to do.
    CGLDeletable::FlushDeleted();
    EXPECT_EQ(CGLDeletable::PendingDeletions(), 0u);
}

TEST_F(DeferredDeletion, ATextureLetGoOnTheContextThreadIsDeletedAtOnce)
{
    auto texture = CGLTexture::Create(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture->Name());
    glBindTexture(GL_TEXTURE_2D, 0);
    const GLuint name = texture->Name();
    auto second = texture;
    texture.reset();
    EXPECT_TRUE(glIsTexture(name)); // one owner left
    second.reset();
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(CGLDeletable::PendingDeletions(), 0u);
}

TEST_F(DeferredDeletion, ADestroyedRenderContextLeavesNoGLObjectBehind)
{
    // Counts are compared with this starting value, since the shared context may already be alive.
    const int live = CGLRenderContext::LiveCount();
    auto rc = CGLRenderContext::Create(SharedBinder());
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(CGLRenderContext::LiveCount(), live + 1);
    rc->SetViewport(64, 48);
    std::vector<GLuint> programs, textures;
    for (int slot = 0; slot < PROGRAM_COUNT; ++slot)
        programs.push_back(rc->Program(GLProgramSlot(slot)).Name());
    // A slot with name 0 holds no texture and is left out.
    for (int slot = 0; slot < TEXTURE_SLOT_COUNT; ++slot)
        if (rc->TextureSlot(GLTextureSlot(slot)).name != 0)
            textures.push_back(rc->TextureSlot(GLTextureSlot(slot)).name);
    // Shows that a live texture is reported as one, so the negative checks after Destroy mean
    // something.
    ASSERT_TRUE(glIsTexture(rc->TextureSlot(TEXTURE_PICK).name));
    // Exiting while a view still has its renderer leaves everything to it.
    EXPECT_FALSE(ReleaseGLResourcesAtExit(SharedBinder()));
    EXPECT_NE(GetIsoTextureMapInstance(), nullptr);

    rc->Destroy();
    EXPECT_EQ(CGLRenderContext::LiveCount(), live);
    EXPECT_EQ(CGLDeletable::PendingDeletions(), 0u);
    for (GLuint p : programs)
        EXPECT_FALSE(glIsProgram(p)) << p;
    for (GLuint t : textures)
        EXPECT_FALSE(glIsTexture(t)) << t;
    rc.reset(); // a second Destroy does nothing
    EXPECT_EQ(CGLRenderContext::LiveCount(), live);
}

} // namespace
