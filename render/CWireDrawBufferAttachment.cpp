/*
 * Turns a wireframe's polylines into separate GL segments and draws them with the unshaded
 * program. DrawWireBuffer finds or creates the attachment, has Build upload when it is new or the
 * wireframe's flag is clear, and then calls Draw. Build without a render context leaves the flag
 * clear, so a later draw tries again, and Draw does nothing as long as there is no vertex array.
 */
#include <epoxy/gl.h>

#include "render/CWireDrawBufferAttachment.h"

#include "geometry/mesh/CWireframe.h"
#include "render/CGLDeletable.h"
#include "render/CGLRenderContext.h"
#include "render/DRAW_DESC.h"

#include <vector>

namespace {

// Writes to the current program, so the program passed in must already be in use.
void SetInstanceUniforms(const CGLProgram& program, const DRAW_DESC& desc)
{
    const ShaderVariable& uv = program.FindUniform("u_uvOffset");
    if (!CGLProgram::IsAbsent(uv))
        glUniform2f(uv.location, float(desc.uvOffset.x), float(desc.uvOffset.y));
    const ShaderVariable& offset = program.FindUniform("u_instanceOffset");
    if (!CGLProgram::IsAbsent(offset))
        glUniform1i(offset.location, desc.instanceOffset);
    const ShaderVariable& step = program.FindUniform("u_instanceUVOffset");
    if (!CGLProgram::IsAbsent(step))
        glUniform2f(step.location, float(desc.instanceUVOffset.x), float(desc.instanceUVOffset.y));
}

} // namespace

CWireDrawBufferAttachment::CWireDrawBufferAttachment() = default;
CWireDrawBufferAttachment::~CWireDrawBufferAttachment() = default;

void CWireDrawBufferAttachment::Build(CWireframe& wireframe, DRAW_DESC& desc)
{
    if (!desc.renderContext)
        return;
    if (!m_buffer)
        m_buffer = std::make_unique<CGLBuffer>();
    std::vector<float> pairs;
    size_t first = 0;
    for (int count : wireframe.stripCounts) {
        // A strip of 4 points gives the pairs 0-1, 1-2 and 2-3, which is 6 vertices; a single
        // point gives none.
        for (int j = 0; j + 1 < count; ++j)
            for (int k : {j, j + 1}) {
                const auto& p = wireframe.points[first + static_cast<size_t>(k)];
                pairs.insert(pairs.end(), p.begin(), p.end());
            }
        first += static_cast<size_t>(std::max(0, count));
        if (first > wireframe.points.size())
            break; // strip counts that promise more points than there are
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer->Name());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pairs.size() * sizeof(float)), pairs.data(),
                 GL_STATIC_DRAW);
    // Three floats make one vertex.
    m_vertexCount = static_cast<int>(pairs.size() / 3);

    const CGLProgram& unshaded = desc.renderContext->Program(PROGRAM_UNSHADED);
    // Set up once only: later uploads refill the same buffer name, so the recorded attribute
    // pointer stays right.
    if (!m_array) {
        m_array = std::make_unique<CGLVertexArray>();
        const int position = unshaded.FindAttribute("i_position").location;
        glBindVertexArray(m_array->Name());
        if (position >= 0) {
            glEnableVertexAttribArray(static_cast<GLuint>(position));
            // Takes its source from the buffer bound to GL_ARRAY_BUFFER, so m_buffer has to stay
            // bound up to here.
            glVertexAttribPointer(static_cast<GLuint>(position), 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        }
        glBindVertexArray(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Remembered for Draw, which sets this attribute as a constant because no colour stream
    // exists.
    m_colorAttribute = unshaded.FindAttribute("i_color");
    glGetError();
    wireframe.flags |= CWireframe::BufferUploaded;
}

void CWireDrawBufferAttachment::Draw(DRAW_DESC& desc)
{
    if (!desc.renderContext || !m_array)
        return;
    CGLRenderContext& rc = *desc.renderContext;
    rc.UseProgram(PROGRAM_UNSHADED);
    const CGLProgram& unshaded = rc.Program(PROGRAM_UNSHADED);
    // No per-vertex colour: the material colour of the colour rules shows.
    if (m_colorAttribute.location >= 0)
        glVertexAttrib4f(static_cast<GLuint>(m_colorAttribute.location), 0.f, 0.f, 0.f, 0.f);
    const ShaderVariable& animation = unshaded.FindUniform("u_animationPosition");
    // Turns morphing off: the buffer holds no morph keys, and the uniform keeps its last value
    // from one draw to the next.
    if (!CGLProgram::IsAbsent(animation))
        glUniform1f(animation.location, -1.f);
    SetInstanceUniforms(unshaded, desc);
    // The uniforms above are set in pass 8 as well; only the lines are left out.
    if (desc.pass == 8)
        return;
    glBindVertexArray(m_array->Name());
    if (desc.instanceCount != 1)
        glDrawArraysInstanced(GL_LINES, 0, m_vertexCount, desc.instanceCount);
    else
        glDrawArrays(GL_LINES, 0, m_vertexCount);
    glBindVertexArray(0);
}

void DrawWireBuffer(CWireframe& wireframe, DRAW_DESC& desc)
{
    CWireDrawBufferAttachment* buffer = wireframe.GetAttachment<CWireDrawBufferAttachment>();
    const bool fresh = buffer == nullptr;
    if (fresh) {
        buffer = new CWireDrawBufferAttachment;
        wireframe.AddAttachment(buffer);
    }
    // A new attachment is filled whatever the flag says, since the flag belongs to the wireframe
    // and does not prove that this buffer was ever uploaded.
    if (fresh || !(wireframe.flags & CWireframe::BufferUploaded))
        buffer->Build(wireframe, desc);
    buffer->Draw(desc);
}
