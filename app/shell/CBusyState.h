#pragma once
// Long operations on the UI thread and the wish to quit meanwhile.
//
// While an operation runs (and pumps messages to keep the window alive),
// closing the main window must not tear down what the operation still uses.
// The close is vetoed and remembered; the pump tells the operation to end its
// wait, and when the last operation has ended the close is carried out.
//
// UI thread only.

class CBusyState {
public:
    void BeginOperation() { ++m_depth; }
    // Ends one operation; true when it was the last one and a close waits,
    // which the caller then carries out (the wish is taken).
    bool EndOperation();
    bool IsBusy() const { return m_depth > 0; }

    // The user asks to close: true when that may happen now; otherwise the
    // close is remembered for the end of the operations.
    bool RequestClose();
    bool IsClosePending() const { return m_closePending; }

private:
    int m_depth = 0;
    bool m_closePending = false;
};

// Marks one long operation for a scope.
class CBusyScope {
public:
    CBusyScope(CBusyState& state, void (*onDeferredClose)()) : m_state(state), m_onClose(onDeferredClose)
    {
        m_state.BeginOperation();
    }
    ~CBusyScope()
    {
        if (m_state.EndOperation() && m_onClose)
            m_onClose();
    }
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;

private:
    CBusyState& m_state;
    void (*m_onClose)();
};
