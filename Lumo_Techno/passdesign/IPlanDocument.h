#pragma once
// What the recompute worker needs of the project document that owns a
// calibration plan. The document implements it; tests use small stand-ins.

#include <cstdint>

class CCPOwner;
class CMassenverteilung;

class IPlanDocument {
public:
    virtual ~IPlanDocument() = default;

    virtual int32_t GetDocumentId() const = 0;
    // The worker clock's reading (CWorkerClock::NowMs) at the last edit.
    // Any thread; the worker reads it without the plan lock.
    virtual int32_t GetLastChangeStamp() const = 0;
    // The plan, its lock and its listener.
    virtual CCPOwner& GetPlanOwner() = 0;
    // The document's mass distribution, null without one; only under the plan lock.
    virtual CMassenverteilung* GetMassDistribution() = 0;
};
