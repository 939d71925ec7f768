#pragma once
// Write access to an object that runs a callable when the access ends, also
// when it ends by an exception: editors of cached data use it so that the
// owner drops what it derived from the old state.

#include <functional>
#include <utility>

template <class T>
class CUpdateProxy {
public:
    CUpdateProxy(T& target, std::function<void()> onDone) : m_target(&target), m_onDone(std::move(onDone)) {}
    CUpdateProxy(const CUpdateProxy&) = delete;
    CUpdateProxy& operator=(const CUpdateProxy&) = delete;
    CUpdateProxy(CUpdateProxy&& other) noexcept
        : m_target(other.m_target), m_onDone(std::exchange(other.m_onDone, nullptr))
    {
    }
    CUpdateProxy& operator=(CUpdateProxy&&) = delete;
    ~CUpdateProxy()
    {
        if (!m_onDone)
            return;
        try {
            m_onDone();
        } catch (...) {
            // A destructor may run during unwinding; the callable's failure must not end the process.
        }
    }

    T& operator*() const { return *m_target; }
    T* operator->() const { return m_target; }
    T& Get() const { return *m_target; }

private:
    T* m_target;
    std::function<void()> m_onDone;
};
