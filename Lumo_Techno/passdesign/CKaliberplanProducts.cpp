// Product building: the bodies of all products with position lengths fitted
// to constant volume, the 3D overview "3D-Products" and the parallel
// preparation of the template drawings.
//
// The parallel loops give every iteration one product of its own. What a
// product's build reads of its neighbours (the width-to-height ratios read
// the previous product, contours read the previous section) is brought up to
// date on the calling thread before the loop, and what it would raise on the
// plan is collected and merged afterwards, so the result does not depend on
// the number of threads.

#include "Lumo_Techno/passdesign/CKaliberplan.h"

#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/log/NamedTimer.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Techno/passdesign/IPassTemplate.h"
#include "geometry/core/CGroupArray.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

namespace {

// Build rounds per product before the fit gives up; the lengths set in the last round then stay.
constexpr int kMaxFitRounds = 10;
// Relative change below which a length counts as settled: a length of 200 is done once a round
// moves it by no more than 0.002.
constexpr double kFitTolerance = 1e-5;
constexpr double kMaxSecantStep = 0.05;
constexpr uint32_t kBilletColor = 0x00FFFF;
constexpr uint32_t kFinishedColor = 0xFFFFFF;
constexpr uint32_t kPassColor = 0xFFFF66;

// The volumes are measured on the body just built, so the order matters; FitProduct reads them
// back as params.volume.
void BuildAndMeasure(CWalzprodukt& product)
{
    product.BuildProductBody(13);
    if (product.IsRound())
        product.UpdateRoundVolumes();
    else
        product.UpdateBodyVolumes();
}

// The neighbour-dependent preparation of one product, on the calling thread.
void PrepareShared(CWalzprodukt& product, bool withGrooves)
{
    for (int i = 0; i < product.GetCount(); ++i)
        if (CWalzposition* position = product.GetAt(i)) {
            // The ratio is refreshed only while the product has no body yet. It comes before the
            // contour because shapes such as the oval derive their half width from it.
            if (!product.bodies[0] && !product.bodies[1])
                position->UpdateWidthToHeight();
            position->RefreshProductContour();
            if (withGrooves)
                position->RefreshGrooveContour();
        }
}

void SetLength(CWalzposition& position, double length)
{
    SPositionParams block = position.params;
    block.positionLength = length;
    position.SetParameters(block);
}

// Secant fit of the lengths of positions 1 .. k - 1 to the target volumes.
void FitProduct(CWalzprodukt& product, const std::vector<double>& targets)
{
    const int k = product.GetCount();
    // Length and volume of the previous round for each position, the second point of the secant.
    std::vector<double> previousU(static_cast<size_t>(k), 0.0), previousL(static_cast<size_t>(k), 0.0);
    for (int round = 0; round < kMaxFitRounds; ++round) {
        BuildAndMeasure(product);
        bool settled = true;
        for (int i = 1; i < k; ++i) {
            CWalzposition* position = product.GetAt(i);
            // Targets come from the finished product; a position beyond its count has none and
            // keeps its length.
            if (!position || static_cast<size_t>(i) >= targets.size())
                continue;
            const size_t s = static_cast<size_t>(i);
            const double L = position->params.positionLength;
            const double U = position->params.volume;
            const double V = targets[s];
            double W = L;
            // Round 0 has no earlier point and scales in proportion: length 50 with volume 1000
            // and target 1100 gives 55.
            if (round == 0) {
                if (U > 0.0 && std::isfinite(U))
                    W = V * L / U;
            } else if (std::abs(U - previousU[s]) > 1e-6) {
                // Continuing that example, volume 1080 at length 55 gives D = 5 * 20 / 80 = 1.25
                // and a new length of 56.25. A volume that did not move leaves the length as it
                // is, since the division would have no meaning.
                double D = (L - previousL[s]) * (V - U) / (U - previousU[s]);
                // At most 5 percent of the length per round, 2.75 at length 55; copysign keeps the
                // direction.
                const double limit = kMaxSecantStep * L;
                if (std::abs(D) > limit)
                    D = std::copysign(limit, D);
                W = L + D;
            }
            // The point is stored before SetLength changes the position, so that length and volume
            // belong to the same build.
            previousU[s] = U;
            previousL[s] = L;
            if (!std::isfinite(W))
                W = L;
            SetLength(*position, W);
            if (L != 0.0 && std::abs((L - W) / L) > kFitTolerance)
                settled = false;
        }
        if (settled)
            break;
    }
    // The lengths were changed after the loop's last build; this one brings body and volumes in
    // line with them.
    BuildAndMeasure(product);
}

} // namespace

