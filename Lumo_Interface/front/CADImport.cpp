#include "Lumo_Interface/front/CADImport.h"

#include "Lumo_Basic/host/MessagePump.h"
#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/util/FileType.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADReaderRegistry.h"
#include "geometry/core/CGeo.h"

#include <chrono>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

namespace {

// Held for the whole of an import, so imports of different threads queue.
std::mutex& ImportLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// Set while this thread runs an import: a nested call through the message
// pump must not start a second one over the first one's log and state.
thread_local bool t_importing = false;

// Time between two pumps while the worker runs.
constexpr auto kPumpInterval = std::chrono::milliseconds(10);

void ReportWorkerFailure(ImportArgs& args, const char* what)
{
    delete *args.result;
    *args.result = nullptr;
    args.log->Add(*args.path, CADMsg_UnknownFileError);
    WriteLog(LOG_SEVERE, std::string("Import of ") + *args.path + " failed: " + what);
}

// Waits for the worker's done flag, pumping messages while the application
// lets it. Returns what the pump threw, if anything, after the worker ended.
std::exception_ptr WaitForWorker(SImportSync& sync, const bool& done)
{
    std::exception_ptr pumpError;
    bool pumping = true;
    std::unique_lock lock(sync.mutex);
    while (!done) {
        if (!pumping || !HasMessagePumpCallback()) {
            sync.changed.wait(lock, [&] { return done; });
            break;
        }
        lock.unlock();
        bool quitting = false;
        try {
            quitting = PumpWaitingMessages();
        } catch (...) {
            pumpError = std::current_exception();
        }
        lock.lock();
        if (quitting || pumpError) {
            pumping = false; // the application is closing: just wait for the worker
            continue;
        }
        sync.changed.wait_for(lock, kPumpInterval, [&] { return done; });
    }
    return pumpError;
}

} // namespace

void ImportThreadProc(ImportArgs* args)
{
    std::unique_ptr<ImportArgs> owned(args);
    ImportWorker(*owned);
}

void ImportWorker(ImportArgs& args)
{
    {
        CScopedCADFileMessages scoped(*args.log);
        try {
            const int type = *args.type;
            if (type >= CADFileType_EDX && type <= CADFileType_STEP) {
                if (CADReaderFunction reader = FindCADReader(type))
                    reader(*args.path, args.result);
                else
                    args.log->Add(*args.path, CADMsg_AmbiguousFormat); // no reader for this format yet
            }
        } catch (const std::exception& e) {
            ReportWorkerFailure(args, e.what());
        } catch (...) {
            ReportWorkerFailure(args, "unknown exception");
        }
    }
    {
        std::lock_guard guard(args.sync->mutex);
        *args.done = true;
    }
    args.sync->changed.notify_all();
}

bool ImportCADFile(const std::string& path, int type, CGeo*& out)
{
    return ImportCADFile(path, type, out, CurrentCADFileMessages());
}

bool ImportCADFile(const std::string& path, int type, CGeo*& out, CADFileMessages& log)
{
    out = nullptr;
    if (t_importing) {
        WriteLog(LOG_WARNING, "Import of " + path + " refused: another import is running.");
        return false;
    }
    std::lock_guard importGuard(ImportLock());
    t_importing = true;
    struct SReset {
        ~SReset() { t_importing = false; }
    } reset;

    log.Clear();
    if (type == 0) {
        type = FileTypeFromExtension(GetFileExtension(path));
        if (type == 0) {
            log.Add(path, CADMsg_AmbiguousFormat);
            return false;
        }
    }

    SImportSync sync;
    CGeo* result = nullptr;
    bool done = false;
    auto* args = new ImportArgs{&type, &path, &result, &sync, &done, &log};
    std::thread worker;
    try {
        worker = std::thread(ImportThreadProc, args);
    } catch (const std::system_error& e) {
        delete args;
        log.Add(path, CADMsg_UnknownFileError);
        WriteLog(LOG_SEVERE, std::string("Import thread could not be started: ") + e.what());
        return false;
    }
    const std::exception_ptr pumpError = WaitForWorker(sync, done);
    worker.join();
    if (pumpError) {
        delete result;
        std::rethrow_exception(pumpError);
    }

    if (log.FirstFatalIndex() >= 0) {
        delete result;
        return false;
    }
    if (!result)
        return false;
    if (result->CountLeaves() > 0) {
        out = result;
        return true;
    }
    delete result;
    log.Add(path, CADMsg_NoSurface);
    return false;
}
