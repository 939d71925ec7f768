#pragma once
// Paints template drawings for the drawing sheet through the draw path in 2D
// mode: wires, fills, hatches and dimension texts on a 2D graphics, in the
// screen's colour setup. The application installs one at start-up.

#include "drawing/sheet/ITemplateRenderer2D.h"

class CTemplateRenderer2D final : public ITemplateRenderer2D {
public:
    void Draw(CGeo& entity, CGraphics2D& graphics) override;
    void DrawBem(CBemGde& item, CGraphics2D& graphics) override;
};

// Installs a process-wide CTemplateRenderer2D into the drawing layer.
void InstallTemplateRenderer2D();
