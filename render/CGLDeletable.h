#pragma once
// GL buffers, vertex arrays and framebuffers owned by objects whose lifetime
// follows the data they show. Those owners die on whatever thread drops the
// data (the recompute worker too), often with no GL context current there.
// So a wrapper never calls GL when it dies: it queues its name on one
// process-wide list, and the UI thread deletes everything queued at the start
// of its next frame with the context current.

#include <cstddef>
#include <cstdint>

// Queues a GL name for deletion by the next flush. `kind` is the GL enum of
// the object type: GL_BUFFER, GL_ARRAY_BUFFER (vertex arrays),
// GL_FRAMEBUFFER, GL_RENDERBUFFER, GL_TEXTURE or GL_PROGRAM. Name 0 is
// ignored. Any thread, no GL call.
void QueueGLDeletion(unsigned name, unsigned kind);

class CGLDeletable {
public:
    CGLDeletable(const CGLDeletable&) = delete;
    CGLDeletable& operator=(const CGLDeletable&) = delete;
    // Queues the name; safe on any thread and without a current context.
    virtual ~CGLDeletable();

    unsigned Name() const { return m_name; }
    unsigned Kind() const { return m_kind; }

    // Deletes every queued name in queue order, one delete call each, and
    // empties the queue. Needs the context current on this thread; without
    // it nothing is deleted and the names stay queued.
    static void FlushDeleted();
    // Names waiting for the next flush.
    static std::size_t PendingDeletions();

protected:
    CGLDeletable();

    unsigned m_name = 0;
    unsigned m_kind;
};

// A buffer object. Created with a current context (else its name is 0).
class CGLBuffer final : public CGLDeletable {
public:
    CGLBuffer();
};

// A vertex array object.
class CGLVertexArray final : public CGLDeletable {
public:
    CGLVertexArray();
};

// A framebuffer object; remembers the target it is bound to.
class CGLFramebuffer final : public CGLDeletable {
public:
    CGLFramebuffer();

    void Bind(unsigned target);
    void Unbind();
    unsigned BoundTarget() const { return m_target; }

private:
    unsigned m_target = 0;
};
