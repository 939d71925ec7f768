#include "drawing/sheet/C2DTemplateContainer.h"

#include "Lumo_Basic/log/NamedTimer.h"
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "drawing/sheet/C2DTemplate.h"
#include "drawing/sheet/SPlanCounts.h"
#include "drawing/sheet/SheetArrangement.h"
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

    // The placement is tried before each step and not after the last one.
    double scale = 1.0;
    for (int n = kShrinkSteps; n > 0; --n) {
        if (PlaceAllPages())
            break;
        const double next = n * 0.1;
        ScaleDrawings(next / scale);
        scale = next;
    }

    RegisterSheetTexts();
    if (scale < 1.0)
        WriteOutputResource(IDS_TEMPLATES_SCALED_DOWN);
    WriteOutput(OUTPUT_PROJECT, fmt::sprintf(CStringTable::Instance().Load(IDS_CURRENT_SCALE_FACTOR), scale));
    StopNamedTimer(timer);
}

void C2DTemplateContainer::ScaleDrawings(double factor)
{
    for (SChild& child : m_children) {
        if (IsSheetPart(child.tag))
            continue;
        if (auto* t = dynamic_cast<C2DTemplate*>(child.widget.get())) {
            t->GetTemplate().Scale(factor, false);
            t->Update();
        }
    }
}

bool C2DTemplateContainer::PlaceAllPages()
{
    RebuildPages();
    SetDrawingMargins(SpacingFor(m_layout.PaperExtentX(), m_layout.PaperExtentY()));

    // Only the calibration-plan arrangement reads the plan; the others must not take its lock.
    SPlanCounts counts;
    if (m_layout.layout == LAYOUT_CALIBRATION_PLAN_WARM || m_layout.layout == LAYOUT_CALIBRATION_PLAN_COLD)
        counts = SPlanCounts::Read(m_planOwner);

    bool placed = true;
    for (uint32_t i = 0; i < m_pageCount; ++i) {
        m_currentPage = i;
        PlaceSheetParts(m_pages[i]);
        if (!SheetArrangement::ArrangePage(m_pages[i], m_layout, counts)) {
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
    for (const PageList& group : m_groups)
        if (!group.empty())
            m_pages.push_back(group);
    m_pageCount = static_cast<uint32_t>(m_pages.size());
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
