#pragma once
// The calibration plan of a document found by its id and locked for as long
// as this object lives (or until Release). The worker takes the same lock, so
// a page reads and edits the plan only through one of these and never keeps
// the pointers beyond it.

#include <cstdint>

class CCADDocEx;
class CKaliberplan;

class CLockedPlan {
  public:
    explicit CLockedPlan(std::int32_t documentId);
    ~CLockedPlan();
    CLockedPlan(const CLockedPlan&) = delete;
    CLockedPlan& operator=(const CLockedPlan&) = delete;

    // Null when the document is gone; the plan also when the document has none.
    CCADDocEx* Document() const { return m_document; }
    CKaliberplan* Plan() const { return m_plan; }
    explicit operator bool() const { return m_plan != nullptr; }

    // Lets the lock go early (before events are posted); the pointers become null.
    void Release();

  private:
    CCADDocEx* m_document = nullptr;
    CKaliberplan* m_plan = nullptr;
    bool m_locked = false;
};
