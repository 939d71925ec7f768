#include "drawing/sheet/C2DTemplateContainer.h"

#include "Lumo_Basic/log/NamedTimer.h"
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "drawing/sheet/C2DTemplate.h"
#include "drawing/sheet/DrawingPieces.h"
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

// The drawing scales a page may take below the drawings' own size (until
// the page continues on further pages) and above it.
constexpr double kShrinkSteps[] = {0.9, 0.8, 0.7, 0.6, 0.5};
constexpr double kSmallSteps[] = {0.4, 0.3, 0.2, 0.1};
constexpr double kGrowthSteps[] = {0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7,
                                   1.8, 1.9, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0};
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
    m_pageScales.clear();
    m_continuedParts.clear();
    m_cutDrawings.clear();
    m_groups.clear();
    m_currentGroup = kNoGroup;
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

double C2DTemplateContainer::GetPageScale(uint32_t page) const
{
    return page < m_pageScales.size() ? m_pageScales[page] : 1.0;
}

void C2DTemplateContainer::SetTitleBlockNames(std::string project, std::string part)
{
    m_titleNames.project = std::move(project);
    m_titleNames.part = std::move(part);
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
    m_pages.clear();
    m_pageBands.clear();
    m_pageScales.clear();
    m_continuedParts.clear();
    m_cutDrawings.clear();
    ForgetPreviousScales(); // they were dimensioned for the layout before
    SetDrawingMargins(SpacingFor(m_layout.PaperExtentX(), m_layout.PaperExtentY()));

    // Only the calibration-plan arrangement reads the plan; the others must not take its lock.
    SPlanCounts counts;
    if (SheetArrangement::IsCalibrationPlan(m_layout))
        counts = SPlanCounts::Read(m_planOwner);
    for (const PageList& group : m_groups)
        if (!group.empty())
            LayOutGroup(group, counts);
    m_pageCount = static_cast<uint32_t>(m_pages.size());
    ForgetPreviousScales();
    FinishPages(counts);
    m_currentPage = 0;

    // The scale the sheet reports is that of its smallest page.
    double scale = 1.0;
    bool first = true;
    for (std::size_t p = 0; p < m_pages.size(); ++p)
        if (std::any_of(m_pages[p].begin(), m_pages[p].end(), [](const TemplatePageEntry& e) { return !IsSheetPart(e.kind); })) {
            scale = first ? m_pageScales[p] : std::min(scale, m_pageScales[p]);
            first = false;
        }
    RegisterSheetTexts();
    const CStringTable& strings = CStringTable::Instance();
    for (const SCutDrawing& cut : m_cutDrawings)
        WriteOutput(OUTPUT_PROJECT, cut.evenAtSmallest
                                        ? fmt::sprintf(strings.Load(IDS_DRAWING_IN_PIECES), cut.name, kSmallestScale,
                                                       kSmallestShrink, static_cast<int>(cut.pieces))
                                        : fmt::sprintf(strings.Load(IDS_DRAWING_IN_PIECES_AT_HALF), cut.name,
                                                       kSmallestShrink, static_cast<int>(cut.pieces)));
    if (scale < 1.0)
        WriteOutputResource(IDS_TEMPLATES_SCALED_DOWN);
    WriteOutput(OUTPUT_PROJECT, fmt::sprintf(strings.Load(IDS_CURRENT_SCALE_FACTOR), scale));
    StopNamedTimer(timer);
}

void C2DTemplateContainer::LayOutGroup(const PageList& group, const SPlanCounts& counts)
{
    PageList parts;
    bool drawings = false;
    for (const TemplatePageEntry& e : group) {
        if (IsSheetPart(e.kind))
            parts.push_back(e);
        else
            drawings = true;
    }
    // The title blocks are numbered when every page is known.
    if (!drawings) {
        AddPage(group, {}, 1.0);
        return;
    }
    const std::vector<SPlanBand> none;
    // A layout above 8 places nothing: its drawings keep their size and places.
    if (m_layout.layout > LAYOUT_CALIBRATION_PLAN_COLD) {
        ScaleDrawings(group, 1.0);
        AddPage(group, {}, 1.0);
        return;
    }
    ScaleDrawings(group, 1.0);
    if (Fits(group, none, counts)) {
        const double scale = Grow(group, none, counts, 1.0);
        AddPage(group, {}, scale);
        return;
    }
    for (double step : kShrinkSteps) {
        ScaleDrawings(group, step);
        if (Fits(group, none, counts)) {
            AddPage(group, {}, step);
            return;
        }
    }
    ContinueGroup(group, parts, counts);
}

