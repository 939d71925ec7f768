/*
 * Copies a mesh's kept triangles into GL streams and draws them with the descriptor's program.
 * DrawMesh is the way in: Build refills the buffers when the mesh flag says they are out of date,
 * the iso, uv and morph uniforms follow, and Draw issues the call. Uniform writes reach the
 * current program, so the program switch has to come before them. Morph keys bypass the streams as
 * two storage buffers, which are bound only when both hold one record per uploaded corner.
 */
#include <epoxy/gl.h>

#include "render/CTriDrawBufferAttachment.h"

#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/profiles/IsoColorSettings.h"
#include "geometry/mesh/CTrirep.h"
#include "render/CGLDeletable.h"
#include "render/CGLProgram.h"
#include "render/CGLRenderContext.h"
#include "render/DRAW_DESC.h"
#include "render/IsoColors.h"
#include "render/CMorphAttachment.h"

#include <cmath>
#include <mutex>
#include <set>
#include <vector>

namespace {

constexpr int kIsoLocation = 7;
// Storage-buffer bindings of the two morph keys in the lit vertex shader.
constexpr GLuint kMorphBindingFirst = 2;

// Makes the GL buffer on first use and afterwards replaces its contents under the same name. The
// buffer stays bound to GL_ARRAY_BUFFER on return.
template <class T>
void UploadStream(std::unique_ptr<CGLBuffer>& buffer, const std::vector<T>& data, GLenum usage)
{
    if (!buffer)
        buffer = std::make_unique<CGLBuffer>();
    glBindBuffer(GL_ARRAY_BUFFER, buffer->Name());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data(), usage);
}

// The setting is recorded in the vertex array bound at the time, so the caller binds that first. A
// stride of 0 means tightly packed values, as UploadStream writes them.
void FloatAttribute(const CGLBuffer& buffer, GLuint location, GLint components)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer.Name());
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
}

void IntAttribute(const CGLBuffer& buffer, GLuint location)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer.Name());
    glEnableVertexAttribArray(location);
    glVertexAttribIPointer(location, 1, GL_INT, 0, nullptr);
}

void SetIfPresent2(const CGLProgram& p, const char* name, double x, double y)
{
    const ShaderVariable& v = p.FindUniform(name);
    if (!CGLProgram::IsAbsent(v))
        glUniform2f(v.location, float(x), float(y));
}

} // namespace

std::array<float, 2> IsoColorLimits()
{
    return IsoColorLimits(GetIsoColorSettings());
}

// Mode 0 passes without a look at the table. The set of reported modes is shared by all threads,
// hence the lock; it is reached only on the path of an unknown mode.
int ActiveIsoMode()
{
    const int mode = GetIsoColorSettings().isoMode;
    if (mode == 0 || GetIsoModeTable().count(mode) != 0)
        return mode;
    static std::mutex lock;
    static std::set<int> reported;
    std::lock_guard guard(lock);
    if (reported.insert(mode).second)
        WriteLog(LOG_WARNING, "Iso mode " + std::to_string(mode) + " is not known; no iso colours are drawn.");
    return 0;
}

CTriDrawBufferAttachment::CTriDrawBufferAttachment() = default;
CTriDrawBufferAttachment::~CTriDrawBufferAttachment() = default;

unsigned CTriDrawBufferAttachment::BufferName(Stream s) const
{
    return m_buffers[s] ? m_buffers[s]->Name() : 0;
}

unsigned CTriDrawBufferAttachment::VertexArrayName() const
{
    return m_array ? m_array->Name() : 0;
}

CTriDrawBufferAttachment* CTriDrawBufferAttachment::Build(CTrirep& mesh)
{
    CTriDrawBufferAttachment* a = mesh.GetAttachment<CTriDrawBufferAttachment>();
    // Both are needed: the flag tells that the streams match the mesh, the attachment that there
    // are streams at all.
    if (a && (mesh.flags & GpuBuffersValid))
        return a;
    if (!a) {
        a = new CTriDrawBufferAttachment;
        mesh.AddAttachment(a);
    }
    a->Upload(mesh);
    return a;
}

