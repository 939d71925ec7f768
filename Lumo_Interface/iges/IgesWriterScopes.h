#pragma once
// Scopes of the IGES entity writers over the file frame's status counters
// and directory defaults: every path out of a writer restores them.

namespace iges_writer {

// Raises a status counter for the lifetime of the guard.
class CCounterRaise {
public:
    explicit CCounterRaise(int& counter, bool raise = true) : m_counter(counter), m_raised(raise)
    {
        if (m_raised)
            ++m_counter;
    }
    ~CCounterRaise()
    {
        if (m_raised)
            --m_counter;
    }
    CCounterRaise(const CCounterRaise&) = delete;
    CCounterRaise& operator=(const CCounterRaise&) = delete;

private:
    int& m_counter;
    bool m_raised;
};

// Sets a directory default for the lifetime of the guard.
class CValueScope {
public:
    CValueScope(int& value, int scoped) : m_value(value), m_saved(value) { m_value = scoped; }
    ~CValueScope() { m_value = m_saved; }
    CValueScope(const CValueScope&) = delete;
    CValueScope& operator=(const CValueScope&) = delete;

private:
    int& m_value;
    int m_saved;
};

} // namespace iges_writer