void C2DTemplateContainer::ContinueGroup(const PageList& group, const PageList& parts, const SPlanCounts& counts)
{
    const bool plan = SheetArrangement::IsCalibrationPlan(m_layout);
    const SPageRun run = plan ? BandOrderOf(group, counts) : PageOrderOf(group);
    const std::size_t groupFirstPage = m_pages.size();
    auto bandsOf = [&](std::span<const TemplatePageEntry> part) {
        return plan ? BandsOf(part) : std::vector<SPlanBand>{};
    };
    auto pageOf = [&](const PageList& sheetParts, std::span<const TemplatePageEntry> part, bool first) {
        PageList p = sheetParts;
        p.insert(p.end(), part.begin(), part.end());
        if (first)
            p.insert(p.end(), run.others.begin(), run.others.end());
        return p;
    };
    auto fits = [&](std::span<const TemplatePageEntry> part) {
        const PageList p = pageOf(parts, part, false);
        return Fits(p, bandsOf(part), counts);
    };
    auto partsForNextPage = [&] {
        // The group's own sheet parts go on its first page, copies on the others.
        return m_pages.size() == groupFirstPage ? parts : SheetPartsFor(parts, m_pages.size());
    };

    // Everything at half size; a drawing wider than the frame even then
    // goes on in pieces as wide as the frame, which take their places in
    // the run like any drawing (the last piece of a side view heads its
    // band's cross-sections).
    ScaleDrawings(PageList(run.drawings.begin(), run.drawings.end()), kSmallestShrink);
    const BoundingBox2D frame = m_layout.GetFrameExtents();
    const double gap = SpacingFor(m_layout.PaperExtentX(), m_layout.PaperExtentY());
    const double pieceWidth = frame.Width() - 2.0 * gap - 1e-6;
    PageList items;
    for (const TemplatePageEntry& d : run.drawings) {
        auto* drawing = dynamic_cast<C2DTemplate*>(d.widget);
        if (!drawing || fits(std::span(&d, 1)) || drawing->GetSize().width <= pieceWidth) {
            items.push_back(d);
            continue;
        }
        std::vector<std::unique_ptr<CSchablone>> cut = CutIntoPieces(drawing->GetTemplate(), pieceWidth);
        if (cut.empty()) {
            items.push_back(d);
            continue;
        }
        // Said on the output: how small the drawing would have to be drawn instead.
        const double widthAtSmallest = drawing->GetSize().width * kSmallestScale / kSmallestShrink;
        m_cutDrawings.push_back({drawing->GetTemplate().name, cut.size(), widthAtSmallest > pieceWidth});
        for (auto& piece : cut) {
            auto widget = std::make_unique<C2DTemplate>(*piece, 1.0);
            widget->KeepScale();
            widget->m_marginTop = widget->m_marginBottom = widget->m_marginLeft = widget->m_marginRight = gap;
            widget->Update();
            widget->GenerateWireframes();
            items.push_back({widget.get(), d.kind});
            m_continuedParts.push_back(std::move(widget));
        }
    }

    const std::span<const TemplatePageEntry> drawings(items);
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
        if (fitting == 0) {
            PlaceTooLarge(rest.front(), partsForNextPage());
            ++start;
            continue;
        }
        const std::span<const TemplatePageEntry> part = rest.first(fitting);
        PageList page = pageOf(partsForNextPage(), part, start == 0);
        std::vector<SPlanBand> bands = bandsOf(part);
        // A page that holds what is left may take its drawings larger; one
        // with pieces keeps them at the size they were cut at.
        const bool pieces = std::any_of(part.begin(), part.end(), [](const TemplatePageEntry& e) {
            const auto* t = dynamic_cast<const C2DTemplate*>(e.widget);
            return t && t->KeepsScale();
        });
        double scale = kSmallestShrink;
        if (pieces)
            Fits(page, bands, counts);
        else
            scale = Grow(page, bands, counts, kSmallestShrink);
        AddPage(std::move(page), std::move(bands), scale);
        start += fitting;
    }
}

