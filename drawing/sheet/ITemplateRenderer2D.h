#pragma once
// What the drawing sheet needs of the renderer to paint template drawings on
// a 2D graphics. The renderer sits above the drawing layer, so it installs
// its implementation at start-up; without one (tests, tools) the sheet is
// laid out as usual and its drawings paint nothing.

class CBemGde;
class CGeo;
class CGraphics2D;

class ITemplateRenderer2D {
  public:
    ITemplateRenderer2D() = default;
    ITemplateRenderer2D(const ITemplateRenderer2D&) = delete;
    ITemplateRenderer2D& operator=(const ITemplateRenderer2D&) = delete;
    virtual ~ITemplateRenderer2D() = default;

    // Draws the entity and its members into the graphics' world transform
    // with y mirrored (geometry y up, page y down), in the colours and line
    // styles of the screen's colour setup.
    virtual void Draw(CGeo& entity, CGraphics2D& graphics) = 0;
    // Draws one item of a dimension the same way: its geometry and its text.
    virtual void DrawBem(CBemGde& item, CGraphics2D& graphics) = 0;
};

// Installs the renderer (not owned; it must outlive every paint); null
// restores the headless default, which draws nothing. UI thread only.
void SetTemplateRenderer2D(ITemplateRenderer2D* renderer);
// The installed renderer, or null.
ITemplateRenderer2D* GetTemplateRenderer2D();
