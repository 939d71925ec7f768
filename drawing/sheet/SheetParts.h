#pragma once
// The sheet parts of the pages of a drawing: frame, page border, folding
// marks and staple marker are built once from the layout and shared by all
// pages; each page gets copies of them and a title block of its own.
//
// Nothing of it is stored: the drawing builds the parts anew from the
// layout every time it is rebuilt.

#include "drawing/layout/TemplateLayout.h"

#include <memory>
#include <vector>

class CSchablone;

class SheetParts {
public:
    // Builds the shared parts whose switches are on.
    explicit SheetParts(const TemplateLayout& layout);
    ~SheetParts();
    SheetParts(const SheetParts&) = delete;
    SheetParts& operator=(const SheetParts&) = delete;

    // The shown parts of the page with the 0-based index, owned by the
    // caller, in drawing order: FRAME, PAGE_BORDER, CUT_AND_BEND,
    // STAPLE_MARKER, TITLEBLOCK.
    std::vector<std::unique_ptr<CSchablone>> ForPage(int page) const;

private:
    TemplateLayout m_layout; // a copy: the parts must match the settings they came from
    std::unique_ptr<CSchablone> m_frame;
    std::unique_ptr<CSchablone> m_pageBorder;
    std::unique_ptr<CSchablone> m_cutAndBend;
    std::unique_ptr<CSchablone> m_stapleMarker;
};
