/*
 * Turns a CSchablone into plain lists that a test can count and search. Its geometry is walked
 * recursively through nested groups into coordinates with line type and colour, and its
 * annotations become pointers that still belong to the part. An entity of another kind fails the
 * running test instead of being dropped silently. The lookup functions work on these lists, and
 * the layout builder supplies a sheet on which a test turns on only what it examines.
 */
#pragma once
// Shared checks of the sheet-part tests: the straight lines and texts of a
// sheet part, flattened, with their line types and colours.

#include "drawing/dimension/CBemText.h"
#include "drawing/layout/TemplateLayout.h"
#include "drawing/templates/CSchablone.h"
#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

struct SSheetLine {
    double x0, y0, x1, y1;
    int lineType;
    std::uint32_t color;

    // Same segment in either direction.
    bool Joins(double ax, double ay, double bx, double by, double tol = 1e-6) const
    {
        // The tolerance is inclusive and applies to each coordinate on its own, not to the
        // distance between points.
        auto near = [tol](double a, double b) { return std::fabs(a - b) <= tol; };
        return (near(x0, ax) && near(y0, ay) && near(x1, bx) && near(y1, by)) ||
               (near(x0, bx) && near(y0, by) && near(x1, ax) && near(y1, ay));
    }
};

// Returns void and fills a parameter because ASSERT_NE may only be used in a void function. A
// failed assertion leaves just this call, so the remaining members of the enclosing group are
// still collected.
inline void CollectSheetLines(const CGeo& entity, std::vector<SSheetLine>& out)
{
    if (entity.IsGroup()) {
        for (const CGeo* member : static_cast<const CGroupArray&>(entity).GetMembers())
            if (member)
                CollectSheetLines(*member, out);
        return;
    }
    const auto* edge = dynamic_cast<const CEdge*>(&entity);
    ASSERT_NE(edge, nullptr) << "a sheet part draws straight lines only";
    const CDrawAttachment* draw = entity.GetAttachment<CDrawAttachment>();
    // A line type of -1 marks an edge without a CDrawAttachment.
    out.push_back({edge->start.x, edge->start.y, edge->end.x, edge->end.y, draw ? draw->m_nLineType : -1,
                   entity.GetColor()});
}

inline std::vector<SSheetLine> SheetLines(const CSchablone& part)
{
    std::vector<SSheetLine> lines;
    if (part.geometry)
        CollectSheetLines(*part.geometry, lines);
    return lines;
}

// Gives a count rather than a yes or no, so a test can also notice a line drawn twice or demand
// that it is absent with 0.
inline int CountLines(const std::vector<SSheetLine>& lines, double ax, double ay, double bx, double by)
{
    int n = 0;
    for (const SSheetLine& l : lines)
        n += l.Joins(ax, ay, bx, by) ? 1 : 0;
    return n;
}

// The pointers are borrowed from the annotations and are valid only while the part keeps them.
inline std::vector<const CBemText*> SheetTexts(const CSchablone& part)
{
    std::vector<const CBemText*> texts;
    for (const auto& bem : part.annotations) {
        const auto* text = dynamic_cast<const CBemText*>(bem.get());
        EXPECT_NE(text, nullptr) << "a sheet part annotates with free texts only";
        if (text)
            texts.push_back(text);
    }
    return texts;
}

// Compares the whole first text line, case included, and returns the first match in annotation
// order, or nullptr.
inline const CBemText* FindText(const CSchablone& part, const std::string& s)
{
    for (const CBemText* t : SheetTexts(part))
        if (t->texts[0] == s)
            return t;
    return nullptr;
}

// A layout of the paper (portrait sizes) with every sheet switch off.
inline TemplateLayout BareSheet(double width, double height, bool landscape)
{
    TemplateLayout layout;
    layout.paper.width = width;
    layout.paper.height = height;
    layout.landscape = landscape;
    for (TemplateLayoutSwitch s : {TLS_SHOW_TITLE_BLOCK, TLS_SHOW_FRAME, TLS_SHOW_CUT_AND_BEND_MARKS,
                                   TLS_SHOW_PAGE_BORDER, TLS_DOUBLE_FRAME, TLS_STAPLE_MARKER, TLS_GRID_MARKERS_TOP,
                                   TLS_GRID_MARKERS_BOT, TLS_GRID_MARKERS_LEFT, TLS_GRID_MARKERS_RIGHT,
                                   TLS_TITLEBLOCK_REVISION, TLS_TITLEBLOCK_USAGE, TLS_TITLEBLOCK_BIG_GRID})
        layout.switches[s] = false;
    return layout;
}
