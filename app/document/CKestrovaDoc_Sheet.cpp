// Filling the drawing sheet with the template drawings of the plan.
#include "app/document/CKestrovaDoc.h"

#include <algorithm>

#include "Lumo_Basic/log/NamedTimer.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/profiles/SExportProfiles.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "drawing/dimension/CGraphicsTextMeasure.h"
#include "drawing/export/CIGSDrawingExport.h"
#include "drawing/sheet/C2DTemplate.h"
#include "drawing/sheet/SheetParts.h"
#include "drawing/templates/CPassTemplateBuilder.h"
#include "drawing/templates/CSchablone.h"
#include "drawing/templates/TemplateKind.h"
#include "geometry/core/CGroupArray.h"

namespace {

// Idents of the contours a groove template can show besides the groove.
constexpr int kIdentProductContour = 22;
constexpr int kIdentPreviousContour = 23;

// Stops the named timer however the fill ends.
class CTimerScope {
public:
    explicit CTimerScope(const char* name) : m_id(StartNamedTimer(name)) {}
    ~CTimerScope() { StopNamedTimer(m_id); }
    CTimerScope(const CTimerScope&) = delete;
    CTimerScope& operator=(const CTimerScope&) = delete;

private:
    int m_id;
};

void SetIdentVisible(CSchablone& drawing, int ident, bool visible)
{
    if (!drawing.geometry)
        return;
    if (CGeo* entity = drawing.geometry->FindByIdent(static_cast<GeoIdent>(ident)))
        entity->SetVisible(visible ? 1u : 0u);
}

} // namespace

std::string CKestrovaDoc::PartName() const
{
    // The part is what was imported: the name its file gave it.
    if (const CGroupArray* geometry = GetGeometry()) {
        if (!geometry->GetName().empty())
            return geometry->GetName();
        for (const CGeo* member : geometry->GetMembers())
            if (member && !member->GetName().empty())
                return member->GetName();
    }
    return {};
}

bool CKestrovaDoc::GetTemplateDrawing()
{
    CTimerScope timer("GetTemplateDrawing");
    CCPOwnerGuard lock(this);
    CKaliberplan* plan = GetPlan();
    if (!plan || !plan->HasProducts())
        return false;
    C2DTemplateContainer& sheet = GetTemplateSheet();
    const TemplateLayout layout = sheet.GetLayout();
    // The plan builds its drawings through the drawing layer's builder.
    InstallPassTemplateBuilder();
    // Dimension texts are measured with the face they are drawn in, so that
    // the sheet keeps them clear of the lines as they print, no wider.
    CGraphicsTextMeasure::Install();
    plan->PrepareTemplatesMT(layout);
    const SheetParts parts(layout);

    const int arrangement = static_cast<int>(layout.layout);
    const int passes = plan->lastProduct;
    const int prePasses = plan->prePassCount;
    const bool annotated = arrangement == 4 || arrangement == 6 || arrangement == 8;
    const lumo::S2DExportValues& profile = Get2DExportProfiles().GetCurrent();
    int page = 0;

    auto add = [&](IPassTemplate* found, int kind) {
        auto* drawing = dynamic_cast<CSchablone*>(found);
        if (drawing)
            sheet.AddChild(std::make_unique<C2DTemplate>(*drawing, CIGSDrawingExport::DrawingScaleOf(kind, layout)),
                           kind);
    };
    auto newPage = [&] {
        sheet.BeginPage();
        // The sheet parts go on in the order of their kinds (frame, page
        // border, cut-and-bend marks, title block, staple marker): that order
        // is the page's drawing order and the order of its export.
        std::vector<std::unique_ptr<CSchablone>> pageParts = parts.ForPage(page);
        std::stable_sort(pageParts.begin(), pageParts.end(),
                         [](const auto& a, const auto& b) { return a->kind < b->kind; });
        for (const std::unique_ptr<CSchablone>& part : pageParts)
            sheet.AddChild(std::make_unique<C2DTemplate>(*part, 1.0), part->kind);
        ++page;
    };

    for (int d = 0; d <= passes; ++d) {
        bool leftOut = false;
        switch (arrangement) {
        case 0:
        case 1:
        case 2:
            leftOut = d == 0;
            if (!leftOut)
                newPage();
            break;
        case 3:
        case 4:
            leftOut = d != passes;
            if (!leftOut)
                newPage();
            break;
        case 7:
        case 8:
            if (d == 0)
                newPage();
            break;
        default:
            newPage();
            break;
        }
        CWalzprodukt* product = plan->GetProduct(d);
        if (leftOut || !product)
            continue;
        const int pass = d == 0 ? 0 : prePasses == 0 ? d - 1 : d > prePasses ? d - prePasses : 0;
        for (int kind : {TEMPLATE_TOOL_CIRCULAR_LOWER, TEMPLATE_FRONTVIEW_LOWER, TEMPLATE_PRODUCT_SIDE_VIEW}) {
            if (!layout.IsComponentShown(pass, kind))
                continue;
            add(kind == TEMPLATE_PRODUCT_SIDE_VIEW ? product->GetProductTemplate(layout, annotated)
                                                   : product->GetTemplate(layout, kind, -1, false),
                kind);
        }
        const CWalzprodukt* finished = plan->GetFinishedProduct();
        const int positions = d == 0 ? 1 : finished ? finished->GetCount() : 0;
        for (int j = 0; j < positions; ++j) {
            CWalzposition* position = product->GetAt(j);
            if (!position)
                continue;
            if (layout.IsComponentShown(pass, TEMPLATE_PRODUCT_CROSSSECTION)) {
                if (auto* drawing = dynamic_cast<CSchablone*>(position->GetProductTemplate(layout, annotated))) {
                    drawing->SetVisibleParts(2);
                    add(drawing, TEMPLATE_PRODUCT_CROSSSECTION);
                }
            } else if (layout.IsComponentShown(pass, TEMPLATE_GROOVE)) {
                if (auto* drawing = dynamic_cast<CSchablone*>(position->GetGrooveTemplate(layout))) {
                    SetIdentVisible(*drawing, kIdentProductContour, profile.showProductContour);
                    SetIdentVisible(*drawing, kIdentPreviousContour, profile.showPreviousContour);
                    drawing->SetVisibleParts(2);
                    add(drawing, TEMPLATE_GROOVE);
                }
            }
        }
    }
    sheet.SetTitleBlockNames(GetTitle(), PartName());
    sheet.GenerateWireframes();
    return true;
}
