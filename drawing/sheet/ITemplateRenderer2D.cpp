/*
 * Keeps one program-wide renderer pointer, not owned and null until a caller installs one.
 */
#include "drawing/sheet/ITemplateRenderer2D.h"

namespace {
ITemplateRenderer2D* g_renderer = nullptr;
} // namespace

void SetTemplateRenderer2D(ITemplateRenderer2D* renderer)
{
    g_renderer = renderer;
}

ITemplateRenderer2D* GetTemplateRenderer2D()
{
    return g_renderer;
}