void CKaliberplan::BuildProductsExact()
{
    const int n = lastProduct;
    if (n == 0)
        return;
    const int timer = StartNamedTimer("BuildProductsExact");
    changeBits |= ChangedProducts | ChangedGrooves | ChangedBodies | ChangedAny;
    CWalzprodukt* finished = GetFinishedProduct();
    if (!finished) {
        StopNamedTimer(timer);
        return;
    }
    // The finished product is built first: its volumes are the reference for the targets of all
    // the others.
    BuildAndMeasure(*finished);
    std::vector<double> finishedVolumes;
    for (int i = 0; i < finished->GetCount(); ++i)
        finishedVolumes.push_back(finished->GetAt(i) ? finished->GetAt(i)->params.volume : 0.0);

    std::vector<CWalzprodukt*> products(static_cast<size_t>(n), nullptr);
    std::vector<std::vector<double>> targets(static_cast<size_t>(n));
    for (int b = 0; b < n; ++b) {
        CWalzprodukt* product = GetProduct(b);
        if (!product || product == finished)
            continue;
        product->DropTemplates();
        PrepareShared(*product, false);
        // Volume goes with the cube of a linear factor: a ratio of 1.01 gives d = 1.030301 and
        // turns a finished volume of 1000 into a target of 1030.301.
        const double d = std::pow(ThermalFactor(b) / ThermalFactor(n), 3.0);
        for (double v : finishedVolumes)
            targets[static_cast<size_t>(b)].push_back(d * v);
        products[static_cast<size_t>(b)] = product;
    }

    // One slot per iteration, written by its thread alone, so the loop needs no lock.
    std::vector<uint32_t> bits(static_cast<size_t>(n), 0u);
    std::vector<std::string> failures(static_cast<size_t>(n));
#pragma omp parallel for schedule(dynamic, 1)
    for (int b = 0; b < n; ++b) {
        CWalzprodukt* product = products[static_cast<size_t>(b)];
        if (!product)
            continue;
        product->BeginIsolatedBuild();
        try {
            // An exception must not leave an OpenMP loop body, which would end the program; its
            // text is kept for the log below.
            FitProduct(*product, targets[static_cast<size_t>(b)]);
        } catch (const std::exception& e) {
            failures[static_cast<size_t>(b)] = e.what();
        } catch (...) {
            failures[static_cast<size_t>(b)] = "unknown error";
        }
        // Reached after a failure as well, so that a begun isolated build is also ended.
        bits[static_cast<size_t>(b)] = product->EndIsolatedBuild();
    }
    for (int b = 0; b < n; ++b) {
        changeBits |= bits[static_cast<size_t>(b)];
        if (!failures[static_cast<size_t>(b)].empty())
            WriteLog(LOG_SEVERE, fmt::format("Building product {} failed: {}", b, failures[static_cast<size_t>(b)]));
    }
    StopNamedTimer(timer);
}

