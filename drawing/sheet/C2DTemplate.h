#pragma once
// The widget of one template drawing on the drawing sheet. It keeps its own
// copy of the template (the sheet may shrink it to fit; the plan's template
// stays as it was), measures it with its annotation texts and draws it with
// its top-left corner at the widget's position: the template's geometry has
// y upwards, the page y downwards, so the drawing is mirrored in y.

#include "drawing/widgets/C2DWidget.h"

#include <memory>

class CSchablone;

class C2DTemplate : public C2DWidget {
  public:
    // Copies the template and scales the copy to the drawing scale (the
    // dimensions keep the values they show). Bounds stay empty until measured.
    C2DTemplate(const CSchablone& source, double scale);
    ~C2DTemplate() override;

    // The size of the drawing, margins not included; zero until measured.
    SSize2D GetSize() const override;
    // The origin offset: where the template's own origin lies from its bottom-left corner.
    CVertex GetAnchor() const override;
    // The drawing's box in the template's own coordinates widened by the
    // margins (the gap around it on the sheet); empty until measured.
    BoundingBox2D GetBounds() const override;
    void Draw(CGraphics2D& graphics, const DrawContext2D& context) override;
    void Measure(CGraphics2D& graphics, const DrawContext2D& context) override;
    void Update() override;
    void UpdateLayout(CGraphics2D& /*graphics*/) override {}

    CSchablone& GetTemplate() { return *m_template; }
    const CSchablone& GetTemplate() const { return *m_template; }
    // The measured box of geometry and annotation texts, without margins.
    const BoundingBox2D& GetTemplateBounds() const { return m_bounds; }

    // Makes every wireframe the template's geometry and its dimension items draw with.
    void GenerateWireframes();

  private:
    void MeasureTemplate();

    std::unique_ptr<CSchablone> m_template;
    BoundingBox2D m_bounds;
    CVertex m_originOffset;
};
