/*
 * Checks selection patterns matched against candidates, and message boxes routed by thread.
 * Without a callback a box becomes a log line and is answered with its default button. With one, a
 * box raised on the UI thread is shown at once, while a worker gets the default answer and its box
 * waits for DrainUIThreadTasks(). Callbacks and log sinks are shared state, so the tests that
 * install them also remove them.
 */
#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/host/SSelectionIdent.h"

#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/log/Log.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The defaults are the values that leave a pattern field open (object 0, index -1), so a row
// spells out only what it constrains.
SSelectionIdent Ident(std::uint32_t kind, std::uint32_t doc, int object = 0, int i1 = -1, int i2 = -1,
                      int wildcard = 0)
{
    SSelectionIdent id;
    id.kind = kind;
    id.documentId = doc;
    id.objectId = object;
    id.index1 = i1;
    id.index2 = i2;
    id.wildcard = wildcard;
    return id;
}

TEST(SelectionIdent, PatternMatching)
{
    // Each index is compared by itself: pattern 1/-1 accepts 1/6, but 1/4 rejects 2/4 although the
    // second index agrees.
    const struct {
        SSelectionIdent pattern, searched;
        bool match;
    } cases[] = {
        {Ident(35, 2, 7), Ident(35, 2, 7), true},
        {Ident(35, 2, 7), Ident(25, 2, 7), false},       // kind differs
        {Ident(35, 0, 7), Ident(35, 9, 7), true},        // document 0: any
        {Ident(35, 2, 7), Ident(35, 3, 7), false},
        {Ident(35, 2, 0), Ident(35, 2, 99), true},       // object 0: any
        {Ident(35, 2, 7), Ident(35, 2, 8), false},
        {Ident(30, 2, 0, 1, 4), Ident(30, 2, 0, 1, 4), true},
        {Ident(30, 2, 0, 1, -1), Ident(30, 2, 0, 1, 6), true}, // index -1: any
        {Ident(30, 2, 0, 1, 4), Ident(30, 2, 0, 1, 5), false},
        {Ident(30, 2, 0, 1, 4), Ident(30, 2, 0, 2, 4), false},
        {Ident(39, 2, 5, 1, 1, 1), Ident(39, 2, 0, 3, 3), true}, // wildcard: kind and document only
        {Ident(39, 2, 5, 1, 1, 1), Ident(39, 4, 0, 3, 3), false},
    };
    for (const auto& c : cases) {
        // The table is const, so serial and caption are set on a copy. The pattern is not given
        // these values.
        SSelectionIdent searched = c.searched;
        searched.serial = 1234; // serials never take part
        searched.captionId = 77;
        EXPECT_EQ(c.pattern.Matches(searched), c.match)
            << c.pattern.kind << "/" << c.pattern.documentId << "/" << c.pattern.objectId << " vs "
            << searched.kind << "/" << searched.documentId << "/" << searched.objectId;
    }
}

TEST(MessageBox, DefaultAnswers)
{
    // MB_DEFBUTTON2 and MB_DEFBUTTON3 count within the button set: the second of abort, retry,
    // ignore is IDRETRY. A position the set lacks falls back to its first button.
    const struct {
        unsigned type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
        {0xF, IDOK},                   // unknown button set
        {MB_YESNO | MB_DEFBUTTON3, IDYES}, // no third button
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultMessageBoxAnswer(c.type), c.answer) << std::hex << c.type;
}

// Write() locks because the worker in the test below logs through the same sink as the main
// thread.
class CMemorySink : public CLogSink {
public:
    void Write(int level, const std::string& text) override
    {
        std::lock_guard lock(m);
        lines.push_back(std::string(LogLevelLetter(level)) + "> " + text);
    }
    std::mutex m;
    std::vector<std::string> lines;
};

TEST(MessageBox, HeadlessBoxesGoToTheLogFromAnyThread)
{
    CMemorySink sink;
    RegisterLogSink(LOG_DEBUG, &sink);
    EXPECT_EQ(ShowMessageBox("Bezsolve: Equal sign on both ends."), IDOK);
    std::thread worker([] {
        EXPECT_EQ(ShowMessageBox("Bezsolve: No convergence.", MB_OK | MB_ICONWARNING), IDOK);
        MessageBeep(); // nothing without a bell
    });
    // After the join nobody writes any more, so the lines can be read without the mutex. The sink
    // is a local and has to be unregistered before it goes away.
    worker.join();
    RemoveLogSink(&sink);
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"I> Message: Bezsolve: Equal sign on both ends.",
                                                    "W> Message: Bezsolve: No convergence."}));
}

TEST(MessageBox, WorkersHandTheirBoxesToTheUIThread)
{
    // Makes the test's own thread the UI thread; the callbacks compare against its id.
    MarkUIThread();
    std::vector<std::string> shown; // UI thread only
    std::vector<unsigned> beeps;
    std::thread::id uiThread = std::this_thread::get_id();
    SetMessageBoxCallback([&](const std::string& text, unsigned type) {
        EXPECT_EQ(std::this_thread::get_id(), uiThread);
        shown.push_back(text);
        // Compares the whole type, so the worker's MB_YESNO | MB_DEFBUTTON2 box gets IDOK here
        // during the drain. The worker already had IDNO by then, so this late answer reaches
        // nobody.
        return type == MB_YESNO ? IDNO : IDOK;
    });
    SetBeepCallback([&](unsigned type) {
        EXPECT_EQ(std::this_thread::get_id(), uiThread);
        beeps.push_back(type);
    });

    // On the UI thread: shown at once, the user's answer comes back.
    EXPECT_EQ(ShowMessageBox("Overwrite?", MB_YESNO), IDNO);
    MessageBeep(0x30);
    EXPECT_EQ(shown.size(), 1u);

    // On a worker: queued, answered with the default button at once.
    std::thread worker([] {
        EXPECT_EQ(ShowMessageBox("Bezsolve: Point of Inflection cannot be removed."), IDOK);
        EXPECT_EQ(ShowMessageBox("Continue?", MB_YESNO | MB_DEFBUTTON2), IDNO);
        MessageBeep(0x10);
    });
    worker.join();
    // The worker has ended and still only one box was shown, so its two are waiting. They must be
    // drained while the callbacks are installed, and the callbacks must go before the locals they
    // refer to.
    EXPECT_EQ(shown.size(), 1u);
    DrainUIThreadTasks();
    SetMessageBoxCallback({});
    SetBeepCallback({});

    EXPECT_EQ(shown, (std::vector<std::string>{"Overwrite?", "Bezsolve: Point of Inflection cannot be removed.",
                                               "Continue?"}));
    EXPECT_EQ(beeps, (std::vector<unsigned>{0x30, 0x10}));
}

} // namespace
