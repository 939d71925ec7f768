#include "drawing/sheet/C2DTemplateContainer.h"

#include "Lumo_Basic/log/NamedTimer.h"
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "drawing/sheet/C2DTemplate.h"
#include "drawing/sheet/SPlanCounts.h"
#include "drawing/sheet/SheetArrangement.h"
#include "drawing/layout/TemplateLayout.h"
#include "drawing/sheet/SheetTexts.h"
#include "drawing/templates/CSchablone.h"
#include "drawing/templates/TemplateKind.h"
#include "geometry/core/FirstLoopException.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kShrinkSteps = 9;
// The title block keeps this distance from the paper's bottom-right corner.
constexpr double kTitleBlockInset = 5.0;

BoundingBox2D OwnBoundsOf(const C2DWidget& widget)
{
    const BoundingBox2D b = widget.GetBounds();
    return b.IsEmpty() ? BoundingBox2D{0.0, 0.0, 0.0, 0.0} : b;
}

void PlaceWidget(C2DWidget& widget, double x, double y)
{
    widget.m_position = CVertex(x, y, 0.0);
    widget.m_laidOut = false;
}

// Where the template's own origin lies on the sheet (y up) when the widget
// stands at its position: the point the drawing export places it by.
void StoreTemplateOrigin(C2DWidget& widget)
{
    auto* t = dynamic_cast<C2DTemplate*>(&widget);
    if (!t)
        return;
    const BoundingBox2D b = OwnBoundsOf(widget);
    const CVertex& p = widget.m_position;
    t->GetTemplate().origin = CVertex(p.x - b.xmin, -p.y - b.ymax, p.z);
}

// A page's drawings in the order its arrangement fills them: a page that
// does not fit is cut along this order, so that a band of the calibration
// plan or a row of cross-sections continues where the page before ended.
struct SPageRun {
    std::vector<TemplatePageEntry> parts;    // the sheet parts
    std::vector<TemplatePageEntry> drawings; // the drawings the arrangement places, in its order
    std::vector<TemplatePageEntry> others;   // drawings it leaves alone: they stay on the first page
};

// The calibration plan fills band after band: a side view, then its cross-sections.
SPageRun BandOrderOf(const std::vector<TemplatePageEntry>& page, const SPlanCounts& counts)
{
    SPageRun run;
    std::vector<TemplatePageEntry> sides, sections;
    for (const TemplatePageEntry& e : page) {
        if (C2DTemplateContainer::IsSheetPart(e.kind))
            run.parts.push_back(e);
        else if (e.kind == SheetArrangement::KIND_PRODUCT_SIDE_VIEW)
            sides.push_back(e);
        else if (e.kind == SheetArrangement::KIND_PRODUCT_CROSSSECTION)
            sections.push_back(e);
        else
            run.others.push_back(e);
    }
    const std::size_t bands = std::min(static_cast<std::size_t>(counts.passCount) + 1, sides.size());
    std::size_t next = 0;
    for (std::size_t m = 0; m < bands; ++m) {
        run.drawings.push_back(sides[m]);
        const std::size_t n =
            std::min(m == 0 ? std::size_t{1} : static_cast<std::size_t>(counts.lastProductPositions),
                     sections.size() - next);
        run.drawings.insert(run.drawings.end(), sections.begin() + static_cast<std::ptrdiff_t>(next),
                            sections.begin() + static_cast<std::ptrdiff_t>(next + n));
        next += n;
    }
    run.others.insert(run.others.end(), sides.begin() + static_cast<std::ptrdiff_t>(bands), sides.end());
    run.others.insert(run.others.end(), sections.begin() + static_cast<std::ptrdiff_t>(next), sections.end());
    return run;
}

// The other arrangements fill the page in page order.
SPageRun PageOrderOf(const std::vector<TemplatePageEntry>& page)
{
    SPageRun run;
    for (const TemplatePageEntry& e : page)
        (C2DTemplateContainer::IsSheetPart(e.kind) ? run.parts : run.drawings).push_back(e);
    return run;
}

// The bands a run of the calibration plan's drawings forms: a side view
// starts a band; cross-sections before the first side view continue the
// band of the page before.
std::vector<SPlanBand> BandsOf(std::span<const TemplatePageEntry> drawings)
{
    std::vector<SPlanBand> bands;
    for (const TemplatePageEntry& e : drawings) {
        if (e.kind == SheetArrangement::KIND_PRODUCT_SIDE_VIEW)
            bands.push_back({true, 0});
        else if (bands.empty())
            bands.push_back({false, 1});
        else
            ++bands.back().sections;
    }
    return bands;
}

} // namespace

