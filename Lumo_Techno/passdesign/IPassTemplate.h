#pragma once
// Template (gauge) drawings of roll positions and rolled products. The
// drawings belong to the drawing layer above; the pass design keeps them in
// its caches through this interface, and the drawing layer installs the
// builder that makes them. Without a builder no template is made.

#include <memory>

class CWalzposition;
class CWalzprodukt;
struct TemplateLayout;

class IPassTemplate {
public:
    virtual ~IPassTemplate() = default;

    // A copy of the drawing with its geometry and dimensions.
    virtual std::unique_ptr<IPassTemplate> Copy() const = 0;
    // Scales geometry and dimensions (text heights too with withText); a
    // factor within 1e-6 of 1 changes nothing.
    virtual void Scale(double factor, bool withText) = 0;
    // Set on a scaled copy, clear on the drawing it was copied from.
    virtual bool GetCopyMark() const = 0;
    virtual void SetCopyMark(bool mark) = 0;
};

class IPassTemplateBuilder {
public:
    virtual ~IPassTemplateBuilder() = default;

    // The drawing of one roll position with its dimensions: kind 1 product,
    // 2 groove.
    virtual std::unique_ptr<IPassTemplate> BuildPositionTemplate(CWalzposition& position, int kind,
                                                                 const TemplateLayout& layout) = 0;
    // The product template (kind 7) with its geometry and dimensions.
    virtual std::unique_ptr<IPassTemplate> BuildProductTemplate(CWalzprodukt& product,
                                                                const TemplateLayout& layout) = 0;
    // The groove-body template of the body flags, with its dimensions.
    virtual std::unique_ptr<IPassTemplate> BuildGrooveBodyTemplate(CWalzprodukt& product, int flags,
                                                                   const TemplateLayout& layout) = 0;
    // The front-view template of the body flags, with its dimensions.
    virtual std::unique_ptr<IPassTemplate> BuildFrontViewTemplate(CWalzprodukt& product, int flags,
                                                                  const TemplateLayout& layout) = 0;
    // What the plan reads of a layout: its kind (0 to 8) and whether the
    // templates of a stage (0 to 4) are drawn.
    virtual int GetLayoutKind(const TemplateLayout& layout) const = 0;
    virtual bool DrawsStage(const TemplateLayout& layout, int stage) const = 0;
};

// Installs the builder (not owned; null removes it). Set at start-up.
void SetPassTemplateBuilder(IPassTemplateBuilder* builder);
IPassTemplateBuilder* GetPassTemplateBuilder();
