/*
 * Takes each size from the tool table by halving or copying the entry, with the pass as index, and
 * works out the segment angle last, because it needs the outer radius set before it.
 */
#include "drawing/templates/FrontViewSizes.h"

#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Techno/passdesign/SToolDimensions.h"
#include "drawing/layout/TemplateLayout.h"

#include <algorithm>
#include <cmath>

SFrontViewSizes GetFrontViewSizes(const CWalzprodukt& product, const TemplateLayout& layout)
{
    const CKaliberplan* plan = product.GetPlan();
    const SToolDimensions& tools = plan ? *plan->GetToolDimensionData() : SToolDimensions::BuiltIn();
    // Clamped because it indexes the per-pass arrays: a negative stage reads the first entry, one
    // past the end the last.
    const size_t pass = static_cast<size_t>(std::clamp(product.GetStageIndex(), 0, SToolDimensions::kToolCount - 1));
    SFrontViewSizes s;
    s.h = tools.toolWidth[pass] / 2;
    s.ri = tools.diameterInner / 2;
    s.ro = tools.diameterOuter / 2;
    s.fl = tools.flashSize;
    s.Rc = tools.toolCornerRadius[pass];
    s.rgi = tools.innerGrooveRadius / 2;
    s.rgo = tools.outerGrooveRadius / 2;
    s.t = tools.rollGrooveDepth;
    s.c = tools.grooveChampfer;
    s.k = tools.grooveCornerRadius;
    s.rfi = tools.innerFeatherRadius / 2;
    s.f = tools.featherDepth;
    s.tA = tools.toolAngle[pass];
    // The segment spans the tool angle unless its positions need more.
    const double Lp = product.GetWindupLengthTo(product.GetCount() - 1) - product.GetWindupLengthTo(1);
    // With ro 100 and tA 1.5 the arc is 150: Lp 120 keeps 1.5, Lp 160 gives 160 / 100 = 1.6.
    s.A = s.ro * s.tA > Lp + 0.1 ? s.tA : (s.ro > 0.0 ? Lp / s.ro : 0.0);
    s.cA = std::cos(s.A);
    s.hd = s.h / 10;
    s.Ht = layout.Value(TLV_DIM_TEXT_HEIGHT);
    return s;
}
