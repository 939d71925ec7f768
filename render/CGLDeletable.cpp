/*
 * Hands out GL names in the wrapper constructors and gathers the dead ones in one mutex-guarded
 * list, which FlushDeleted empties through DeleteNow. The kind stored beside a name decides which
 * delete call it gets, so the derived constructors set the kind that matches their glGen call,
 * even when no context was current and the name stayed 0.
 */
#include <epoxy/gl.h>

#include "render/CGLDeletable.h"

#include "platform/gl/IGLContextBinder.h"

#include <mutex>
#include <vector>

namespace {

struct SQueuedName {
    GLuint name;
    GLenum kind;
};

// Never destroyed: owners held in other statics still queue their names
// while the process exits.
std::mutex& QueueLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::vector<SQueuedName>& Queue()
{
    static auto* queue = new std::vector<SQueuedName>;
    return *queue;
}

void DeleteNow(const SQueuedName& q)
{
    switch (q.kind) {
    case GL_BUFFER: glDeleteBuffers(1, &q.name); break;
    // Vertex arrays travel under GL_ARRAY_BUFFER, so a real array buffer has to be queued as
    // GL_BUFFER; otherwise the vertex array with the same number would be deleted.
    case GL_ARRAY_BUFFER: glDeleteVertexArrays(1, &q.name); break;
    case GL_FRAMEBUFFER: glDeleteFramebuffers(1, &q.name); break;
    case GL_RENDERBUFFER: glDeleteRenderbuffers(1, &q.name); break;
    case GL_TEXTURE: glDeleteTextures(1, &q.name); break;
    case GL_PROGRAM: glDeleteProgram(q.name); break;
    default: break; // unknown kinds are dropped
    }
}

} // namespace

void QueueGLDeletion(unsigned name, unsigned kind)
{
    // Wrappers built without a current context hold name 0 and end here.
    if (name == 0)
        return;
    std::lock_guard lock(QueueLock());
    Queue().push_back({name, kind});
}

CGLDeletable::CGLDeletable() : m_kind(GL_BUFFER) {}

CGLDeletable::~CGLDeletable()
{
    QueueGLDeletion(m_name, m_kind);
}

void CGLDeletable::FlushDeleted()
{
    if (!IsGLContextCurrentOnThisThread())
        return;
    // Held for the whole run: a destructor on another thread waits, and its
    // name goes to the next flush.
    std::lock_guard lock(QueueLock());
    for (const SQueuedName& q : Queue())
        DeleteNow(q);
    Queue().clear();
}

std::size_t CGLDeletable::PendingDeletions()
{
    std::lock_guard lock(QueueLock());
    return Queue().size();
}

CGLBuffer::CGLBuffer()
{
    if (IsGLContextCurrentOnThisThread())
        glGenBuffers(1, &m_name);
    m_kind = GL_BUFFER;
}

CGLVertexArray::CGLVertexArray()
{
    if (IsGLContextCurrentOnThisThread())
        glGenVertexArrays(1, &m_name);
    m_kind = GL_ARRAY_BUFFER;
}

CGLFramebuffer::CGLFramebuffer()
{
    if (IsGLContextCurrentOnThisThread())
        glGenFramebuffers(1, &m_name);
    m_kind = GL_FRAMEBUFFER;
}

void CGLFramebuffer::Bind(unsigned target)
{
    m_target = target;
    glBindFramebuffer(target, m_name);
}

void CGLFramebuffer::Unbind()
{
    // A target of 0 means nothing was bound through this wrapper, so a second Unbind makes no GL
    // call.
    if (m_target != 0)
        glBindFramebuffer(m_target, 0);
    m_target = 0;
}
