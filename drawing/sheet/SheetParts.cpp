/*
 * Builds the shared parts once, leaving a null pointer where a switch is off, and hands out copies
 * per page so that no page can change another's parts.
 */
#include "drawing/sheet/SheetParts.h"

#include "drawing/layout/TemplateLayout.h"
#include "drawing/templates/CSchablone.h"

SheetParts::SheetParts(const TemplateLayout& layout) : m_layout(layout)
{
    if (layout.Switch(TLS_SHOW_PAGE_BORDER))
        m_pageBorder = layout.BuildPageBorder();
    if (layout.Switch(TLS_SHOW_FRAME))
        m_frame = layout.BuildFrame();
    if (layout.Switch(TLS_STAPLE_MARKER))
        m_stapleMarker = layout.BuildStapleMarker();
    if (layout.Switch(TLS_SHOW_CUT_AND_BEND_MARKS))
        m_cutAndBend = layout.BuildCutAndBend();
}

// Defined here, where CSchablone is a complete type, as unique_ptr needs that to delete the parts.
SheetParts::~SheetParts() = default;

std::vector<std::unique_ptr<CSchablone>> SheetParts::ForPage(int page) const
{
    std::vector<std::unique_ptr<CSchablone>> parts;
    auto addCopy = [&](const std::unique_ptr<CSchablone>& shared, TemplateKind kind) {
        // Two conditions apply: the part was built at all, and the layout shows its kind.
        if (shared && m_layout.IsComponentShown(-1, kind))
            parts.push_back(std::make_unique<CSchablone>(*shared));
    };
    addCopy(m_frame, TEMPLATE_FRAME);
    addCopy(m_pageBorder, TEMPLATE_PAGE_BORDER);
    addCopy(m_cutAndBend, TEMPLATE_CUT_AND_BEND);
    addCopy(m_stapleMarker, TEMPLATE_STAPLE_MARKER);
    // The title block carries the page number, so every page builds its own.
    if (m_layout.IsComponentShown(-1, TEMPLATE_TITLEBLOCK))
        parts.push_back(m_layout.BuildTitleBlock(page));
    return parts;
}
