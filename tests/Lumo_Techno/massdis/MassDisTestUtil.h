#pragma once
// Shared set-up of the mass-distribution tests: the cold/warm display, plan
// values per document, and small curves.

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Techno/massdis/CMasListItem.h"
#include "Lumo_Techno/massdis/PlanScaleFactor.h"

#include <map>
#include <string>
#include <vector>

namespace massdis_test {

// Sets the cold/warm display for a scope.
class ColdViewScope {
public:
    explicit ColdViewScope(bool cold) : m_old(GetGlobalSettings().coldWarm) { GetGlobalSettings().coldWarm = cold ? 1 : 0; }
    ~ColdViewScope() { GetGlobalSettings().coldWarm = m_old; }

private:
    uint8_t m_old;
};

// Plans of documents by id, answered by the installed reader for a scope.
class PlanScope {
public:
    PlanScope() { SetPlanThermalReader(&Read); }
    ~PlanScope()
    {
        SetPlanThermalReader(nullptr);
        Plans().clear();
    }
    void Set(int32_t documentId, double expansion, double cooling, int32_t lastProduct)
    {
        Plans()[documentId] = SPlanThermal{expansion, cooling, lastProduct};
    }

private:
    static std::map<int32_t, SPlanThermal>& Plans()
    {
        static std::map<int32_t, SPlanThermal> plans;
        return plans;
    }
    static bool Read(int32_t documentId, SPlanThermal& out)
    {
        const auto it = Plans().find(documentId);
        if (it == Plans().end())
            return false;
        out = it->second;
        return true;
    }
};

inline CMasListItem MakeCurve(CMassenverteilung* owner, int32_t type, const std::vector<CPoint2D>& points,
                              double initialX, const std::string& name = "curve")
{
    CMasListItemInfo header;
    header.name = name;
    header.type = type;
    header.initialX = initialX;
    CMasListItem curve(owner, header);
    *curve.GetPointsUpdate() = CPoint2DArray(points);
    return curve;
}

} // namespace massdis_test
