#pragma once
// A named timer that reports when the scope ends, on every path out.

#include "Lumo_Basic/log/NamedTimer.h"

class NamedTimerScope {
public:
    explicit NamedTimerScope(const char* name) : m_id(StartNamedTimer(name)) {}
    ~NamedTimerScope() { StopNamedTimer(m_id); }
    NamedTimerScope(const NamedTimerScope&) = delete;
    NamedTimerScope& operator=(const NamedTimerScope&) = delete;

private:
    int m_id;
};
