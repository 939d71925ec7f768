/*
 * Runs ImportCADFile from the choice of format to the hand-over of the result, mostly with readers
 * the tests register themselves. The extension picks the reader, which runs on a worker while the
 * calling thread pumps messages; what it logged and what it returned then decide whether the
 * caller gets the result. Gates hold a reader at a known point, so that the tests on threads
 * follow a fixed order instead of relying on sleeps. The reader table and the pump are shared by
 * the whole process, so scoped objects undo each change.
 */
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADImport.h"
#include "Lumo_Interface/front/CADReaderRegistry.h"

#include "Lumo_Basic/host/MessagePump.h"
#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/util/FileType.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/mesh/CTrirep.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Replaces the reader of a format for the lifetime of the object.
class CScopedReader {
public:
    // The old reader is fetched in the initializer list, before the body overwrites the entry.
    // Objects for the same format must end in reverse order of creation, or the wrong reader stays
    // registered.
    CScopedReader(int type, CADReaderFunction reader) : m_type(type), m_previous(FindCADReader(type))
    {
        RegisterCADReader(type, std::move(reader));
    }
    ~CScopedReader() { RegisterCADReader(m_type, m_previous); }

private:
    int m_type;
    CADReaderFunction m_previous;
};

// Installs a message pump for the lifetime of the object.
struct SScopedPump {
    explicit SScopedPump(MessagePumpCallback pump) { SetMessagePumpCallback(std::move(pump)); }
    // Clears the pump instead of bringing back an earlier one, so two of these objects must not
    // overlap.
    ~SScopedPump() { SetMessagePumpCallback(nullptr); }
};