C2DTemplateContainer::C2DTemplateContainer() = default;
C2DTemplateContainer::~C2DTemplateContainer() = default;

bool C2DTemplateContainer::IsSheetPart(int64_t kind)
{
    return kind >= TEMPLATE_FRAME && kind <= TEMPLATE_STAPLE_MARKER;
}

double C2DTemplateContainer::SpacingFor(double paperX, double paperY)
{
    const double m = std::max(std::fabs(paperX), std::fabs(paperY));
    if (m > 800.0)
        return 6.0;
    if (m > 600.0)
        return 5.0;
    if (m > 500.0)
        return 4.0;
    if (m > 400.0)
        return 3.0;
    if (m > 300.0)
        return 2.0;
    return 1.0;
}

void C2DTemplateContainer::BeginPage()
{
    m_groups.emplace_back();
    m_currentGroup = m_groups.size() - 1;
}

C2DWidget* C2DTemplateContainer::AddChild(std::unique_ptr<C2DWidget> widget, int64_t tag)
{
    C2DWidget* added = C2DContainer::AddChild(std::move(widget), tag);
    if (!added)
        return nullptr;
    // A drawing joining a laid-out sheet joins at the scale the others are drawn at.
    if (m_drawingScale != 1.0 && !IsSheetPart(tag))
        if (auto* t = dynamic_cast<C2DTemplate*>(added)) {
            t->GetTemplate().Scale(m_drawingScale, false);
            FitDimensions(*t);
            t->Update();
        }
    // A widget on no page would be owned but never laid out or drawn.
    if (m_currentGroup == kNoGroup)
        BeginPage();
    m_groups[m_currentGroup].push_back({added, tag});
    return added;
}

void C2DTemplateContainer::RemoveAllChildren()
{
    // Pages refer to the children: they go first.
    m_pages.clear();
    m_pageBands.clear();
    m_continuedParts.clear();
    m_groups.clear();
    m_currentGroup = kNoGroup;
    m_drawingScale = 1.0;
    m_pageCount = 0;
    m_currentPage = 0;
    C2DContainer::RemoveAllChildren();
}

TemplatePage C2DTemplateContainer::GetPage(uint32_t page) const
{
    if (page >= m_pages.size())
        return {};
    return m_pages[page];
}

void C2DTemplateContainer::Draw(CGraphics2D& graphics, const DrawContext2D& context)
{
    if (m_currentPage >= m_pages.size())
        return;
    for (const TemplatePageEntry& entry : m_pages[m_currentPage])
        Paint(*entry.widget, graphics, context);
}

void C2DTemplateContainer::UpdateLayout(CGraphics2D& graphics)
{
    const int timer = StartNamedTimer("C2DTemplateContainer::UpdateLayout");
    C2DContainer::UpdateLayout(graphics);
    // Every layout starts from the drawings' own size: a second layout of
    // the same sheet would otherwise shrink what the first one shrank.
    if (m_drawingScale != 1.0) {
        ScaleDrawings(1.0 / m_drawingScale);
        m_drawingScale = 1.0;
    }

    // The placement is tried before each step and not after the last one.
    double scale = 1.0;
    for (int n = kShrinkSteps; n > 0; --n) {
        if (PlaceAllPages(scale < kSmallestShrink + 1e-9)) {
            if (scale == 1.0)
                scale = Enlarge();
            break;
        }
        const double next = n * 0.1;
        ScaleDrawings(next / scale);
        scale = next;
    }
    m_drawingScale = scale;

    RegisterSheetTexts();
    if (scale < 1.0)
        WriteOutputResource(IDS_TEMPLATES_SCALED_DOWN);
    WriteOutput(OUTPUT_PROJECT, fmt::sprintf(CStringTable::Instance().Load(IDS_CURRENT_SCALE_FACTOR), scale));
    StopNamedTimer(timer);
}

double C2DTemplateContainer::Enlarge()
{
    // The tool-segment layouts keep their drawings at the layout's scales
    // (they never were enlarged), and a layout above 8 places nothing.
    if (m_layout.layout < LAYOUT_FINISHED_PART_WARM || m_layout.layout > LAYOUT_CALIBRATION_PLAN_COLD)
        return 1.0;
    double scale = 1.0;
    for (double larger : {2.0, 5.0, 10.0}) {
        ScaleDrawings(larger / scale);
        if (PlaceAllPages(false)) {
            scale = larger;
            continue;
        }
        // Back to the last scale that fitted, placed as it was.
        ScaleDrawings(scale / larger);
        PlaceAllPages(false);
        break;
    }
    return scale;
}