void C2DTemplateContainer::PlaceTooLarge(const TemplatePageEntry& drawing, const PageList& parts)
{
    // Too tall for a page at half size: alone, at the largest step down to a
    // tenth that fits, or at a tenth (the arrangement keeps it in the frame
    // as far as it can).
    const bool plan = SheetArrangement::IsCalibrationPlan(m_layout);
    PageList page = parts;
    page.push_back(drawing);
    const std::vector<SPlanBand> bands = plan ? BandsOf(std::span(&drawing, 1)) : std::vector<SPlanBand>{};
    const SPlanCounts none;
    for (double step : kSmallSteps) {
        ScaleDrawings(page, step);
        if (Fits(page, bands, none) || step == kSmallestScale) {
            AddPage(std::move(page), bands, step);
            return;
        }
    }
}

void C2DTemplateContainer::ForgetPreviousScales()
{
    for (const PageList& group : m_groups)
        for (const TemplatePageEntry& e : group)
            if (auto* t = dynamic_cast<C2DTemplate*>(e.widget))
                t->ForgetPreviousScale();
}

void C2DTemplateContainer::ScaleDrawings(const PageList& page, double factor)
{
    std::vector<C2DTemplate*> drawings;
    for (const TemplatePageEntry& e : page)
        if (!IsSheetPart(e.kind))
            if (auto* t = dynamic_cast<C2DTemplate*>(e.widget))
                drawings.push_back(t);
    // Each drawing is its own: they are scaled and their texts cleared side by side.
    const int n = static_cast<int>(drawings.size());
    FirstLoopException failure;
#pragma omp parallel for schedule(dynamic, 1)
    for (int i = 0; i < n; ++i)
        failure.Guard([&] { drawings[static_cast<std::size_t>(i)]->SetDrawingScale(factor, &m_layout); });
    failure.Rethrow();
}

bool C2DTemplateContainer::Fits(const PageList& page, std::span<const SPlanBand> bands, const SPlanCounts& counts)
{
    PlaceSheetParts(page);
    return bands.empty() ? SheetArrangement::ArrangePage(page, m_layout, counts)
                         : SheetArrangement::ArrangeBands(page, m_layout, bands);
}

double C2DTemplateContainer::Grow(const PageList& page, std::span<const SPlanBand> bands, const SPlanCounts& counts,
                                  double from)
{
    // The steps above the one the page fits at; the largest that fits, by
    // halving (a page that fits at a step fits at every smaller one).
    std::vector<double> steps;
    for (double step : kGrowthSteps)
        if (step > from + 1e-9)
            steps.push_back(step);
    std::size_t fitting = 0; // steps below this index fit
    std::size_t failing = steps.size();
    while (fitting < failing) {
        const std::size_t mid = fitting + (failing - fitting) / 2;
        ScaleDrawings(page, steps[mid]);
        if (Fits(page, bands, counts))
            fitting = mid + 1;
        else
            failing = mid;
    }
    const double scale = fitting == 0 ? from : steps[fitting - 1];
    ScaleDrawings(page, scale);
    Fits(page, bands, counts);
    return scale;
}

void C2DTemplateContainer::AddPage(PageList page, std::vector<SPlanBand> bands, double scale)
{
    m_pages.push_back(std::move(page));
    m_pageBands.push_back(std::move(bands));
    m_pageScales.push_back(scale);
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

void C2DTemplateContainer::FinishPages(const SPlanCounts& counts)
{
    STitleBlockContext context = m_titleNames;
    context.pageCount = static_cast<int>(m_pages.size());
    for (std::size_t p = 0; p < m_pages.size(); ++p) {
        m_currentPage = static_cast<uint32_t>(p);
        for (const TemplatePageEntry& e : m_pages[p])
            if (e.kind == TEMPLATE_TITLEBLOCK)
                if (auto* block = dynamic_cast<C2DTemplate*>(e.widget)) {
                    block->ReplaceTemplate(m_layout.BuildTitleBlock(static_cast<int>(p), context));
                    block->GenerateWireframes();
                }
        // Placed once more: each page's last trial may have been another's.
        Fits(m_pages[p], m_pageBands[p], counts);
        StoreTemplateOrigins(m_pages[p]);
    }
}

void C2DTemplateContainer::SetDrawingMargins(double spacing)
{
    for (const SChild& child : m_children) {
        if (IsSheetPart(child.tag))
            continue;
        C2DWidget& w = *child.widget;
        w.m_marginTop = w.m_marginBottom = w.m_marginLeft = w.m_marginRight = spacing;
        w.m_laidOut = false;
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