// Writes every kept triangle as three separate corners without an index buffer, because a corner
// carries values of its triangle (patch, edge flag, iso coordinate) that neighbours do not share.
void CTriDrawBufferAttachment::Upload(CTrirep& mesh)
{
    // Vertices and normals are brought up to date before the loop below reads them.
    mesh.EvaluateVertices();
    mesh.ComputeNormals();

    std::vector<float> positions, normals, uvs, colors;
    std::vector<GLint> patches, edgeTypes;
    std::vector<float> iso;
    // The mode is looked up once, so that the filling, the upload and the attribute set-up agree
    // on whether there is an iso stream.
    const bool withIso = ActiveIsoMode() != 0 && (mesh.flags & TilesAssigned);
    // The edge from corner i to the next is the one opposite corner i + 2.
    static constexpr int kEdgeOfCorner[3] = {2, 0, 1};
    auto at = [](const auto& v, int i) { return i >= 0 && static_cast<size_t>(i) < v.size() ? &v[static_cast<size_t>(i)] : nullptr; };
    for (const CTripel& t : mesh.triangles) {
        if (!t.kept)
            continue;
        for (int c = 0; c < 3; ++c) {
            // An index outside its list (a damaged mesh) draws the origin
            // instead of reading past the end.
            const CVertex* p = at(mesh.vertices, t.vertexIndex[c]);
            const CVektor* n = at(mesh.normals, t.normalIndex[c]);
            const CVertex* uv = at(mesh.uvPoints, t.uvIndex[c]);
            const CVertex zero;
            const CVertex& pp = p ? *p : zero;
            const CVertex& nn = n ? *n : zero;
            positions.insert(positions.end(), {float(pp.x), float(pp.y), float(pp.z)});
            normals.insert(normals.end(), {float(nn.x), float(nn.y), float(nn.z)});
            uvs.insert(uvs.end(), {uv ? float(uv->x) : 0.f, uv ? float(uv->y) : 0.f});
            // A negative cell number becomes patch 0.
            patches.push_back(std::max(0, t.cell));
            colors.insert(colors.end(), {0.f, 0.f, 0.f, 0.f});
            // Corner 0 takes flag 2, corner 1 flag 0 and corner 2 flag 1.
            edgeTypes.push_back(static_cast<GLint>(t.edgeFlags[kEdgeOfCorner[c]]));
            if (withIso)
                iso.insert(iso.end(), {float(t.texCoord[c][0]), float(t.texCoord[c][1]), float(t.texCoord[c][2])});
        }
    }
    // One patch entry per corner, so two kept triangles give 6.
    m_vertexCount = static_cast<int>(patches.size());
    UploadStream(m_buffers[POSITION], positions, GL_STATIC_DRAW);
    UploadStream(m_buffers[NORMAL], normals, GL_STATIC_DRAW);
    UploadStream(m_buffers[UV], uvs, GL_STATIC_DRAW);
    UploadStream(m_buffers[PATCH], patches, GL_STATIC_DRAW);
    UploadStream(m_buffers[COLOR], colors, GL_DYNAMIC_DRAW);
    UploadStream(m_buffers[EDGE_TYPE], edgeTypes, GL_STATIC_DRAW);
    if (withIso)
        UploadStream(m_buffers[ISO_COORD], iso, GL_STATIC_DRAW);
    else
        m_buffers[ISO_COORD].reset(); // no stale coordinates of an earlier mode

    // A new array rather than the old one set up again: an iso attribute enabled by an earlier
    // upload would otherwise stay enabled with its buffer gone.
    m_array = std::make_unique<CGLVertexArray>(); // the old one is queued
    glBindVertexArray(m_array->Name());
    FloatAttribute(*m_buffers[POSITION], 1, 3);
    FloatAttribute(*m_buffers[NORMAL], 2, 3);
    FloatAttribute(*m_buffers[UV], 3, 2);
    IntAttribute(*m_buffers[PATCH], 4);
    FloatAttribute(*m_buffers[COLOR], 5, 4);
    IntAttribute(*m_buffers[EDGE_TYPE], 6);
    if (withIso)
        FloatAttribute(*m_buffers[ISO_COORD], kIsoLocation, 3);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Set last, once all streams are filled; from here on Build returns early until the flag is
    // cleared.
    mesh.flags |= GpuBuffersValid;
    // Takes a pending GL error off, so that a later check elsewhere does not report it as its own.
    glGetError();
}

// Sets the offsets and issues the draw call. The program has to be the descriptor's; without a
// render context to switch it, the caller must have made it current.
void CTriDrawBufferAttachment::Draw(DRAW_DESC& desc)
{
    if (desc.mode != DRAW_MODE_GL || !m_array || !desc.program)
        return;
    if (desc.renderContext)
        desc.renderContext->EnsureProgram(*desc.program);
    SetIfPresent2(*desc.program, "u_uvOffset", desc.uvOffset.x, desc.uvOffset.y);
    const ShaderVariable& offset = desc.program->FindUniform("u_instanceOffset");
    if (!CGLProgram::IsAbsent(offset))
        glUniform1i(offset.location, desc.instanceOffset);
    SetIfPresent2(*desc.program, "u_instanceUVOffset", desc.instanceUVOffset.x, desc.instanceUVOffset.y);
    // The offsets above are set in pass 8 too; only the triangles are left out.
    if (desc.pass == 8)
        return;
    glBindVertexArray(m_array->Name());
    if (desc.instanceCount != 1)
        glDrawArraysInstanced(GL_TRIANGLES, 0, m_vertexCount, desc.instanceCount);
    else
        glDrawArrays(GL_TRIANGLES, 0, m_vertexCount);
    glBindVertexArray(0);
}