bool CKaliberplan::Build3DProducts()
{
    if (!HasProducts())
        return false;
    const int n = lastProduct;
    double a = 0.0, b = 0.0;
    for (int j = 0; j <= n; ++j)
        if (CWalzprodukt* product = GetProduct(j)) {
            b = std::max(b, product->GetMaxProductSize());
            for (int i = 0; i < product->GetCount(); ++i)
                if (CWalzposition* position = product->GetAt(i); position && position->GetSection())
                    a = std::max(a, position->GetSection()->data.halfWidth);
        }
    // Spacing with a small gap: a largest half width of 20 gives e = 42 for sections 40 wide.
    const double c = std::ceil(2.1 * b);
    const double e = std::ceil(2.1 * a);
    auto group = std::make_unique<CGroupArray>("3D-Products");
    for (int j = 0; j <= n; ++j) {
        CWalzprodukt* product = GetProduct(j);
        if (!product)
            continue;
        // The products line up diagonally: with n = 2, c = 105 and e = 42 they sit at (210, 0),
        // (105, 42) and (0, 84) in y and z.
        const CVektor offset(0.0, (n - j) * c, j * e);
        SProductPlacement placement = product->GetPlacement();
        placement.angle1 = 0.0;
        placement.point1 = {offset.x, offset.y, offset.z};
        if (product->SetPlacement(placement))
            product->DropPositionProxies(PS_PRODUCT);
        std::unique_ptr<CGroupArray> body = product->BuildClosed3DOutput(15);
        if (!body)
            continue;
        body->Translate(offset);
        body->SetColor(j == 0 ? kBilletColor : j == n ? kFinishedColor : kPassColor);
        group->Add(body.release());
    }
    // The group's own colour only: the products keep theirs.
    group->CGeo::SetColor(kPassColor);
    // Replaced at the very end, so an early return keeps the former group.
    productBodies = std::move(group);
    return true;
}

void CKaliberplan::PrepareTemplatesMT(const TemplateLayout& layout)
{
    IPassTemplateBuilder* builder = GetPassTemplateBuilder();
    if (!builder || !HasProducts())
        return;
    const int n = lastProduct;
    const int K = builder->GetLayoutKind(layout);
    if (K < 0 || K > 8)
        return;
    const bool annotated = K == 4 || K == 8;
    std::vector<CWalzprodukt*> products;
    for (int p = 0; p <= n; ++p) {
        CWalzprodukt* product = GetProduct(p);
        if (!product)
            continue;
        // The layout filters stages 0 to 4; a product with a stage index outside that range is
        // prepared in any case.
        const int stage = product->GetStageIndex();
        if (stage >= 0 && stage <= 4 && !builder->DrawsStage(layout, stage))
            continue;
        PrepareShared(*product, true);
        // Gaps and filtered products are closed up here, so p below is no product number and the
        // log names the caption instead.
        products.push_back(product);
    }

    const int count = static_cast<int>(products.size());
    std::vector<uint32_t> bits(products.size(), 0u);
    std::vector<std::string> failures(products.size());
#pragma omp parallel for schedule(dynamic, 1)
    for (int p = 0; p < count; ++p) {
        CWalzprodukt& product = *products[static_cast<size_t>(p)];
        product.BeginIsolatedBuild();
        try {
            // Kinds 0 to 2 build up: sections and grooves, then the front view from 1 on, then the
            // product template at 2. Kinds 3 to 8 take the product templates of the product and
            // its positions.
            if (K <= 2) {
                product.GetSectionTemplate(layout, 6);
                product.GetSectionTemplate(layout, 10);
                if (K >= 1)
                    product.GetFrontViewTemplate(layout, 6);
                if (K == 2)
                    product.GetProductTemplate(layout, annotated);
                for (int i = 0; i < product.GetCount(); ++i)
                    if (CWalzposition* position = product.GetAt(i))
                        position->GetGrooveTemplate(layout);
            } else {
                product.GetProductTemplate(layout, annotated);
                for (int i = 0; i < product.GetCount(); ++i)
                    if (CWalzposition* position = product.GetAt(i))
                        position->GetProductTemplate(layout, annotated);
            }
        } catch (const std::exception& e) {
            failures[static_cast<size_t>(p)] = e.what();
        } catch (...) {
            failures[static_cast<size_t>(p)] = "unknown error";
        }
        bits[static_cast<size_t>(p)] = product.EndIsolatedBuild();
    }
    for (size_t p = 0; p < products.size(); ++p) {
        changeBits |= bits[p];
        if (!failures[p].empty())
            WriteLog(LOG_SEVERE, fmt::format("Templates of {} failed: {}", products[p]->GetCaption(0), failures[p]));
    }
}
