#pragma once
// Import of a CAD file of any supported format into a new geometry tree.
//
// The reader runs on a worker thread; the calling (UI) thread keeps pumping
// window messages through PumpWaitingMessages while it waits, and sleeps on
// a condition between pumps. The read is judged by its message log.
//
// One import at a time: a call made while another import runs on the same
// thread (from a handler the pump dispatched) is refused; a call from
// another thread waits until the running import has finished.

#include <condition_variable>
#include <mutex>
#include <string>

class CGeo;
class CADFileMessages;

// Reads path (UTF-8) as the format of `type` (a CADFileType; 0 takes it from
// the extension) into out: a new CGroupArray, or a CTrirep for STL, owned by
// the caller; null on failure. Returns true when out holds a result. The
// log is cleared first and receives every problem of the read.
bool ImportCADFile(const std::string& path, int type, CGeo*& out, CADFileMessages& log);
// The same with the calling thread's current log (CurrentCADFileMessages()).
bool ImportCADFile(const std::string& path, int type, CGeo*& out);

// Wait state shared by an import and its worker.
struct SImportSync {
    std::mutex mutex;
    std::condition_variable changed;
};

// What the import hands its worker; everything it points to lives on the
// importing thread's stack until the worker has been joined.
struct ImportArgs {
    int* type = nullptr;
    const std::string* path = nullptr;
    CGeo** result = nullptr;
    SImportSync* sync = nullptr;
    bool* done = nullptr;
    CADFileMessages* log = nullptr;
};

// Thread procedure: runs ImportWorker and frees the block.
void ImportThreadProc(ImportArgs* args);
// Reads the file with the reader of its format into the result holder,
// logging into the import's log; sets the done flag in every case, also
// when the reader throws (what it threw is logged as an unknown error).
void ImportWorker(ImportArgs& args);
