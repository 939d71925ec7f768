#pragma once
// The GPU copy of a wireframe: its polylines as GL_LINES pairs of float
// points, drawn with the unshaded program. Hung on the wireframe; derived
// data, never copied, its GL names queued for deletion when it goes.

#include "geometry/core/CAttachment.h"
#include "render/CGLProgram.h"

#include <memory>

class CGLBuffer;
class CGLVertexArray;
class CWireframe;
struct DRAW_DESC;

class CWireDrawBufferAttachment final : public CAttachment {
public:
    CWireDrawBufferAttachment();
    ~CWireDrawBufferAttachment() override;

    bool IsCopyable() const override { return false; }
    CAttachment* Clone() const override { return nullptr; }

    // Uploads the wireframe's segments (needs the unshaded program of the
    // descriptor's render context for the attribute set-up).
    void Build(CWireframe& wireframe, DRAW_DESC& desc);
    // Draws with the unshaded program (nothing in pass 8).
    void Draw(DRAW_DESC& desc);

    int VertexCount() const { return m_vertexCount; }

private:
    std::unique_ptr<CGLVertexArray> m_array;
    std::unique_ptr<CGLBuffer> m_buffer;
    int m_vertexCount = 0;
    ShaderVariable m_colorAttribute{{}, -1, 0};
};

// Takes or creates the wireframe's buffer, rebuilds it when the wireframe
// changed since, and draws it.
void DrawWireBuffer(CWireframe& wireframe, DRAW_DESC& desc);