void C2DTemplateContainer::ScaleDrawings(double factor)
{
    for (SChild& child : m_children) {
        if (IsSheetPart(child.tag))
            continue;
        if (auto* t = dynamic_cast<C2DTemplate*>(child.widget.get())) {
            t->GetTemplate().Scale(factor, false);
            FitDimensions(*t);
            t->Update();
        }
    }
}

void C2DTemplateContainer::FitDimensions(C2DTemplate& widget) const
{
    // The texts keep their printed height while the drawing shrinks: a
    // side view drawn smaller is dimensioned anew, with fewer stations
    // where they would crowd. The widget's template is in paper millimetres.
    CSchablone& drawing = widget.GetTemplate();
    if (drawing.kind == TEMPLATE_PRODUCT_SIDE_VIEW)
        drawing.FitSideViewDimensions(m_layout, 1.0);
}

bool C2DTemplateContainer::PlaceAllPages(bool continuePages)
{
    RebuildPages();
    SetDrawingMargins(SpacingFor(m_layout.PaperExtentX(), m_layout.PaperExtentY()));

    // Only the calibration-plan arrangement reads the plan; the others must not take its lock.
    SPlanCounts counts;
    if (SheetArrangement::IsCalibrationPlan(m_layout))
        counts = SPlanCounts::Read(m_planOwner);
    if (continuePages && !ContinuePages(counts))
        RebuildPages();

    bool placed = true;
    for (uint32_t i = 0; i < m_pageCount; ++i) {
        m_currentPage = i;
        PlaceSheetParts(m_pages[i]);
        const bool arranged = m_pageBands[i].empty()
                                  ? SheetArrangement::ArrangePage(m_pages[i], m_layout, counts)
                                  : SheetArrangement::ArrangeBands(m_pages[i], m_layout, m_pageBands[i]);
        if (!arranged) {
            placed = false;
            break;
        }
        StoreTemplateOrigins(m_pages[i]);
    }
    m_currentPage = 0;
    return placed;
}

void C2DTemplateContainer::RebuildPages()
{
    m_pages.clear();
    m_continuedParts.clear();
    for (const PageList& group : m_groups)
        if (!group.empty())
            m_pages.push_back(group);
    m_pageBands.assign(m_pages.size(), {});
    m_pageCount = static_cast<uint32_t>(m_pages.size());
}

bool C2DTemplateContainer::ContinuePages(const SPlanCounts& counts)
{
    // A layout above 8 places nothing: its pages are never continued.
    const bool plan = SheetArrangement::IsCalibrationPlan(m_layout);
    if (m_layout.layout > LAYOUT_CALIBRATION_PLAN_COLD)
        return true;

    std::vector<PageList> pages;
    std::vector<std::vector<SPlanBand>> bands;
    for (std::size_t source = 0; source < m_pages.size(); ++source) {
        const PageList& page = m_pages[source];
        if (plan ? SheetArrangement::ArrangePage(page, m_layout, counts)
                 : SheetArrangement::ArrangePage(page, m_layout, SPlanCounts{})) {
            // After a continued page the page's number has moved on.
            pages.push_back(pages.size() == source ? page : SheetPartsFor(page, pages.size()));
            bands.emplace_back();
            continue;
        }
        const SPageRun run = plan ? BandOrderOf(page, counts) : PageOrderOf(page);
        const std::span<const TemplatePageEntry> drawings(run.drawings);
        auto pageOf = [&](const PageList& parts, std::span<const TemplatePageEntry> part, bool first) {
            PageList p = parts;
            p.insert(p.end(), part.begin(), part.end());
            if (first)
                p.insert(p.end(), run.others.begin(), run.others.end());
            return p;
        };
        auto fits = [&](std::span<const TemplatePageEntry> part) {
            const PageList p = pageOf(run.parts, part, false);
            return plan ? SheetArrangement::ArrangeBands(p, m_layout, BandsOf(part))
                        : SheetArrangement::ArrangePage(p, m_layout, SPlanCounts{});
        };
        for (std::size_t start = 0; start < drawings.size();) {
            // The longest run from here that fits one page.
            const std::span<const TemplatePageEntry> rest = drawings.subspan(start);
            std::size_t fitting = 0;
            std::size_t failing = rest.size() + 1;
            if (fits(rest))
                fitting = rest.size();
            else
                failing = rest.size();
            while (failing - fitting > 1) {
                const std::size_t mid = fitting + (failing - fitting) / 2;
                (fits(rest.first(mid)) ? fitting : failing) = mid;
            }
            if (fitting == 0)
                return false;
            const std::span<const TemplatePageEntry> part = rest.first(fitting);
            const bool first = start == 0;
            const bool ownNumber = first && pages.size() == source;
            const PageList parts = ownNumber ? run.parts : SheetPartsFor(run.parts, pages.size());
            pages.push_back(pageOf(parts, part, first));
            bands.push_back(plan ? BandsOf(part) : std::vector<SPlanBand>{});
            start += fitting;
        }
    }
    m_pages = std::move(pages);
    m_pageBands = std::move(bands);
    m_pageCount = static_cast<uint32_t>(m_pages.size());
    return true;
}

