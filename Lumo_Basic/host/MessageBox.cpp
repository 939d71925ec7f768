/*
 * Routes boxes and beeps to installed callbacks, each held in its own locked slot. A call takes
 * the current callback and runs it directly on the UI thread; from another thread it queues a task
 * that looks the callback up again, and a box then answers its default button at once. A captioned
 * box falls back to the plain one, and a plain box without a callback becomes a log line.
 */
#include "Lumo_Basic/host/MessageBox.h"

#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/log/Log.h"

#include <iterator>
#include <memory>
#include <mutex>

namespace {

template <class F>
struct Slot {
    std::mutex lock;
    std::shared_ptr<const F> function;

    void Set(F next)
    {
        auto holder = next ? std::make_shared<const F>(std::move(next)) : nullptr;
        std::lock_guard guard(lock);
        function = std::move(holder);
    }
    // The returned share keeps the callback alive while it runs outside the lock, even if Set
    // replaces it meanwhile; a callback may therefore install another one without deadlock.
    std::shared_ptr<const F> Get()
    {
        std::lock_guard guard(lock);
        return function;
    }
};

Slot<MessageBoxCallback>& BoxSlot()
{
    // Never destroyed, so calls made while statics are torn down still find a valid mutex.
    static Slot<MessageBoxCallback>* slot = new Slot<MessageBoxCallback>;
    return *slot;
}

Slot<CaptionedMessageBoxCallback>& CaptionedBoxSlot()
{
    static Slot<CaptionedMessageBoxCallback>* slot = new Slot<CaptionedMessageBoxCallback>;
    return *slot;
}

Slot<BeepCallback>& BeepSlot()
{
    static Slot<BeepCallback>* slot = new Slot<BeepCallback>;
    return *slot;
}

int LogLevelOfIcon(unsigned type)
{
    // Only the icon bits count; a question, an information icon or none logs as LOG_INFO.
    switch (type & 0xF0) {
    case MB_ICONERROR:
        return LOG_SEVERE;
    case MB_ICONWARNING:
        return LOG_WARNING;
    default:
        return LOG_INFO;
    }
}

} // namespace

int DefaultMessageBoxAnswer(unsigned type)
{
    // Rows follow the button set's value. Two-button sets repeat their first button in the third
    // column, so MB_DEFBUTTON3 still yields a button the box has.
    static const int buttons[][3] = {
        {IDOK, IDOK, IDOK},              // MB_OK
        {IDOK, IDCANCEL, IDOK},          // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},    // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},         // MB_YESNOCANCEL
        {IDYES, IDNO, IDYES},            // MB_YESNO
        {IDRETRY, IDCANCEL, IDRETRY},    // MB_RETRYCANCEL
    };
    unsigned set = type & 0xF;
    // MB_YESNO | MB_DEFBUTTON2 is 0x104: set 4, button 1, hence IDNO. MB_SAVECHANGES lies above
    // these four bits and does not disturb them.
    unsigned button = (type >> 8) & 0xF;
    if (set >= std::size(buttons))
        set = 0;
    if (button > 2)
        button = 0;
    return buttons[set][button];
}

void SetMessageBoxCallback(MessageBoxCallback callback)
{
    BoxSlot().Set(std::move(callback));
}

void SetCaptionedMessageBoxCallback(CaptionedMessageBoxCallback callback)
{
    CaptionedBoxSlot().Set(std::move(callback));
}

void SetBeepCallback(BeepCallback callback)
{
    BeepSlot().Set(std::move(callback));
}

int ShowMessageBox(const std::string& text, unsigned type)
{
    auto box = BoxSlot().Get();
    if (!box) {
        WriteLog(LogLevelOfIcon(type), "Message: " + text);
        return DefaultMessageBoxAnswer(type);
    }
    if (IsUIThread())
        return (*box)(text, type);
    // Captures copies, since the caller may have returned before the task runs; the user's real
    // answer is dropped.
    RunOnUIThread([text, type] {
        // The callback in place when the task runs, which start-up or
        // shut-down may have changed meanwhile.
        if (auto current = BoxSlot().Get())
            (*current)(text, type);
        else
            WriteLog(LogLevelOfIcon(type), "Message: " + text);
    });
    return DefaultMessageBoxAnswer(type);
}

int ShowMessageBox(const std::string& text, unsigned type, const std::string& caption)
{
    auto box = CaptionedBoxSlot().Get();
    if (!box || caption.empty())
        return ShowMessageBox(text, type);
    if (IsUIThread())
        return (*box)(text, type, caption);
    RunOnUIThread([text, type, caption] {
        if (auto current = CaptionedBoxSlot().Get())
            (*current)(text, type, caption);
        else
            ShowMessageBox(text, type);
    });
    return DefaultMessageBoxAnswer(type);
}

void MessageBeep(unsigned type)
{
    auto beep = BeepSlot().Get();
    if (!beep)
        return;
    if (IsUIThread()) {
        (*beep)(type);
        return;
    }
    RunOnUIThread([type] {
        if (auto current = BeepSlot().Get())
            (*current)(type);
    });
}
