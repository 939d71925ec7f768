#pragma once
// Shared fixtures of the plan tests: a plan owner that records forwarded
// hints, a stand-in template drawing, target curves and plans built from them.

#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CCPOwner.h"
#include "Lumo_Techno/passdesign/CFertigprodukt.h"
#include "Lumo_Techno/passdesign/CGrenzabnahme.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Techno/passdesign/IPassTemplate.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

namespace plantest {

struct SHint {
    int hint, product, position;
    bool operator==(const SHint&) const = default;
};

class RecordingOwner : public CCPOwner {
public:
    CKaliberplan* GetPlan() override { return plan; }
    void LockPlan() override { mutex.lock(); }
    void UnlockPlan() override { mutex.unlock(); }
    void OnPlanChanged(int hint, int product, int position) override { hints.push_back({hint, product, position}); }

    // The hints forwarded for one product, in order.
    std::vector<int> HintsOf(int product) const
    {
        std::vector<int> out;
        for (const SHint& h : hints)
            if (h.product == product)
                out.push_back(h.hint);
        return out;
    }

    CKaliberplan* plan = nullptr;
    std::recursive_mutex mutex;
    std::vector<SHint> hints;
};

// A drawing that only counts how it was copied and scaled.
class FakeTemplate : public IPassTemplate {
public:
    explicit FakeTemplate(int tag) : tag(tag) {}
    std::unique_ptr<IPassTemplate> Copy() const override
    {
        auto copy = std::make_unique<FakeTemplate>(*this);
        copy->copied = true;
        return copy;
    }
    void Scale(double factor, bool) override
    {
        if (std::abs(factor - 1.0) > 1e-6)
            scale *= factor;
    }
    bool GetCopyMark() const override { return mark; }
    void SetCopyMark(bool m) override { mark = m; }

    int tag;
    bool copied = false;
    bool mark = true;
    double scale = 1.0;
};

inline double AreaOf(const CWalzposition* position)
{
    return position && position->GetSection() ? position->GetSection()->data.productArea : 0.0;
}

// Volume of the product by frustums between consecutive sections.
inline double FrustumVolume(const CWalzprodukt& product)
{
    double v = 0.0;
    for (int i = 1; i < product.GetCount(); ++i) {
        const double a = AreaOf(product.GetAt(i - 1));
        const double b = AreaOf(product.GetAt(i));
        v += (a + b + std::sqrt(a * b)) * product.GetAt(i)->params.positionLength / 3.0;
    }
    return v;
}

// A target curve: x every `step` mm, areas between 450 and 1400 mm2.
inline std::vector<std::pair<double, double>> TargetCurve(int points, double step = 20.0)
{
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < points; ++i)
        out.emplace_back(i * step, 900.0 + 450.0 * std::sin(0.9 * i + 0.3));
    return out;
}

// A plan of `products` products whose finished product is made from the
// curve: the default plan, then the finished product, then the chain.
inline void BuildPlanFromCurve(CKaliberplan& plan, const std::vector<std::pair<double, double>>& curve, int products,
                               double cooling, bool limits)
{
    plan.BuildDefaultPlan();
    plan.rawMaterial->values.cooling = cooling;
    // The default plan brings the built-in table; a plan without one keeps
    // its passes as they are.
    if (!limits)
        plan.limitTable.reset();
    std::unique_ptr<CFertigprodukt> finished(CFertigprodukt::CreateFromPoints(curve));
    finished->dimensionsCold = true;
    plan.SetFinishedProduct(finished.get());
    if (products <= 1) {
        plan.ClearProducts();
        plan.LinkOwners();
        return;
    }
    plan.fixedPassCount = true;
    plan.passCountSetting = products - 1;
    plan.GeneratePlan();
}

} // namespace plantest