C2DTemplateContainer::PageList C2DTemplateContainer::SheetPartsFor(const PageList& page, std::size_t pageIndex)
{
    PageList copies;
    for (const TemplatePageEntry& e : page) {
        const auto* part = dynamic_cast<const C2DTemplate*>(e.widget);
        if (!IsSheetPart(e.kind) || !part) {
            copies.push_back(e);
            continue;
        }
        std::unique_ptr<C2DTemplate> copy;
        if (e.kind == TEMPLATE_TITLEBLOCK)
            copy = std::make_unique<C2DTemplate>(*m_layout.BuildTitleBlock(static_cast<int>(pageIndex)), 1.0);
        else
            copy = std::make_unique<C2DTemplate>(part->GetTemplate(), 1.0);
        copy->Update();
        copy->GenerateWireframes();
        copies.push_back({copy.get(), e.kind});
        m_continuedParts.push_back(std::move(copy));
    }
    return copies;
}

void C2DTemplateContainer::SetDrawingMargins(double spacing)
{
    for (const PageList& page : m_pages) {
        for (const TemplatePageEntry& entry : page) {
            if (IsSheetPart(entry.kind))
                continue;
            C2DWidget& w = *entry.widget;
            w.m_marginTop = w.m_marginBottom = w.m_marginLeft = w.m_marginRight = spacing;
            w.m_laidOut = false;
        }
    }
}

void C2DTemplateContainer::PlaceSheetParts(const PageList& page)
{
    const double paperX = std::max(m_layout.PaperExtentX(), 0.0);
    const double paperY = std::max(m_layout.PaperExtentY(), 0.0);
    bool done[TEMPLATE_STAPLE_MARKER + 1] = {};
    for (const TemplatePageEntry& entry : page) {
        if (!IsSheetPart(entry.kind) || done[entry.kind])
            continue;
        done[entry.kind] = true;
        C2DWidget& w = *entry.widget;
        const BoundingBox2D b = OwnBoundsOf(w);
        double x = 0.0;
        double y = 0.0;
        switch (entry.kind) {
        case TEMPLATE_TITLEBLOCK:
            x = paperX - kTitleBlockInset - (b.xmax - b.xmin);
            y = paperY - kTitleBlockInset - (b.ymax - b.ymin);
            break;
        default:
            // Frame, page border, folding marks and staple marker are built
            // in paper coordinates (y up from the bottom edge) and stay where
            // they were built: placing the marker by the frame's top edge
            // moved it off the frame's bottom edge whenever the frame is
            // inset unequally above and below.
            x = b.xmin;
            y = paperY - b.ymax;
            break;
        }
        PlaceWidget(w, x, y);
        // Set now as well: a page whose drawings do not fit gets no other origins.
        StoreTemplateOrigin(w);
    }
}

void C2DTemplateContainer::StoreTemplateOrigins(const PageList& page)
{
    for (const TemplatePageEntry& entry : page)
        StoreTemplateOrigin(*entry.widget);
}

void C2DTemplateContainer::GenerateWireframes()
{
    // Each template's geometry belongs to one child only: no locking needed.
    const int n = static_cast<int>(m_children.size());
    FirstLoopException failure;
#pragma omp parallel for schedule(dynamic, 1)
    for (int i = 0; i < n; ++i)
        failure.Guard([&] {
            if (auto* t = dynamic_cast<C2DTemplate*>(m_children[static_cast<std::size_t>(i)].widget.get()))
                t->GenerateWireframes();
        });
    failure.Rethrow();
}
