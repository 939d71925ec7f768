#include "Lumo_Basic/log/Progress.h"

#include <memory>
#include <mutex>
#include <utility>

namespace {

// A slot holds its function behind a shared pointer: a report copies the
// pointer under the lock and calls outside it, so a callback may report or
// exchange callbacks itself, and an exchange never destroys a function that
// another thread is still running.
template <class F>
struct Slot {
    std::mutex lock;
    std::shared_ptr<const F> function;

    F Exchange(F next)
    {
        auto holder = next ? std::make_shared<const F>(std::move(next)) : nullptr;
        std::shared_ptr<const F> previous;
        {
            std::lock_guard guard(lock);
            previous = std::exchange(function, std::move(holder));
        }
        return previous ? *previous : F{};
    }
    std::shared_ptr<const F> Get()
    {
        std::lock_guard guard(lock);
        return function;
    }
};

Slot<ProgressValueCallback>& ValueSlot()
{
    static Slot<ProgressValueCallback>* slot = new Slot<ProgressValueCallback>;
    return *slot;
}

Slot<ProgressTextCallback>& TextSlot()
{
    static Slot<ProgressTextCallback>* slot = new Slot<ProgressTextCallback>;
    return *slot;
}

} // namespace

ProgressValueCallback SetProgressValueCallback(ProgressValueCallback callback)
{
    return ValueSlot().Exchange(std::move(callback));
}

ProgressTextCallback SetProgressTextCallback(ProgressTextCallback callback)
{
    return TextSlot().Exchange(std::move(callback));
}

bool ReportProgress(ProgressMsg code, int value)
{
    auto callback = ValueSlot().Get();
    return callback ? (*callback)(code, value) : false;
}

bool ReportProgressText(ProgressMsg code, const std::string& text)
{
    auto callback = TextSlot().Get();
    return callback ? (*callback)(code, text) : false;
}

bool HasProgressValueCallback()
{
    return ValueSlot().Get() != nullptr;
}

bool HasProgressTextCallback()
{
    return TextSlot().Get() != nullptr;
}
