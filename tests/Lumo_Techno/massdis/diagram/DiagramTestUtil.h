#pragma once
// A headless document that holds a mass distribution, made findable by id
// for the diagram, and a small curve list to draw.

#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/massdis/diagram/MassDisDocument.h"

#include "../MassDisTestUtil.h"

#include <mutex>
#include <vector>

namespace diagram_test {

class CTestDocument : public CLookupDocument, public CMassDisDocument {
public:
    explicit CTestDocument(int32_t id) : m_id(id), md(id) {}
    int32_t GetDocumentId() const override { return m_id; }
    std::vector<CLookupView*> GetLookupViews() const override { return {}; }
    void LockPlan() override
    {
        m_lock.lock();
        ++lockDepth;
        ++lockCount;
    }
    void UnlockPlan() override
    {
        --lockDepth;
        m_lock.unlock();
    }
    CLookupPlan* GetLookupPlan() override { return nullptr; }
    CLookupCurveList* GetLookupCurveList() override { return &md.GetCurves(); }
    CMassenverteilung* GetMassDistribution() override { return &md; }

    int lockDepth = 0;
    int lockCount = 0;

private:
    int32_t m_id;
    std::recursive_mutex m_lock;

public:
    CMassenverteilung md;
};

// Installs a host that knows the given documents for a scope.
class CHostScope : public CLookupHost {
public:
    explicit CHostScope(std::vector<CLookupDocument*> docs) : m_docs(std::move(docs)) { SetLookupHost(this); }
    ~CHostScope() override { SetLookupHost(nullptr); }
    std::vector<CLookupDocument*> GetAllDocuments() override { return m_docs; }
    CLookupView* GetActiveCADView() override { return nullptr; }

private:
    std::vector<CLookupDocument*> m_docs;
};

// A curve with a colour, shown with its header.
inline CMasListItem ColouredCurve(CMassenverteilung& md, int32_t type, const std::vector<CPoint2D>& points,
                                  const std::string& name, uint32_t bgr)
{
    CMasListItem curve = massdis_test::MakeCurve(&md, type, points, points.empty() ? 0.0 : points.front().x, name);
    CMasListItemInfo h = curve.GetHeader();
    h.color = bgr;
    curve.SetHeader(h);
    return curve;
}

} // namespace diagram_test
