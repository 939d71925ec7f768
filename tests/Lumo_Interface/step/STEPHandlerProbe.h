#pragma once
// Evaluates a few hand-written instances with the real entity handlers.
//
// The data text gets one extra instance, a probe root that names every
// instance of the text, so that all of them are evaluated; when a context
// instance is given, the probe stamps it on every value below the other
// instances (as a representation does for its items) so that their numbers
// are read in that context's units.

#include "P21TestSupport.h"

#include "Lumo_Basic/log/Log.h"
#include "Lumo_Interface/step/CSTEPEntity.h"
#include "Lumo_Interface/step/CSTEPEvaluator.h"
#include "Lumo_Interface/step/CSTEPException.h"
#include "Lumo_Interface/step/CSTEPInstanceTable.h"
#include "Lumo_Interface/step/STEPEntityRegistry.h"
#include "Lumo_Interface/step/STEPValueAccessors.h"
#include "geometry/core/CGroupArray.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace steptest {

// PROBE_ROOT(context or $, (every instance)).
class CProbeRoot : public CSTEPEntity {
public:
    CProbeRoot()
    {
        name = "SHAPE_DEFINITION_REPRESENTATION";
    }
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>&) const override
    {
        return SSTEPValue(std::shared_ptr<CGeo>(std::make_shared<CGroupArray>()));
    }
    void Link(std::uint64_t, SP21Value&, SP21Values p, CSTEPInstanceTable& table) const override
    {
        if (p.size() < 2 || p[0].kind != P21ValueKind::Reference || p[1].kind != P21ValueKind::List)
            return;
        const std::uint64_t context = p[0].Reference();
        for (const SP21Value& item : p[1].Elements())
            if (item.kind == P21ValueKind::Reference && item.Reference() != context)
                if (SP21Value* v = table.Find(item.Reference()))
                    Stamp(*v, context);
    }

private:
    static void Stamp(SP21Value& v, std::uint64_t context)
    {
        v.contextInstance = context;
        if (v.kind == P21ValueKind::List || v.kind == P21ValueKind::Complex)
            for (SP21Value& e : v.Elements())
                Stamp(e, context);
        else if (v.kind == P21ValueKind::Typed)
            for (SP21Value& e : v.Typed().parameters)
                Stamp(e, context);
    }
};

// Collects the severe log lines while it lives.
class CLogCapture : public CLogSink {
public:
    CLogCapture() { RegisterLogSink(LOG_SEVERE, this); }
    ~CLogCapture() override { RemoveLogSink(this); }
    void Write(int, const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        lines.push_back(text);
    }
    std::vector<std::string> lines;

private:
    std::mutex m_lock;
};

class CHandlerProbe {
public:
    // items: instances "#n=...;" numbered below 1000000000, all evaluated.
    // units: further instances (units, contexts) that only the context names.
    // context: the instance whose units apply to the items, 0 for the default.
    explicit CHandlerProbe(const std::string& items, const std::string& units = "", std::uint64_t context = 0)
    {
        SP21Sections s = p21test::ParseText("ISO-10303-21;DATA;" + items + "ENDSEC;");
        std::vector<std::uint64_t> numbers;
        for (const SP21Record& r : s.data)
            numbers.push_back(r.number);
        SP21Sections u = p21test::ParseText("ISO-10303-21;DATA;" + units + "ENDSEC;");
        for (SP21Record& r : u.data)
            s.data.push_back(std::move(r));
        Evaluate(std::move(s.data), numbers, context);
    }
    // The data records of a whole file; the root names the listed items,
    // read in the units of the context instance given (0 for none). The
    // file's own roots are left out, so that the probe is the root.
    CHandlerProbe(std::vector<SP21Record> data, const std::vector<std::uint64_t>& items, std::uint64_t context)
    {
        std::erase_if(data, [](const SP21Record& r) {
            return r.value.IsTyped("PRODUCT_DEFINITION") || r.value.IsTyped("SHAPE_DEFINITION_REPRESENTATION");
        });
        Evaluate(std::move(data), items, context);
    }

    const SSTEPValue& operator[](std::uint64_t n) const
    {
        const SSTEPValue* v = m_evaluator->FindValue(n);
        if (!v)
            throw std::out_of_range("no instance #" + std::to_string(n));
        return *v;
    }
    // The geometry of instance n as T, or null.
    template <class T>
    T* Geo(std::uint64_t n) const
    {
        const SSTEPValue& v = (*this)[n];
        return v.Kind() == STEPValueKind::Geometry ? dynamic_cast<T*>(GetGeometry(v).get()) : nullptr;
    }

private:
    void Evaluate(std::vector<SP21Record> data, const std::vector<std::uint64_t>& items, std::uint64_t context)
    {
        m_registry = GetSTEPEntityRegistry();
        m_registry["SHAPE_DEFINITION_REPRESENTATION"] = &m_root;
        std::string numbers;
        for (std::uint64_t n : items)
            numbers += (numbers.empty() ? "#" : ",#") + std::to_string(n);
        SP21Sections root = p21test::ParseText("ISO-10303-21;DATA;#1000000000=SHAPE_DEFINITION_REPRESENTATION(" +
                                               (context ? "#" + std::to_string(context) : std::string("$")) + ",(" +
                                               numbers + "));ENDSEC;");
        data.push_back(std::move(root.data.at(0)));
        m_evaluator = std::make_unique<CSTEPEvaluator>(&m_registry);
        m_evaluator->BuildTable(data);
        m_evaluator->Generate();
    }

    CProbeRoot m_root;
    CSTEPEntityRegistry m_registry;
    std::unique_ptr<CSTEPEvaluator> m_evaluator;
};

// The detail of the STEP error that f raises, or "no error".
template <class F>
std::string STEPErrorOf(F&& f)
{
    try {
        f();
    } catch (const CSTEPException& e) {
        return e.GetDetail();
    }
    return "no error";
}

} // namespace steptest
