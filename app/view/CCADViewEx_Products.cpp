// The roller products page (mode 5): the plan's rolled products one at a
// time, from the billet through the passes to the finished product: in 3D
// the product's body, in 2D its side view with dimensions. The product
// button, its menu, the slider and Play choose the product; Play steps
// through all of them.
//
// In 3D every product is shown where the plan's overview placed it, under
// a camera that moves along with the product, so that the products keep
// their sizes against each other while they follow one another.

#include "app/view/CCADViewEx.h"

#include "app/document/CCADDocEx.h"

#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "geometry/core/BoundingBox.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTransform.h"
#include "Lumo_Basic/profiles/CColorSetup.h"
#include "platform/gfx2d/CFont2D.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CSolidBrush.h"
#include "render/CGLRenderContext.h"

#include <algorithm>
#include <cmath>

namespace {

// Seconds each product shows while the products play.
constexpr double kPlayStep = 0.8;

// Where the overview placed the product's body.
CVertex OverviewOffset(const CWalzprodukt& product)
{
    const auto& p = product.GetPlacement().point1;
    return CVertex(p[0], p[1], p[2]);
}

// The product whose body a member of the overview is.
int ProductOfMember(const CGeo& member)
{
    const auto* group = dynamic_cast<const CGroupArray*>(&member);
    if (!group)
        return member.GetIdentIndex();
    for (const CGeo* piece : group->GetMembers())
        if (piece)
            return piece->GetIdentIndex();
    return -1;
}

} // namespace

int CCADViewEx::LastProductIndex() const
{
    if (!m_document)
        return -1;
    CPlanLockGuard lock(*m_document);
    const CKaliberplan* plan = m_document->GetPlan();
    return plan && plan->HasProducts() ? static_cast<int>(plan->lastProduct) : -1;
}

int CCADViewEx::GetShownProduct() const
{
    const int last = LastProductIndex();
    return last < 0 ? -1 : std::clamp(m_shownProduct, 0, last);
}

int CCADViewEx::ProductSliderPosition(int product, int lastProduct)
{
    if (lastProduct <= 0)
        return 0;
    return static_cast<int>(std::lround(double(std::clamp(product, 0, lastProduct)) * kProductSliderRange / lastProduct));
}

int CCADViewEx::ProductAtSlider(int position, int lastProduct)
{
    if (lastProduct <= 0)
        return 0;
    const int p = std::clamp(position, 0, kProductSliderRange);
    return static_cast<int>(std::lround(double(p) * lastProduct / kProductSliderRange));
}

bool CCADViewEx::ShowProduct(int index)
{
    const int last = LastProductIndex();
    if (last < 0)
        return false;
    const int before = GetShownProduct();
    m_shownProduct = std::clamp(index, 0, last);
    m_host.SetProductSlider(ProductSliderPosition(m_shownProduct, last));
    if (m_viewMode.mode != VIEWMODE_ROLLERS || m_shownProduct == before)
        return true;
    if (Is3DState())
        FollowProductWithCamera(before, m_shownProduct);
    else
        ResizeToClient(); // each side view is fitted as a whole
    Invalidate();
    return true;
}

void CCADViewEx::OnProductSlider(int position)
{
    StopPlayingProducts();
    ShowProduct(ProductAtSlider(position, LastProductIndex()));
}

bool CCADViewEx::PlayProducts()
{
    if (m_viewMode.mode != VIEWMODE_ROLLERS || LastProductIndex() < 0)
        return false;
    StopIntro();
    ShowProduct(0);
    m_productsPlaying = true;
    m_host.ScheduleTick(kPlayStep);
    return true;
}

void CCADViewEx::StopPlayingProducts()
{
    if (!m_productsPlaying)
        return;
    m_productsPlaying = false;
    m_host.ScheduleTick(0);
}

void CCADViewEx::StepPlayingProducts()
{
    if (!m_productsPlaying)
        return;
    const int last = LastProductIndex();
    if (m_viewMode.mode != VIEWMODE_ROLLERS || last < 0) {
        StopPlayingProducts();
        return;
    }
    ShowProduct(GetShownProduct() + 1);
    if (GetShownProduct() >= last)
        StopPlayingProducts(); // the finished product stays
    else
        m_host.ScheduleTick(kPlayStep);
}

bool CCADViewEx::OnProductCommand(int id)
{
    const int last = LastProductIndex();
    switch (id) {
    case CMD_PRODUCT_PLAY:
        return PlayProducts();
    case CMD_PRODUCT_NEXT_CYCLIC:
        StopPlayingProducts();
        // From the finished product round to the billet.
        return ShowProduct(GetShownProduct() >= last ? 0 : GetShownProduct() + 1);
    case CMD_PRODUCT_BILLET:
        StopPlayingProducts();
        return ShowProduct(0);
    case CMD_PRODUCT_PREVIOUS:
        StopPlayingProducts();
        return ShowProduct(GetShownProduct() - 1);
    case CMD_PRODUCT_NEXT:
        StopPlayingProducts();
        return ShowProduct(GetShownProduct() + 1);
    case CMD_PRODUCT_FINISHED:
        StopPlayingProducts();
        return ShowProduct(last);
    default:
        return false;
    }
}

