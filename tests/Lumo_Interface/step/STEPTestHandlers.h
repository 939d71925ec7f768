#pragma once
// Small stand-in handlers for evaluator and reader tests: they build simple
// geometry from their parameters so that every pass of the evaluator can be
// watched without the real entity handlers.

#include "Lumo_Interface/step/CSTEPEntity.h"
#include "Lumo_Interface/step/CSTEPInstanceTable.h"
#include "Lumo_Interface/step/STEPEntityRegistry.h"
#include "Lumo_Interface/step/STEPValueAccessors.h"

#include "geometry/core/CGeoVertex.h"
#include "geometry/core/CGroupArray.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace steptest {

// A handler assembled from lambdas; unset hooks keep the defaults.
class CTestHandler : public CSTEPEntity {
public:
    std::function<SSTEPValue(std::vector<SSTEPValue>&)> simple;
    std::function<SSTEPValue(STEPComplexParts&)> complex;
    std::function<void(std::uint64_t, SP21Value&, SP21Values, CSTEPInstanceTable&)> link;
    std::function<void(SSTEPValue&, std::vector<SSTEPValue*>&)> finish;
    mutable std::atomic<int> simpleCalls{0};
    bool concurrent = false; // what EvaluatesConcurrently answers

    CTestHandler(std::string entity, std::vector<std::string> supers = {}, int mask = 0)
    {
        name = std::move(entity);
        supertypes = std::move(supers);
        hookMask = mask;
    }
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& p) const override
    {
        ++simpleCalls;
        return simple ? simple(p) : SSTEPValue();
    }
    SSTEPValue EvaluateComplex(STEPComplexParts& parts) const override
    {
        return complex ? complex(parts) : SSTEPValue();
    }
    void Link(std::uint64_t n, SP21Value& r, SP21Values p, CSTEPInstanceTable& t) const override
    {
        if (link)
            link(n, r, p, t);
    }
    void Finish(SSTEPValue& v, std::vector<SSTEPValue*>& refs) const override
    {
        if (finish)
            finish(v, refs);
    }
    bool EvaluatesConcurrently() const override { return concurrent; }
};

// A registry that owns its handlers.
class CTestRegistry {
public:
    CTestHandler& Add(std::string name, std::vector<std::string> supers = {}, int mask = 0)
    {
        auto h = std::make_unique<CTestHandler>(name, std::move(supers), mask);
        CTestHandler& ref = *h;
        registry[name] = h.get();
        owned.push_back(std::move(h));
        return ref;
    }
    CSTEPEntityRegistry registry;

private:
    std::vector<std::unique_ptr<CTestHandler>> owned;
};

// PT(x,y,z): a vertex. GROUP((items)): a group of clones of the items'
// geometry. PRODUCT_DEFINITION('id','name',#group): a product.
// SHAPE_DEFINITION_REPRESENTATION(#group): the group's geometry.
inline void AddGeometryHandlers(CTestRegistry& r)
{
    r.Add("PT").simple = [](std::vector<SSTEPValue>& p) {
        return SSTEPValue(std::shared_ptr<CGeo>(
            std::make_shared<CGeoVertex>(GetReal(p.at(0)), GetReal(p.at(1)), GetReal(p.at(2)))));
    };
    r.Add("GROUP").simple = [](std::vector<SSTEPValue>& p) {
        auto group = std::make_shared<CGroupArray>();
        if (!p.empty())
            for (const SSTEPValue& item : GetList(p[0]))
                if (item.IsPresent() && GetGeometry(item))
                    group->Add(GetGeometry(item)->Clone(0));
        return SSTEPValue(std::shared_ptr<CGeo>(group));
    };
    r.Add("PRODUCT_DEFINITION").simple = [](std::vector<SSTEPValue>& p) {
        SSTEPProduct product;
        product.id = GetString(p.at(0));
        product.name = GetString(p.at(1));
        if (p.size() > 2 && p[2].IsPresent()) {
            product.geometry = std::dynamic_pointer_cast<CGroupArray>(GetGeometry(p[2]));
            if (!product.geometry)
                ThrowUnexpectedValue(p[2], __LINE__);
        }
        return SSTEPValue(product);
    };
    r.Add("SHAPE_DEFINITION_REPRESENTATION").simple = [](std::vector<SSTEPValue>& p) {
        return p.empty() ? SSTEPValue() : p[0];
    };
}

} // namespace steptest
