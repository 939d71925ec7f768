#include <epoxy/gl.h>

#include "render/DRAW_DESC.h"

#include "platform/gl/IGLContextBinder.h"
#include "render/CGLProgram.h"
#include "render/CGLRenderContext.h"
#include "render/CIsoTextureMap.h"

namespace {

void UploadIsoMap()
{
    if (auto map = GetIsoTextureMapInstance())
        map->UploadDirty();
}

} // namespace

void DRAW_DESC::BindPassProgram()
{
    if (!renderContext || !IsGLContextCurrentOnThisThread())
        return;
    CGLRenderContext& rc = *renderContext;
    // Smoothed lines out of a geometry shader land at wrong places on the
    // software renderer after the first draw (every triangle edge of later
    // meshes ran across the whole view): the triangle edges and normals,
    // which the geometry shaders make, are drawn unsmoothed.
    if (pass == 3 || pass == 5)
        glDisable(GL_LINE_SMOOTH);
    else
        glEnable(GL_LINE_SMOOTH);
    if (pass == 3 || pass == 5) {
        glPolygonOffset(0.f, 0.f);
        const GLProgramSlot slot = pass == 3 ? PROGRAM_TRIANGLE_EDGES : PROGRAM_NORMALS;
        rc.UseProgram(slot);
        UploadIsoMap();
        program = &rc.Program(slot);
        return;
    }
    if (pass == 1 || pass == 4)
        glPolygonOffset(2.f, 4.f);
    else
        glPolygonOffset(0.f, 0.f);
    if (pass == 2) {
        const ShaderVariable& overlay = rc.Program(PROGRAM_UNSHADED).FindUniform("u_overlaycolor");
        if (!CGLProgram::IsAbsent(overlay)) {
            rc.UseProgram(PROGRAM_UNSHADED);
            glUniform4f(overlay.location, 0.f, 0.f, 0.f, 0.f);
        }
    }
    rc.SelectFragmentSubroutine("u_getColor", (flags & DRAW_PATCH_COLORS) ? "s_getPatchColor" : "s_getMaterialColor");
    UploadIsoMap();
    // UseProgram applies the subroutine selection after the switch, which
    // GL would otherwise forget.
    rc.UseProgram(PROGRAM_STANDARD);
    program = &rc.Program(PROGRAM_STANDARD);
}

int BitFlagToIndex(unsigned bit)
{
    for (int i = 0; i < 8; ++i)
        if (bit == (1u << i))
            return i + 1;
    return 0;
}
