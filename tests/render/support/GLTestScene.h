#pragma once
// Shared by the GL tests and the benchmarks: one off-screen context for the
// process, and axis-aligned boxes uploaded as triangles and drawn with the
// renderer's programs, each with its pick UID and colour.

#include <epoxy/gl.h>

#include "geometry/core/CVertex.h"
#include "platform/gl/CEglBinder.h"
#include "render/CGLDeletable.h"
#include "render/CGLProgram.h"
#include "render/CGLRenderContext.h"
#include "render/CIsoTextureMap.h"

#include <stdlib.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace gltest {

// The process's one context (320 x 240 until a test resizes it); tests skip
// when EGL cannot give one.
inline CEglBinder& SharedBinder()
{
    // No shader disk cache: runs do not depend on (or write to) the user's
    // cache folder, and no cache thread is left writing while the leak
    // checker stops the process at exit.
    static const bool noDiskCache = ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0) == 0;
    (void)noDiskCache;
    static CEglBinder binder(320, 240);
    // A small iso texture map before any render context makes the full-size
    // one (hundreds of megabytes): 256 x 256 texels, 64 slots a layer.
    static const bool smallIsoMap = binder.IsOK() && binder.MakeCurrent() && EnsureIsoTextureMap(256, 4) != nullptr;
    (void)smallIsoMap;
    return binder;
}

// One render context for the tests that only draw; made at first use.
inline CGLRenderContext* SharedRenderContext()
{
    static std::unique_ptr<CGLRenderContext> rc = CGLRenderContext::Create(SharedBinder());
    return rc.get();
}

// Client pixel (x from the left, y from the top) of a world point under the
// render context's camera.
inline void ProjectToPixel(const CGLRenderContext& rc, const CVertex& world, int& x, int& y)
{
    CVertex p = world;
    TransformPoint(p, rc.Camera().rotation);
    TransformPoint(p, rc.Camera().view);
    TransformPoint(p, rc.Camera().projection);
    x = static_cast<int>((p.x + 1.0) * 0.5 * rc.Width());
    y = static_cast<int>((1.0 - p.y) * 0.5 * rc.Height());
}

struct SBox {
    CVertex min;
    CVertex max;
    uint64_t uid;
    uint32_t color; // red in the low byte
};

// Triangles with position (location 1) and normal (location 2).
class CTriangleMesh {
public:
    void AddBox(const CVertex& a, const CVertex& b)
    {
        const CVertex c[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                              {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
        // Faces counter-clockwise seen from outside, with their normals.
        const int faces[6][4] = {{4, 5, 6, 7}, {1, 0, 3, 2}, {5, 1, 2, 6}, {0, 4, 7, 3}, {7, 6, 2, 3}, {0, 1, 5, 4}};
        const float normals[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
        for (int f = 0; f < 6; ++f)
            for (int k : {0, 1, 2, 0, 2, 3}) {
                const CVertex& p = c[faces[f][k]];
                m_data.insert(m_data.end(), {float(p.x), float(p.y), float(p.z), 1.f, normals[f][0], normals[f][1],
                                             normals[f][2]});
            }
    }
    void AddTriangle(const CVertex& p0, const CVertex& p1, const CVertex& p2)
    {
        const CVektor n = Cross(p1 - p0, p2 - p0);
        for (const CVertex* p : {&p0, &p1, &p2})
            m_data.insert(m_data.end(), {float(p->x), float(p->y), float(p->z), 1.f, float(n.x), float(n.y), float(n.z)});
    }
    int VertexCount() const { return static_cast<int>(m_data.size() / 7); }

    // Uploads into a new vertex array (needs the context current).
    void Upload()
    {
        m_array = std::make_unique<CGLVertexArray>();
        m_buffer = std::make_unique<CGLBuffer>();
        glBindVertexArray(m_array->Name());
        glBindBuffer(GL_ARRAY_BUFFER, m_buffer->Name());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_data.size() * sizeof(float)), m_data.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                              reinterpret_cast<const void*>(4 * sizeof(float)));
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    // Draws with the current program; its pick UID goes to u_surfIdx.
    // `vertexColor` (rgba) is the per-vertex colour every vertex gets.
    void Draw(CGLRenderContext& rc, GLProgramSlot slot, uint64_t uid, uint32_t color,
              const std::array<float, 4>& vertexColor = {0.f, 0.f, 0.f, 0.f}) const
    {
        rc.UseProgram(slot);
        const CGLProgram& program = rc.Program(slot);
        const GLuint pick[4] = {static_cast<GLuint>(uid & 0xFFFFFFFFu), static_cast<GLuint>(uid >> 32), 0, 0};
        glUniform4uiv(program.FindUniform("u_surfIdx").location, 1, pick);
        const float noOverlay[4] = {0, 0, 0, 0};
        glUniform4fv(program.FindUniform("u_overlaycolor").location, 1, noOverlay);
        // Attributes without arrays: no per-vertex colour, patch 0.
        glVertexAttrib4fv(5, vertexColor.data());
        glVertexAttribI1i(4, 0);
        glVertexAttribI1i(6, 0);
        rc.SetMaterialFromColor(color);
        glBindVertexArray(m_array->Name());
        glDrawArrays(GL_TRIANGLES, 0, VertexCount());
        glBindVertexArray(0);
    }

    unsigned BufferName() const { return m_buffer ? m_buffer->Name() : 0; }

private:
    std::vector<float> m_data;
    std::unique_ptr<CGLVertexArray> m_array;
    std::unique_ptr<CGLBuffer> m_buffer;
};

// Renders one frame of boxes over a plain background: background, clear of
// pick and iso targets, the boxes with the standard program.
inline void RenderBoxes(CGLRenderContext& rc, const std::vector<SBox>& boxes, uint32_t background,
                        std::vector<CTriangleMesh>& meshes)
{
    rc.BeginFrame();
    glDisable(GL_DEPTH_TEST);
    rc.DrawBackground(background, background);
    rc.SetDrawBuffers(GLDrawBuffers::All);
    glEnable(GL_DEPTH_TEST);
    rc.ClearDataTargets();
    meshes.resize(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (meshes[i].VertexCount() == 0) {
            meshes[i].AddBox(boxes[i].min, boxes[i].max);
            meshes[i].Upload();
        }
        meshes[i].Draw(rc, PROGRAM_STANDARD, boxes[i].uid, boxes[i].color);
    }
    rc.PresentFrame(false);
}

} // namespace gltest