SCommandState CCADViewEx::OnUpdateProductCommand(int id) const
{
    SCommandState s;
    s.handled = true;
    const bool page = m_viewMode.mode == VIEWMODE_ROLLERS && LastProductIndex() >= 0;
    const int shown = GetShownProduct();
    const int last = LastProductIndex();
    switch (id) {
    case CMD_PRODUCT_PLAY:
    case CMD_PRODUCT_NEXT_CYCLIC:
        s.enabled = page;
        break;
    case CMD_PRODUCT_BILLET:
    case CMD_PRODUCT_PREVIOUS:
        s.enabled = page && shown > 0;
        break;
    case CMD_PRODUCT_NEXT:
    case CMD_PRODUCT_FINISHED:
        s.enabled = page && shown < last;
        break;
    default:
        s.handled = false;
    }
    return s;
}

CGeo* CCADViewEx::GetShownProductBody() const
{
    // Called with the plan lock held (GetDisplayedGeometry takes it).
    const CKaliberplan* plan = m_document ? m_document->GetPlan() : nullptr;
    if (!plan || !plan->productBodies)
        return nullptr;
    const int shown = GetShownProduct();
    for (CGeo* member : plan->productBodies->GetMembers())
        if (member && ProductOfMember(*member) == shown)
            return member;
    return nullptr;
}

bool CCADViewEx::RollerProductsBox(BoundingBox& box) const
{
    // Every product moved back from its place in the overview to the shown
    // product's place: one frame that holds each of them in turn.
    if (!m_document)
        return false;
    CPlanLockGuard lock(*m_document);
    const CKaliberplan* plan = m_document->GetPlan();
    const CWalzprodukt* shown = plan ? plan->GetProduct(GetShownProduct()) : nullptr;
    if (!shown || !plan->productBodies)
        return false;
    const CVertex at = OverviewOffset(*shown);
    BoundingBox all;
    for (const CGeo* member : plan->productBodies->GetMembers()) {
        const CWalzprodukt* product = member ? plan->GetProduct(ProductOfMember(*member)) : nullptr;
        if (!product)
            continue;
        const BoundingBox b = member->GetBoundingBox();
        if (b.xmin > b.xmax)
            continue;
        const CVertex shift = at - OverviewOffset(*product);
        all.xmin = std::min(all.xmin, b.xmin + shift.x);
        all.xmax = std::max(all.xmax, b.xmax + shift.x);
        all.ymin = std::min(all.ymin, b.ymin + shift.y);
        all.ymax = std::max(all.ymax, b.ymax + shift.y);
        all.zmin = std::min(all.zmin, b.zmin + shift.z);
        all.zmax = std::max(all.zmax, b.zmax + shift.z);
    }
    if (all.xmin > all.xmax)
        return false;
    box = all;
    return true;
}

void CCADViewEx::FollowProductWithCamera(int from, int to)
{
    if (!m_renderContext || !m_document)
        return;
    CVertex shift;
    {
        CPlanLockGuard lock(*m_document);
        const CKaliberplan* plan = m_document->GetPlan();
        const CWalzprodukt* a = plan ? plan->GetProduct(from) : nullptr;
        const CWalzprodukt* b = plan ? plan->GetProduct(to) : nullptr;
        if (!a || !b)
            return;
        shift = OverviewOffset(*b) - OverviewOffset(*a);
    }
    // The pan applies after the rotation: the turned shift keeps the new
    // product where the old one stood on the screen.
    TransformPoint(shift, m_renderContext->Camera().rotation);
    CGLCameraState& camera = m_renderContext->Camera();
    camera.pan = camera.pan - shift;
    m_renderContext->InvalidatePickCache();
    m_renderContext->UploadMatrices();
}

void CCADViewEx::DrawProductCaption(CGraphics2D& g, const SInterface& surface)
{
    // The 2D side view carries the product's name under its drawing.
    if (m_viewMode.mode != VIEWMODE_ROLLERS || m_show2D || !m_document)
        return;
    std::string caption;
    {
        CPlanLockGuard lock(*m_document);
        const CKaliberplan* plan = m_document->GetPlan();
        const CWalzprodukt* product = plan ? plan->GetProduct(GetShownProduct()) : nullptr;
        if (!product)
            return;
        caption = product->GetCaption(0);
    }
    CFont2D font;
    font.family = "Arial";
    font.size = 14.0f;
    const ARGB colour = ContrastColor(OverlayColor(surface, CT_BACKGROUND));
    g.DrawString(caption, font, CSolidBrush{colour}, SPointF{8.0f, 6.0f});
}
