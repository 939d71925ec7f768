/*
 * Packs the attachment's colour grid, the surface and the wanted texture size into one request and
 * returns what ResamplePatchColors makes of it.
 */
#include "render/CPatchColorAttachment.h"

std::vector<PatchColorCell> CPatchColorAttachment::Texels(const CSurface& surface, int width, int height) const
{
    SPatchColorRequest request;
    request.width = width;
    request.height = height;
    request.gridWidth = gridWidth;
    request.grid = grid;
    request.surface = &surface;
    request.byKnotRange = byKnotRange;
    return ResamplePatchColors(request);
}
