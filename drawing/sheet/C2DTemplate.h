#pragma once
// The widget of one template drawing on the drawing sheet. It keeps its own
// copy of the template (the sheet may shrink it to fit; the plan's template
// stays as it was), measures it with its annotation texts and draws it with
// its top-left corner at the widget's position: the template's geometry has
// y upwards, the page y downwards, so the drawing is mirrored in y.

#include "drawing/widgets/C2DWidget.h"

#include <memory>

class CSchablone;
struct TemplateLayout;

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

    // Draws the drawing at the factor times the scale it was made at: the
    // drawing is scaled anew from its first copy (no error piles up over
    // many layouts), a side view is dimensioned anew for the size it is
    // drawn at, and the texts are moved clear of the lines or left out
    // (nothing is left out for good: a larger factor brings them back).
    // Measures the drawing again. A layout is needed to dimension side views.
    void SetDrawingScale(double factor, const TemplateLayout* layout);
    double GetDrawingScale() const { return m_drawingScale; }
    // A layout tries a size and often goes back to the one before: the
    // drawing at the scale before the last is kept until this is called
    // (at the end of a layout, or when the layout the drawing is
    // dimensioned for changes).
    void ForgetPreviousScale();
    // From now on the drawing keeps the size it has (a piece cut from a
    // drawing at its scale); SetDrawingScale does nothing.
    void KeepScale() { m_scaleKept = true; }
    bool KeepsScale() const { return m_scaleKept; }
    // Replaces the drawing (its first copy too) and measures it; the factor is 1 again.
    void ReplaceTemplate(std::unique_ptr<CSchablone> drawing);

    CSchablone& GetTemplate() { return *m_template; }
    const CSchablone& GetTemplate() const { return *m_template; }
    // The measured box of geometry and annotation texts, without margins.
    const BoundingBox2D& GetTemplateBounds() const { return m_bounds; }

    // Makes every wireframe the template's geometry and its dimension items draw with.
    void GenerateWireframes();

  private:
    void MeasureTemplate();

    std::unique_ptr<CSchablone> m_source;   // the drawing at the scale it was made at
    std::unique_ptr<CSchablone> m_template; // as it is drawn
    double m_drawingScale = 1.0;
    std::unique_ptr<CSchablone> m_previous; // as it was drawn at the scale before
    double m_previousScale = 1.0;
    bool m_scaleKept = false;
    BoundingBox2D m_bounds;
    CVertex m_originOffset;
};