// The order matters: buffers first, as the vertex count and the iso stream are read from them,
// then the program, then the uniforms, then the draw call.
void DrawMesh(CTrirep& mesh, DRAW_DESC& desc, bool uvData)
{
    if (!desc.renderContext || !desc.program)
        return;
    CTriDrawBufferAttachment* buffers = CTriDrawBufferAttachment::Build(mesh);
    const CGLProgram& program = *desc.program;
    // Uniform writes go to the current program; make sure it is this one.
    desc.renderContext->EnsureProgram(program);

    const ShaderVariable& isoColors = program.FindUniform("u_isoColors");
    if (!CGLProgram::IsAbsent(isoColors)) {
        // Whether an attribute array is enabled is stored in the vertex array, so the mesh's own
        // must be bound while location 7 is switched.
        glBindVertexArray(buffers->VertexArrayName());
        // Iso colours need all three: coordinates in the buffers, pass 4 and a known mode.
        // Coordinates may still be there from the last upload although the mode has since been set
        // to 0.
        if (buffers->HasIsoCoordinates() && desc.pass == 4 && ActiveIsoMode() != 0) {
            glEnableVertexAttribArray(kIsoLocation);
            glUniform1i(isoColors.location, 1);
            const std::array<float, 2> limits = IsoColorLimits();
            const ShaderVariable& l = program.FindUniform("u_isoColorLimits");
            if (!CGLProgram::IsAbsent(l))
                glUniform2f(l.location, limits[0], limits[1]);
        } else {
            if (buffers->HasIsoCoordinates())
                glDisableVertexAttribArray(kIsoLocation);
            // With its array disabled the attribute reads this constant for every vertex. The
            // constant belongs to the context, not to the vertex array, so it is set anew for each
            // draw.
            glVertexAttrib3f(kIsoLocation, 0.f, 0.f, 0.f);
            glUniform1i(isoColors.location, 0);
        }
        glBindVertexArray(0);
    }
    const ShaderVariable& uv = program.FindUniform("u_uvData");
    if (!CGLProgram::IsAbsent(uv))
        glUniform1i(uv.location, uvData ? 1 : 0);
    const ShaderVariable& animation = program.FindUniform("u_animationPosition");
    const bool morphs = !CGLProgram::IsAbsent(animation);
    // A program without the animation uniform cannot blend, so no keys are bound for it and the
    // reset below is skipped.
    const float position = morphs ? BindMorphKeys(mesh, buffers->VertexCount()) : -1.f;
    if (morphs)
        glUniform1f(animation.location, position);
    buffers->Draw(desc);
    if (position >= 0.f) {
        // Whatever the program draws next without this path (helpers, other
        // views' passes) shows its own vertices again.
        glUniform1f(animation.location, -1.f);
        for (GLuint i = 0; i < 2; ++i)
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, kMorphBindingFirst + i, 0);
    }
}

// Returns -1 before anything is bound, so a mesh that cannot blend leaves the storage bindings as
// they were.
float BindMorphKeys(CTrirep& mesh, int vertexCount)
{
    CMorphAttachment* morph = FindMorphAttachment(mesh);
    int first = 0;
    float position = -1.f;
    if (!morph || !morph->BlendPair(first, position))
        return -1.f;
    std::vector<SMorphKey>& keys = morph->Keys();
    // Relies on BlendPair giving an index whose successor is still in the list.
    SMorphKey* pair[2] = {&keys[static_cast<size_t>(first)], &keys[static_cast<size_t>(first + 1)]};
    // Keys of another triangulation would be read past their end by the
    // shader: such a mesh shows its own vertices.
    for (const SMorphKey* key : pair)
        if (static_cast<int>(key->records.size()) != vertexCount || vertexCount == 0)
            return -1.f;
    for (int i = 0; i < 2; ++i) {
        SMorphKey& key = *pair[i];
        // Uploaded once per key, later draws only bind it; changed records therefore reach the
        // shader from here only after the key's buffer has been reset.
        if (!key.buffer) {
            key.buffer = std::make_unique<CGLBuffer>();
            glBindBuffer(GL_SHADER_STORAGE_BUFFER, key.buffer->Name());
            glBufferData(GL_SHADER_STORAGE_BUFFER, static_cast<GLsizeiptr>(key.records.size() * sizeof(SMorphVertex)),
                         key.records.data(), GL_STATIC_DRAW);
        }
        // The lower key goes to binding 2, the upper one to binding 3.
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, kMorphBindingFirst + static_cast<GLuint>(i), key.buffer->Name());
    }
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    return position;
}
