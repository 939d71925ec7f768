/*
 * Makes and releases GL texture names. Without a current context Create still returns an object,
 * but with name 0, which the destructor skips, so callers check Name().
 */
#include <epoxy/gl.h>

#include "render/CGLTexture.h"

#include "platform/gl/IGLContextBinder.h"
#include "render/CGLDeletable.h"

std::shared_ptr<CGLTexture> CGLTexture::Create(unsigned target)
{
    GLuint name = 0;
    if (IsGLContextCurrentOnThisThread())
        glGenTextures(1, &name);
    return std::make_shared<CGLTexture>(name, target);
}

CGLTexture::~CGLTexture()
{
    if (m_name == 0)
        return;
    if (IsGLContextCurrentOnThisThread())
        glDeleteTextures(1, &m_name);
    else
        QueueGLDeletion(m_name, GL_TEXTURE);
}
