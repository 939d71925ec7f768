#pragma once
// The GPU copy of a triangle mesh: three vertices per kept triangle in
// seven streams at the fixed attribute locations of the lit vertex shader
// (position 1, normal 2, uv 3, patch 4, colour 5, edge type 6, iso texture
// coordinate 7). Hung on the mesh and rebuilt whenever the mesh clears its
// buffers-current flag; dropped with the mesh, its GL names queued.

#include "geometry/core/CAttachment.h"

#include <array>
#include <memory>

class CGLBuffer;
class CGLVertexArray;
class CTrirep;
struct DRAW_DESC;

class CTriDrawBufferAttachment final : public CAttachment {
public:
    enum Stream { POSITION, NORMAL, UV, PATCH, COLOR, EDGE_TYPE, ISO_COORD, STREAM_COUNT };

    CTriDrawBufferAttachment();
    ~CTriDrawBufferAttachment() override;

    bool IsCopyable() const override { return false; }
    CAttachment* Clone() const override { return nullptr; }

    // Makes sure the mesh has current buffers (creating this attachment on
    // it when missing); returns the attachment.
    static CTriDrawBufferAttachment* Build(CTrirep& mesh);
    // Draws the triangles with the current program (nothing in pass 8).
    void Draw(DRAW_DESC& desc);

    int VertexCount() const { return m_vertexCount; }
    bool HasIsoCoordinates() const { return m_buffers[ISO_COORD] != nullptr; }
    unsigned BufferName(Stream s) const;
    unsigned VertexArrayName() const;

private:
    void Upload(CTrirep& mesh);

    int m_vertexCount = 0;
    std::unique_ptr<CGLVertexArray> m_array;
    std::array<std::unique_ptr<CGLBuffer>, STREAM_COUNT> m_buffers;
};

// The shader limits of the current iso mode: its lower and upper limit, the
// upper one at least 1e-6 above the lower one (the shader divides by the
// difference); (0, 1e-6) for mode 0 or a mode without limits.
std::array<float, 2> IsoColorLimits();
// The current iso mode when the mode table knows it; 0 (and one log line per
// unknown mode) otherwise, so that nothing samples for a mode that has no
// values.
int ActiveIsoMode();

// Builds when needed, sets the mesh's iso and uv uniforms on the current
// program and draws it. `uvData`: the iso-value target gets the surface
// (u, v) (the sketcher's surface tools).
void DrawMesh(CTrirep& mesh, DRAW_DESC& desc, bool uvData = false);

// Binds the two morph keys of the mesh that its current value lies between
// (their storage buffers made on first use) and returns the blend position
// for the shader; -1 (the mesh's own vertices) when the mesh has no morph
// keys or keys of another corner count than its draw buffers.
float BindMorphKeys(CTrirep& mesh, int vertexCount);
