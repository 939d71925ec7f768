#pragma once
// The plan owner: what the document that holds a calibration plan offers to
// the plan and its worker. The lock is recursive; every reader and writer of
// the plan holds it.

class CKaliberplan;

class CCPOwner {
public:
    virtual ~CCPOwner() = default;

    // The plan, or null once the owner has deleted it.
    virtual CKaliberplan* GetPlan() = 0;
    virtual void LockPlan() = 0;
    virtual void UnlockPlan() = 0;
    // Every change hint the plan received, with its arguments as received.
    virtual void OnPlanChanged(int hint, int product, int position) = 0;
};

// Holds the plan lock for a scope; an empty guard holds nothing.
class CCPOwnerGuard {
public:
    CCPOwnerGuard() = default;
    explicit CCPOwnerGuard(CCPOwner* owner) : m_owner(owner)
    {
        if (m_owner)
            m_owner->LockPlan();
    }
    CCPOwnerGuard(const CCPOwnerGuard&) = delete;
    CCPOwnerGuard& operator=(const CCPOwnerGuard&) = delete;
    ~CCPOwnerGuard()
    {
        if (m_owner)
            m_owner->UnlockPlan();
    }

private:
    CCPOwner* m_owner = nullptr;
};
