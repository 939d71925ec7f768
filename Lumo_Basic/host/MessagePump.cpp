/*
 * Holds one pump callback behind a mutex and runs it on request. Readers copy the shared pointer
 * under the lock, so a pump replaced during its own run stays alive until it returns.
 */
#include "Lumo_Basic/host/MessagePump.h"

#include <memory>
#include <mutex>
#include <utility>

namespace {

struct SPumpSlot {
    std::mutex lock;
    std::shared_ptr<const MessagePumpCallback> function;
};

SPumpSlot& PumpSlot()
{
    // Never destroyed, so it stays usable during static destruction.
    static SPumpSlot* slot = new SPumpSlot;
    return *slot;
}

std::shared_ptr<const MessagePumpCallback> CurrentPump()
{
    SPumpSlot& slot = PumpSlot();
    std::lock_guard guard(slot.lock);
    return slot.function;
}

} // namespace

void SetMessagePumpCallback(MessagePumpCallback callback)
{
    // An empty function is stored as null, which is what both readers test for.
    auto holder = callback ? std::make_shared<const MessagePumpCallback>(std::move(callback)) : nullptr;
    SPumpSlot& slot = PumpSlot();
    std::lock_guard guard(slot.lock);
    slot.function = std::move(holder);
}

bool HasMessagePumpCallback()
{
    return CurrentPump() != nullptr;
}

bool PumpWaitingMessages()
{
    // Called outside the lock: the pump may run handlers that install callbacks.
    const auto pump = CurrentPump();
    return pump && (*pump)();
}