// Collects log lines (message boxes without a UI land there).
class CCaptureSink : public CLogSink {
public:
    CCaptureSink() { RegisterLogSink(0, this); }
    ~CCaptureSink() override { RemoveLogSink(this); }
    void Write(int, const std::string& text) override
    {
        // Lines may arrive from a different thread than the one that calls Contains, so both take
        // the lock.
        std::lock_guard guard(m_lock);
        m_lines.push_back(text);
    }
    bool Contains(const std::string& part)
    {
        std::lock_guard guard(m_lock);
        for (const std::string& line : m_lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
};

// Never reset: tests compare it with a value taken beforehand. It is atomic because a group may be
// deleted on any thread.
std::atomic<int> g_deletedGroups{0};

// A result whose deletion the test can see.
class CTrackedGroup : public CGroupArray {
public:
    // Each vertex counts as one leaf, and 0 gives a group that exists but is empty, which differs
    // from no result at all.
    explicit CTrackedGroup(int leaves)
    {
        for (int i = 0; i < leaves; ++i)
            Add(new CGeoVertex(i, 0, 0));
    }
    ~CTrackedGroup() override { ++g_deletedGroups; }
};

// A gate a reader waits at; the safety time-out only keeps a broken
// import from hanging the test run.
class CGate {
public:
    // May be called only once per gate, since a second set_value throws. The gate then stays open,
    // and later calls of Wait return true at once.
    void Open() { m_open.set_value(); }
    bool Wait() { return m_future.wait_for(std::chrono::seconds(20)) == std::future_status::ready; }

private:
    std::promise<void> m_open;
    // Initialized from m_open, so it has to be declared after it.
    std::shared_future<void> m_future = m_open.get_future().share();
};

std::vector<int> Codes(const CADFileMessages& log)
{
    std::vector<int> codes;
    for (const CADFileMessage& m : log.Entries())
        codes.push_back(m.code);
    return codes;
}

class CADImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the real name over the six X characters, so it needs a writable buffer,
        // and pattern holds the created folder afterwards.
        std::string pattern = (fs::temp_directory_path() / "cadimportXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string File(const std::string& name, const std::string& bytes)
    {
        const fs::path path = m_dir / name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are
        // written before the path is handed out.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path m_dir;
};

} // namespace

TEST_F(CADImportTest, FormatComesFromTheExtension)
{
    CCaptureSink sink;
    CADFileMessages log;
    // A non-null start value that is never dereferenced; it shows that a failed import sets the
    // pointer to null itself.
    CGeo* out = reinterpret_cast<CGeo*>(1);
    EXPECT_FALSE(ImportCADFile("noextension", 0, out, log));
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(Codes(log), std::vector<int>{CADMsg_AmbiguousFormat});
    EXPECT_EQ(log.Entries()[0].file, "noextension");
    EXPECT_EQ(log.Entries()[0].line, -1);

    // A type of the program that is no CAD geometry: nothing read, nothing logged.
    EXPECT_FALSE(ImportCADFile(File("curve.csv", "1;2\n"), 0, out, log));
    // The log still held the entry of the first call, so this also shows that an import drops what
    // the log contained before.
    EXPECT_TRUE(log.Empty());

    // Upper-case STP is read as STEP; the read error shows in a box and in the log.
    const std::string missing = (m_dir / "missing.STP").string();
    EXPECT_FALSE(ImportCADFile(missing, 0, out, log));
    EXPECT_EQ(Codes(log), std::vector<int>{CADMsg_CannotOpen});
    // 4294967295 is -1 printed as an unsigned 32-bit number: a file that could not be opened has
    // no position to report.
    EXPECT_TRUE(sink.Contains("Message: Error reading STEP file " + missing +
                              " at line 4294967295 in column 4294967295: Could not open file for reading.."));
}

TEST_F(CADImportTest, FilesThatAreNoSTEPEndWithACode)
{
    CCaptureSink sink;
    // The length is given because the bytes contain zeros; without it the string would end after
    // the first 8 of the 16 bytes.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    // Input that simply stops, whether empty, inside a number list or inside a string, gives
    // UnexpectedEnd. Content that is not STEP from its first bytes gives UnknownFileError.
    const struct {
        const char* name;
        std::string bytes;
        int code;
    } cases[] = {
        {"image.stp", png, CADMsg_UnknownFileError},
        {"empty.stp", "", CADMsg_UnexpectedEnd},
        {"text.step", "hello world", CADMsg_UnknownFileError},
        {"cut.stp", "ISO-10303-21;\nHEADER;\nFILE_NAME('a','',(''),(''),'','','');\nENDSEC;\nDATA;\n#1=CARTESIAN_POINT('',(1.,2.",
         CADMsg_UnexpectedEnd},
        {"cutstring.stp", "ISO-10303-21;\nDATA;\n#1=PRODUCT('abc", CADMsg_UnexpectedEnd},
    };
    for (const auto& c : cases) {
        CADFileMessages log;
        CGeo* out = nullptr;
        EXPECT_FALSE(ImportCADFile(File(c.name, c.bytes), 0, out, log)) << c.name;
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(Codes(log), std::vector<int>{c.code}) << c.name;
    }
    EXPECT_TRUE(sink.Contains("Error reading STEP file"));
}

TEST_F(CADImportTest, ResultIsJudgedByTheLog)
{
    // Each case lists the codes the reader logs, the leaves of its result, the verdict and the
    // codes expected afterwards. Two harmless codes with 2 leaves pass, while Aborted rejects even
    // 3 leaves. An empty group gets NoSurface added by the import, but a missing result fails
    // without any code.
    const struct {
        std::vector<int> logged;
        int leaves; // -1: no result
        bool accepted;
        std::vector<int> log;
    } cases[] = {
        {{CADMsg_InvalidGeometry, CADMsg_EdxSyntax}, 2, true, {CADMsg_InvalidGeometry, CADMsg_EdxSyntax}},
        {{}, 0, false, {CADMsg_NoSurface}},
        {{CADMsg_Aborted}, 3, false, {CADMsg_Aborted}},
        {{CADMsg_InvalidGeometry, CADMsg_MaxTrianglesExceeded}, 3, false, {CADMsg_InvalidGeometry, CADMsg_MaxTrianglesExceeded}},
        {{}, -1, false, {}},
    };
    for (const auto& c : cases) {
        // No part.edx is ever created: the path only selects the format and is passed on to the
        // reader. Capturing c by reference works because the import returns only after the reader
        // has finished.
        CScopedReader reader(CADFileType_EDX, [&](const std::string& path, CGeo** out) {
            for (int code : c.logged)
                CurrentCADFileMessages().Add(path, code, 4);
            if (c.leaves >= 0)
                *out = new CTrackedGroup(c.leaves);
        });
        const int deletedBefore = g_deletedGroups;
        CADFileMessages log;
        CGeo* out = nullptr;
        EXPECT_EQ(ImportCADFile("part.edx", 0, out, log), c.accepted);
        EXPECT_EQ(Codes(log), c.log);
        EXPECT_EQ(out != nullptr, c.accepted);
        // A rejected result is deleted by the import, an accepted one is the caller's.
        EXPECT_EQ(g_deletedGroups - deletedBefore, c.leaves >= 0 && !c.accepted ? 1 : 0);
        delete out;
    }
}

TEST_F(CADImportTest, ReaderExceptionsAreReportedNotFatal)
{
    CCaptureSink sink;
    const int deletedBefore = g_deletedGroups;
    {
        CScopedReader reader(CADFileType_IGES, [](const std::string&, CGeo** out) {
            *out = new CTrackedGroup(1);
            // The result was already handed over when this is thrown, so the import has to delete
            // it; the count after the block expects exactly one deletion.
            throw std::runtime_error("out of cheese");
        });
        CADFileMessages log;
        CGeo* out = nullptr;
        EXPECT_FALSE(ImportCADFile("a.igs", 0, out, log));
        EXPECT_EQ(Codes(log), std::vector<int>{CADMsg_UnknownFileError});
        EXPECT_TRUE(sink.Contains("out of cheese"));
    }
    EXPECT_EQ(g_deletedGroups - deletedBefore, 1);
    {
        // An int is not a std::exception, so it takes a catch-all handler to turn it into a code.
        CScopedReader reader(CADFileType_VDAFS, [](const std::string&, CGeo**) { throw 42; });
        CADFileMessages log;
        CGeo* out = nullptr;
        EXPECT_FALSE(ImportCADFile("a.vda", 0, out, log));
        EXPECT_EQ(Codes(log), std::vector<int>{CADMsg_UnknownFileError});
    }
    {
        // A format whose reader is not there answers as an unsupported format.
        CScopedReader none(CADFileType_STL, nullptr);
        CADFileMessages log;
        CGeo* out = nullptr;
        EXPECT_FALSE(ImportCADFile("a.stl", 0, out, log));
        EXPECT_EQ(Codes(log), std::vector<int>{CADMsg_AmbiguousFormat});
    }
}

TEST_F(CADImportTest, PumpsWhileTheWorkerRunsAndStopsWhenQuitting)
{
    for (bool quit : {false, true}) {
        // Made anew for each round, because a gate can be opened only once.
        CGate gate;
        std::atomic<bool> released{false};
        CScopedReader reader(CADFileType_EDX, [&](const std::string&, CGeo** out) {
            released = gate.Wait();
            *out = new CTrackedGroup(1);
        });
        int pumps = 0;
        // Returning true means quit. With quit set, the pump runs once and the import still waits
        // for the reader and delivers its result.
        SScopedPump pump([&] {
            if (++pumps == 1)
                gate.Open(); // the reader can only end after the UI thread pumped
            return quit;
        });
        CADFileMessages log;
        CGeo* out = nullptr;
        EXPECT_TRUE(ImportCADFile("a.edx", 0, out, log));
        // False would mean that the reader left by the 20-second time-out and not because the pump
        // opened the gate.
        EXPECT_TRUE(released);
        // Without quit the number of pumps depends on timing, so only the quit round has a fixed
        // count.
        if (quit) {
            EXPECT_EQ(pumps, 1); // no pumping after the quit message
        }
        delete out;
    }
}

TEST_F(CADImportTest, SecondImportOnTheSameThreadIsRefused)
{
    CGate gate;
    CScopedReader reader(CADFileType_EDX, [&](const std::string& path, CGeo** out) {
        CurrentCADFileMessages().Add(path, CADMsg_InvalidGeometry, 1);
        gate.Wait();
        *out = new CTrackedGroup(1);
    });
    bool nestedResult = true;
    CGeo* nestedOut = reinterpret_cast<CGeo*>(1);
    bool nestedDone = false;
    SScopedPump pump([&] {
        // A handler the pump dispatched starts another import.
        if (!nestedDone) {
            // Set before the nested call, so that the handler cannot start a further import if it
            // is entered again.
            nestedDone = true;
            // The first reader is still held at the gate here, so the nested call must be refused
            // at once. If it waited for the first import, both would stall, because the gate opens
            // only after it returns.
            nestedResult = ImportCADFile("other.edx", 0, nestedOut);
            gate.Open();
        }
        return false;
    });
    CADFileMessages log;
    CGeo* out = nullptr;
    EXPECT_TRUE(ImportCADFile("first.edx", 0, out, log));
    EXPECT_TRUE(nestedDone);
    EXPECT_FALSE(nestedResult);
    EXPECT_EQ(nestedOut, nullptr);
    // The first import's log is whole.
    ASSERT_EQ(Codes(log), std::vector<int>{CADMsg_InvalidGeometry});
    EXPECT_EQ(log.Entries()[0].file, "first.edx");
    delete out;
}

TEST_F(CADImportTest, ImportsOfTwoThreadsQueue)
{
    CGate gate;
    std::promise<void> firstStarted;
    std::atomic<int> active{0};
    std::atomic<int> maxActive{0};
    std::atomic<int> calls{0};
    CScopedReader reader(CADFileType_EDX, [&](const std::string& path, CGeo** out) {
        const int now = ++active;
        maxActive = std::max(maxActive.load(), now);
        CurrentCADFileMessages().Add(path, CADMsg_InvalidGeometry, 1);
        // Only the first reader call may fulfil the promise; a second set_value would throw.
        if (++calls == 1)
            firstStarted.set_value();
        gate.Wait();
        *out = new CTrackedGroup(1);
        --active;
    });
    CADFileMessages logA;
    CADFileMessages logB;
    CGeo* outA = nullptr;
    CGeo* outB = nullptr;
    bool okA = false;
    bool okB = false;
    std::thread a([&] { okA = ImportCADFile("a.edx", 0, outA, logA); });
    // Thread b starts only once a's reader is running, so a's import is surely the first. The
    // single Open below serves both readers, since the gate stays open.
    firstStarted.get_future().wait();
    std::thread b([&] { okB = ImportCADFile("b.edx", 0, outB, logB); });
    gate.Open();
    a.join();
    b.join();
    EXPECT_TRUE(okA);
    EXPECT_TRUE(okB);
    // Two readers inside at the same time would have raised active to 2.
    EXPECT_EQ(maxActive, 1);
    ASSERT_EQ(logA.Entries().size(), 1u);
    ASSERT_EQ(logB.Entries().size(), 1u);
    EXPECT_EQ(logA.Entries()[0].file, "a.edx");
    EXPECT_EQ(logB.Entries()[0].file, "b.edx");
    delete outA;
    delete outB;
}

TEST_F(CADImportTest, FormatsWithReadersImportThroughTheFrontEnd)
{
    // The mesh flag tells the kinds of result apart: STL comes back as a CTrirep, the IGES files
    // as something else.
    const struct {
        const char* file;
        bool mesh;
        const char* copyAs; // imported under this name when set
    } cases[] = {
        {"iges/OCC8842_cylinder_Ideas.igs", false, nullptr},
        // IGES's other usual extension.
        {"iges/OCC8842_cylinder_Ideas.igs", false, "cylinder.iges"},
        {"stl/TR12J_OCC.stl", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copyAs ? c.copyAs : c.file);
        std::string path = std::string(KESTROVA_TESTDATA) + "/" + c.file;
        if (c.copyAs) {
            const fs::path copy = m_dir / c.copyAs;
            fs::copy_file(path, copy);
            path = copy.string();
        }
        CADFileMessages log;
        CGeo* out = nullptr;
        ASSERT_TRUE(ImportCADFile(path, 0, out, log));
        // Takes ownership as soon as the import has succeeded, so the checks below cannot leak the
        // part; out remains usable as a plain pointer.
        std::unique_ptr<CGeo> result(out);
        EXPECT_GT(result->CountLeaves(), 0);
        EXPECT_EQ(dynamic_cast<CTrirep*>(out) != nullptr, c.mesh);
        EXPECT_EQ(log.FirstFatalIndex(), -1);
    }
}
