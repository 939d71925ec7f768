#pragma once
// The drawing layer's builder of the pass design's template drawings: the
// pass design's caches call it whenever a roll position or rolled product
// needs a drawing. Installed once at start-up.

#include "Lumo_Techno/passdesign/IPassTemplate.h"

class CPassTemplateBuilder : public IPassTemplateBuilder {
public:
    // Product cross-section (kind 1) or groove (kind 2) of the position with
    // its dimensions; null for any other kind.
    std::unique_ptr<IPassTemplate> BuildPositionTemplate(CWalzposition& position, int kind,
                                                         const TemplateLayout& layout) override;
    // The side view of the product with its dimensions.
    std::unique_ptr<IPassTemplate> BuildProductTemplate(CWalzprodukt& product, const TemplateLayout& layout) override;
    // The tool view of the product's groove body of flags 6, 10, 262 or
    // 266 with its dimensions; null for other flags and without the body.
    std::unique_ptr<IPassTemplate> BuildGrooveBodyTemplate(CWalzprodukt& product, int flags,
                                                           const TemplateLayout& layout) override;
    // The front view of the product's roll segment for flags 6 or 10 with
    // its dimensions; null for other flags.
    std::unique_ptr<IPassTemplate> BuildFrontViewTemplate(CWalzprodukt& product, int flags,
                                                          const TemplateLayout& layout) override;
    // The layout's arrangement and its pass switches.
    int GetLayoutKind(const TemplateLayout& layout) const override;
    bool DrawsStage(const TemplateLayout& layout, int stage) const override;
};

// Installs the drawing layer's builder into the pass design (one builder for
// the whole process).
void InstallPassTemplateBuilder();
