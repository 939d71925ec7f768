#include "Lumo_Basic/log/NamedTimer.h"

#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/log/Output.h"

#include <chrono>
#include <cstdio>
#include <fmt/printf.h>
#include <mutex>
#include <unordered_map>

namespace {

struct STimer {
    std::string name;
    std::int64_t start; // steady clock, nanoseconds
    std::int64_t stop;
};

struct TimerTable {
    std::mutex lock; // guards the table and the id counter
    std::unordered_map<int, STimer> timers;
    int nextId = 1;
};

TimerTable& TheTimers()
{
    static TimerTable* table = new TimerTable;
    return *table;
}

std::int64_t NowNanoseconds()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

std::string FormatTimerReport(const std::string& name, std::int64_t nanoseconds)
{
    return fmt::sprintf("Timer %s took %g milliseconds.\n", name, static_cast<double>(nanoseconds) * 1e-6);
}

int StartNamedTimer(const std::string& name)
{
    TimerTable& table = TheTimers();
    std::lock_guard lock(table.lock);
    int id = table.nextId++;
    table.timers[id] = STimer{name, NowNanoseconds(), 0};
    return id;
}

void StopNamedTimer(int id)
{
    std::int64_t now = NowNanoseconds();
    TimerTable& table = TheTimers();
    // The report is written under the lock, so reports of several threads
    // come out one after the other.
    std::lock_guard lock(table.lock);
    auto it = table.timers.find(id);
    if (it == table.timers.end())
        return;
    STimer& timer = it->second;
    timer.stop = now;
    std::string report = FormatTimerReport(timer.name, timer.stop - timer.start);
    std::fwrite(report.data(), 1, report.size(), stdout);
    std::fflush(stdout);
    WriteDebugOutput(report);
    // A channel carries lines; the pane adds its own line end.
    WriteOutput(OUTPUT_TIMING, report.substr(0, report.size() - 1));
    table.timers.erase(it);
}
