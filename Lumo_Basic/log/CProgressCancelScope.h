#pragma once
// A long operation that the user may stop from the working dialog. While a
// scope is open the dialog's Cancel button is live; a press asks the
// operation to stop, and the operation looks at StopRequested() at the
// points where it can stop without leaving anything half done. Outside any
// scope nothing can be stopped and a request is ignored.
//
// Scopes nest (an import inside a larger command): the request belongs to
// the outermost one and is forgotten when it closes. Any thread may ask.

class CProgressCancelScope {
public:
    CProgressCancelScope();
    ~CProgressCancelScope();
    CProgressCancelScope(const CProgressCancelScope&) = delete;
    CProgressCancelScope& operator=(const CProgressCancelScope&) = delete;

    // Whether an operation that can be stopped runs now.
    static bool IsActive();
    // The user's Cancel; nothing when no scope is open.
    static void RequestStop();
    static bool StopRequested();
};
