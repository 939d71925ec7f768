// The document's commands without a window: CAD import with its message
// log, the mass-distribution commands and their events, the finished part
// and the pass parts, the scan of older project files, undo and redo.
#include "DocTestSupport.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/host/FilePrompt.h"
#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/host/MessagePump.h"
#include "Lumo_Basic/log/CProgressCancelScope.h"
#include "Lumo_Basic/log/Progress.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/profiles/SMassDisProfile.h"
#include "Lumo_Techno/massdis/CurveTextFile.h"
#include "Lumo_Techno/passdesign/CPChangeHint.h"
#include "app/document/CUndoHistory.h"
#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "geometry/core/CVertexArray.h"

#include <fstream>

using namespace doctest;

namespace {

namespace fs = std::filesystem;

// The import tests count on this part's content, such as its four surfaces, so another file here
// means new expected numbers in them.
const std::string kRod = std::string(KESTROVA_TESTDATA) + "/step/xr1-tu-rod.stp";
// A closed bar 200 x 20 x 10 mm of 12 triangles: cheap to derive.
const std::string kBar = std::string(KESTROVA_FIXTURES) + "/document/bar.stl";

// The curve events of a document, in the order they came (sent ones at once,
// posted ones at dispatch).
class CurveEvents {
public:
    // The handler captures this, so the recorder has to stay where it was built; copying or moving
    // it would leave the handler appending to the old object. Each event is reduced to its object
    // kind, which is what the tests compare as a list.
    CurveEvents()
        : m_registration(CEventManager::GetInstance().AddScopedHandler<CMDCurveChangedEvent>(
              [this](CMDCurveChangedEvent* e) { kinds.push_back(e->GetObjectKind()); }))
    {
    }
    std::vector<int> kinds;

private:
    // Declared after kinds, so it is constructed once the vector exists and destroyed before it;
    // the handler therefore has a live vector to append to for as long as the registration holds.
    SEventRegistration m_registration;
};

// Answers every message box with the given button, recording the texts.
class MessageBoxAnswers {
public:
    // The callback slot is global. The destructor empties it rather than putting back an earlier
    // callback, so these objects are used one after another: a nested one would leave the outer
    // one without its callback. The text is recorded before the answer goes back, so cancelled
    // boxes are counted too.
    explicit MessageBoxAnswers(int answer)
    {
        SetMessageBoxCallback([this, answer](const std::string& text, unsigned) {
            texts.push_back(text);
            return answer;
        });
    }
    ~MessageBoxAnswers() { SetMessageBoxCallback(nullptr); }
    std::vector<std::string> texts;
};

// Returns a copy made under the owner lock, so the caller can compare it after the lock is gone.
// An unknown id gives an empty vector, the same result as a curve without points, which is why
// callers check the size before they index.
std::vector<CPoint2D> PointsOf(CKestrovaDoc& doc, int curveId)
{
    CCPOwnerGuard lock(&doc);
    CMasListArray& curves = doc.GetMassDistribution()->GetCurves();
    const int index = curves.IndexOfId(curveId);
    return index < 0 ? std::vector<CPoint2D>{} : curves[index].GetRawPoints().Points();
}

int CurveCount(CKestrovaDoc& doc)
{
    CCPOwnerGuard lock(&doc);
    return doc.GetMassDistribution()->GetCurveCount();
}

// Puts the curve straight into the mass distribution instead of going through a document command,
// so the event lists the tests compare contain nothing for it. The id is returned, not the index,
// because moving, deleting and deriving curves shift the indexes.
int AddCurve(CKestrovaDoc& doc, int32_t type, const std::string& name)
{
    CCPOwnerGuard lock(&doc);
    CMassenverteilung& md = *doc.GetMassDistribution();
    const int index = md.AppendCurve(MakeCurve(md, type, name, 1.0));
    return md.GetCurve(index).GetId();
}

// Answers the file prompts from a script: each entry is the paths chosen,
// an empty entry cancels.
class ScriptedPrompt : public IFilePrompt {
public:
    // Installs itself as the process-wide prompt and takes it out again on destruction, so the
    // script lasts as long as the object's scope. Each prompt uses up one entry from the front,
    // whichever command asks.
    explicit ScriptedPrompt(std::vector<std::vector<std::string>> answers) : m_answers(std::move(answers))
    {
        SetFilePrompt(this);
    }
    ~ScriptedPrompt() override { SetFilePrompt(nullptr); }
    bool PromptFileName(const SFilePromptRequest& request, SFilePromptResult& result) override
    {
        // Recorded before the answer is looked at, so the number of titles is the number of
        // prompts shown, cancelled ones and those past the end of the script included.
        titles.push_back(request.title);
        // Two cases cancel: an empty entry, which is used up, and a script that has run out, where
        // there is nothing to erase. With {{}, {kBar}} the first prompt returns false, the second
        // returns kBar and a third returns false again.
        if (m_answers.empty() || m_answers.front().empty()) {
            if (!m_answers.empty())
                m_answers.erase(m_answers.begin());
            return false;
        }
        result.paths = m_answers.front();
        result.filterIndex = 1;
        // A request without check box text has no box, so its result is left untouched. The
        // offered state is noted before the scripted answer is given, which lets a test see what
        // the caller proposed apart from what was chosen.
        if (!request.checkBoxText.empty()) {
            checkBoxes.push_back(request.checkBoxText + (request.checkBoxChecked ? " [x]" : " [ ]"));
            result.checkBox = checkBoxAnswer;
        }
        m_answers.erase(m_answers.begin());
        return true;
    }
    bool PromptFolder(const std::string&, std::string&) override { return false; }
    std::vector<std::string> titles;
    // The caller's check boxes offered (text and state at the start) and the answer given to them.
    std::vector<std::string> checkBoxes;
    // Read at the moment of each prompt, so a test can change it between two commands.
    bool checkBoxAnswer = true;

private:
    std::vector<std::vector<std::string>> m_answers;
};

using DocumentCommands = ProjectTest;

// Walks one script through several commands: a cancelled import, an import of the bar, a
// derivation from two files, a derivation with one unreadable file, and an export for which no
// entry is left.
TEST_F(DocumentCommands, CommandsAskForTheirFilesAndACancelChangesNothing)
{
    CurveEvents events;
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    lumo::SMassDisProfile& profile = GetMassDisProfiles().GetCurrent();
    // GetCurrent hands out a reference to the shared profile, so the settings made below are seen
    // by the document's commands and by whatever runs later. The copy is what puts the former
    // settings back once the last derivation is done.
    const lumo::SMassDisProfile saved = profile;
    profile.scheme = 1;
    profile.autoDirection = false;
    profile.mainDirection = 1;
    profile.forgeDirection = 3;
    ScriptedPrompt prompt({{}, {kBar}, {kBar, kBar}, {kBar, PathOf("missing.stl")}});
    EXPECT_FALSE(doc->OnImportCAD());
    EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "File operation aborted by user."));
    EXPECT_EQ(doc->GetGeometry(), nullptr);
    EXPECT_TRUE(doc->OnImportCAD());
    ASSERT_NE(doc->GetGeometry(), nullptr);
    // Two files, two parts, two curves: one event for all.
    EXPECT_TRUE(doc->OnDeriveMassDistribution(CCADDocEx::kCommandDeriveFromFiles));
    EXPECT_EQ(CurveCount(*doc), 2);
    // Comparing the whole list, not just its last entry, shows that the two new curves were
    // announced together; one event for each curve would make the list two long.
    EXPECT_EQ(events.kinds, std::vector<int>{CCADDocEx::kCurvesChanged});
    // A chosen file that cannot be read: nothing is derived, not even from the others.
    EXPECT_FALSE(doc->OnDeriveMassDistribution(CCADDocEx::kCommandDeriveFromFiles));
    profile = saved;
    EXPECT_EQ(CurveCount(*doc), 2);
    // Still the single event of the earlier derivation: the refused one neither added the curve of
    // the readable bar nor announced anything.
    EXPECT_EQ(events.kinds, std::vector<int>{CCADDocEx::kCurvesChanged});
    EXPECT_FALSE(doc->OnExport3D()); // the script has no answer left
    // Two import prompts, two derivation prompts and the export prompt. The script holds four
    // entries, so the fifth title belongs to the prompt that was cancelled because the script was
    // used up.
    EXPECT_EQ(prompt.titles.size(), 5u);
}

TEST_F(DocumentCommands, DerivingAPartAgainReplacesItsEarlierCurveButNotOneTheUserRenamed)
{
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->ImportCAD(kBar, 0, true));
    lumo::SMassDisProfile& profile = GetMassDisProfiles().GetCurrent();
    const lumo::SMassDisProfile saved = profile;
    profile.scheme = 1;
    profile.autoDirection = false;
    profile.mainDirection = 1;
    profile.forgeDirection = 3;
    // Lists the ids in list order, so the comparisons below check which derived curves exist, how
    // many there are and how they are ordered. It takes the lock itself and is called where the
    // test holds none.
    const auto derivedIds = [&] {
        CCPOwnerGuard lock(doc);
        std::vector<int> ids;
        CMassenverteilung& md = *doc->GetMassDistribution();
        for (int i = 0; i < md.GetCurveCount(); ++i)
            if (md.GetCurve(i).GetType() == MCT_AXIAL_MESH)
                ids.push_back(md.GetCurve(i).GetId());
        return ids;
    };
    const std::vector<int> first = doc->DeriveMassDistribution();
    ASSERT_EQ(first.size(), 1u);
    {
        CCPOwnerGuard lock(doc);
        CMasListArray& curves = doc->GetMassDistribution()->GetCurves();
        // A derived curve starts out with the name of its geometry. The renaming further down
        // breaks this match, and that is what makes the third derivation behave differently from
        // the second.
        EXPECT_EQ(curves[curves.IndexOfId(first[0])].GetName(), doc->GetGeometry()->GetName());
    }
    const std::vector<int> second = doc->DeriveMassDistribution();
    ASSERT_EQ(second.size(), 1u);
    // One id, and a new one: replacing means that the earlier curve is gone and another is in the
    // list, not that the old curve received new points under its old id.
    EXPECT_EQ(derivedIds(), second) << "the earlier curve of the part was replaced";
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(derivedIds(), first) << "undo brings the earlier curve back";

    // A curve the user renamed is the user's: a new derivation comes beside it.
    {
        CCPOwnerGuard lock(doc);
        CMasListArray& curves = doc->GetMassDistribution()->GetCurves();
        CMasListItem& curve = curves[curves.IndexOfId(first[0])];
        CMasListItemInfo header = curve.GetHeader();
        header.name = "as forged";
        // GetHeader's result is copied, changed and set as a whole. This goes past the document's
        // commands, as the test needs just the changed name.
        curve.SetHeader(header);
    }
    const std::vector<int> third = doc->DeriveMassDistribution();
    profile = saved;
    ASSERT_EQ(third.size(), 1u);
    // The order counts here: the new curve is listed ahead of the renamed one, which has kept its
    // id.
    EXPECT_EQ(derivedIds(), (std::vector<int>{third[0], first[0]}));
}

TEST_F(DocumentCommands, ImportOfARealFileCountsMeshesAndReplacesOrNestsTheGeometry)
{
    RecordingHost host;
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->ImportCAD(kRod, 0, true));
    EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "Open File: xr1-tu-rod.stp"));
    EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "Reading file: xr1-tu-rod.stp -done"));
    EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "Number of surfaces: 4, Number of all patches: "));
    CGroupArray* first = doc->GetGeometry();
    ASSERT_NE(first, nullptr);
    EXPECT_GT(first->CountActiveTriangles(), 0);
    // One call in total: a successful import asks the host to show the geometry and does not add,
    // remove or rename a document entry.
    EXPECT_EQ(host.calls, std::vector<std::string>{"show " + std::to_string(doc->GetDocumentId())});

    // Added, not replaced: the assembly holds the first import, then the second.
    ASSERT_TRUE(doc->ImportCAD(kRod, 0, false));
    CGroupArray* assembly = doc->GetGeometry();
    ASSERT_EQ(assembly->GetSize(), 2);
    EXPECT_EQ(assembly->GetName(), "Assembly");
    // The same pointer as before: the earlier group itself became a member of the assembly and was
    // not copied, so its address is still good after the second import.
    EXPECT_EQ(assembly->GetMembers()[0], first);
}

TEST_F(DocumentCommands, ACancelledImportKeepsNothingOfTheFile)
{
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->ImportCAD(kRod, 0, true));
    CGroupArray* before = doc->GetGeometry();
    const int trianglesBefore = before->CountActiveTriangles();
    // The working dialog's Cancel, pressed while the file is read, while its
    // surfaces are meshed, or while their wireframes are made.
    const struct {
        const std::string& file;
        ProgressMsg pressedAt;
    } cases[] = {{kBar, PROGRESS_PHASE_LOADCAD},
                 {kRod, PROGRESS_PHASE_TRIANGULATION},
                 {kRod, PROGRESS_PHASE_WIREFRAME}};
    // The bar is stopped while loading, the rod while its surfaces are meshed and again while
    // wireframes are made. Each round starts from the same geometry, as the round before it must
    // have left nothing behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressedAt);
        const ProgressValueCallback previous = SetProgressValueCallback([&c](ProgressMsg code, int) {
            // The press is simulated from inside the progress report, so it arrives in the middle
            // of the chosen phase. The callback still returns true; the stop travels through the
            // cancel scope alone.
            if (code == c.pressedAt)
                CProgressCancelScope::RequestStop();
            return true;
        });
        EXPECT_FALSE(doc->ImportCAD(c.file, 0, false));
        // The progress callback is a global slot. Putting the former one back before the checks
        // keeps this round's handler, which refers to the loop variable, from being called later.
        SetProgressValueCallback(previous);
        EXPECT_EQ(doc->GetGeometry(), before) << "no assembly with half an import in it";
        // The pointer alone would not notice meshes added to the existing group in place; the
        // triangle count does.
        EXPECT_EQ(doc->GetGeometry()->CountActiveTriangles(), trianglesBefore);
        EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "Import cancelled: " + fs::path(c.file).filename().string() +
                                                            " was not imported."));
        // The cancel scope must end with the import. If it stayed active, the request could reach
        // the next import, which the last step of this test expects to succeed.
        EXPECT_FALSE(CProgressCancelScope::IsActive());
    }
    // Without a press the next import goes through.
    ASSERT_TRUE(doc->ImportCAD(kBar, 0, false));
    EXPECT_EQ(doc->GetGeometry()->GetName(), "Assembly");
}

TEST_F(DocumentCommands, TheImportPromptAsksWhetherToReplaceTheGeometry)
{
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    // One entry for each of the three imports: into an empty project, added beside the geometry,
    // and replacing the geometry.
    ScriptedPrompt prompt({{kBar}, {kBar}, {kBar}});
    ASSERT_TRUE(doc->OnImportCAD());
    CGroupArray* first = doc->GetGeometry();
    ASSERT_NE(first, nullptr);
    prompt.checkBoxAnswer = false; // added, not replaced
    ASSERT_TRUE(doc->OnImportCAD());
    ASSERT_EQ(doc->GetGeometry()->GetSize(), 2);
    EXPECT_EQ(doc->GetGeometry()->GetName(), "Assembly");
    EXPECT_EQ(doc->GetGeometry()->GetMembers()[0], first);
    prompt.checkBoxAnswer = true;
    ASSERT_TRUE(doc->OnImportCAD());
    // The second import left an assembly of two. The third replaces that whole assembly, so the
    // name is no longer the one given to a nested group.
    EXPECT_NE(doc->GetGeometry()->GetName(), "Assembly");
    // The box is offered checked each time, also for the third import, although the second one was
    // answered with the box cleared: the last answer is not carried over to the next prompt.
    EXPECT_EQ(prompt.checkBoxes, std::vector<std::string>(3, "Replace existing geometry [x]"));
}

TEST_F(DocumentCommands, AnImportThatFailsOrOverlapsLeavesTheProjectAsItWas)
{
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->ImportCAD(kRod, 0, true));
    CGroupArray* before = doc->GetGeometry();

    // Two ways to fail: a file that opens but has no valid content, and one that does not exist.
    // Both are imported with replace set, so geometry given up before the reading succeeded would
    // show as a changed pointer.
    const std::string broken = PathOf("broken.stp");
    std::ofstream(broken) << "ISO-10303-21;\nHEADER;\nthis is not step\n";
    const std::string missing = PathOf("missing.igs");
    for (const std::string& path : {broken, missing}) {
        SCOPED_TRACE(path);
        OutputRecorder::Clear();
        EXPECT_FALSE(doc->ImportCAD(path, 0, true));
        EXPECT_EQ(doc->GetGeometry(), before);
        EXPECT_FALSE(OutputRecorder::Has(OUTPUT_PROJECT, "-done"));
    }
    // The output is cleared at the start of each round, so what is left here comes from the last
    // path, the missing file.
    EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "Cannot open File: missing.igs"));

    // A second import started while the first waits (from the message pump)
    // is refused, and the first one completes.
    bool refused = false;
    // The pump can also run when no import is under way, hence the IsImporting check. Once an
    // attempt has been refused the first condition stops further ones. The lambda refers to locals
    // of this test, so the callback is removed as soon as the outer import returns.
    SetMessagePumpCallback([&] {
        if (!refused && doc->IsImporting())
            refused = !doc->ImportCAD(kRod, 0, true);
        return false;
    });
    EXPECT_TRUE(doc->ImportCAD(kRod, 0, true));
    SetMessagePumpCallback(nullptr);
    EXPECT_TRUE(refused);
    EXPECT_NE(doc->GetGeometry(), before);
    // Four surfaces, not eight: the outer import replaced the old geometry and the refused one
    // added nothing.
    EXPECT_EQ(doc->GetGeometry()->Count(GT_SURFACE_FAMILY), 4);
}

TEST_F(DocumentCommands, DeriveTargetFinishedPartAndPlanFollowOneAnother)
{
    CurveEvents events;
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->DeriveMassDistribution().empty()); // no geometry yet
    ASSERT_TRUE(doc->ImportCAD(kBar, 0, true));
    EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "12 triangles in geometry: bar.stl"));
    EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "1 Solid(s), 0 gaps in Geometry"));
    lumo::SMassDisProfile& profile = GetMassDisProfiles().GetCurrent();
    const lumo::SMassDisProfile saved = profile;
    profile.scheme = 1;
    profile.symmetry = 15;
    profile.autoDirection = false;
    profile.mainDirection = 1;
    profile.forgeDirection = 3;
    const std::vector<int> made = doc->DeriveMassDistribution();
    profile = saved;
    ASSERT_EQ(made.size(), 1u);
    // A single derived curve is announced as kCurveAdded, whereas the derivation from two files in
    // the first test gives one kCurvesChanged for both.
    ASSERT_EQ(events.kinds, std::vector<int>{CCADDocEx::kCurveAdded});

    const int derived = made.front();
    {
        // The bar's section is 200 mm2 all along its 200 mm.
        CCPOwnerGuard lock(doc);
        // The bar's section is 20 x 10 = 200 mm2, and over 200 mm that makes 200 x 200 = 40000
        // mm3. The tolerance of 400 is one percent of it. The area is read at x = 100, halfway
        // along, away from the end faces.
        CMasListArray& curves = doc->GetMassDistribution()->GetCurves();
        CMasListItem& curve = curves[curves.IndexOfId(derived)];
        curve.UpdatePoints(true);
        EXPECT_NEAR(curve.GetHeader().volume, 40000.0, 400.0);
        const CPoint2DArray& points = curve.GetComputedPoints();
        ASSERT_GE(points.GetSize(), 2);
        EXPECT_NEAR(points.InterpolateAt(100.0).y, 200.0, 1.0);
    }
    EXPECT_TRUE(doc->MakeTargetCurve(derived));
    // The curve already is the target, so a second call reports that nothing changed.
    EXPECT_FALSE(doc->MakeTargetCurve(derived));

    events.kinds.clear();
    ASSERT_TRUE(doc->OnCreateFinishedProduct());
    EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "Finished Part created"));
    EXPECT_FALSE(doc->OnCreateFinishedProduct()); // the same product again
    ASSERT_TRUE(doc->GenerateCalibrationPlan(3));
    // Posted events reach the recorder at dispatch, so the list is complete from here on. Creating
    // the product, the refused repetition and the plan with three passes together leave a single
    // kCurvesChanged.
    CEventManager::GetInstance().DispatchPendingEvents();
    EXPECT_EQ(events.kinds, std::vector<int>{CCADDocEx::kCurvesChanged});
    CCPOwnerGuard lock(doc);
    // lastProduct is the index of the finished product. With three passes before it, counted from
    // 0, that is 3.
    EXPECT_EQ(doc->GetPlan()->lastProduct, 3);
}

// A curve derived from geometry that closes into no solid (a single open
// surface of a VDA-FS file) was reported "done" like any other: its areas
// are no body's. The project output says so and the curve keeps the note,
// which its page shows, through saving and reopening; a closed part is
// still plainly done.
TEST_F(DocumentCommands, ADerivationFromOpenGeometrySaysSo)
{
    struct SCase {
        std::string file;
        bool closed;
    };
    const SCase cases[] = {{kBar, true}, {std::string(KESTROVA_TESTDATA) + "/vda/SURF_FLAE0001.vda", false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.file);
        CKestrovaDoc* doc = NewProject();
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(doc->ImportCAD(c.file, 0, true));
        // Clears the lines of the import and of the previous case, so that the check for the
        // absence of "done." below looks at this derivation alone.
        OutputRecorder::Clear();
        lumo::SMassDisProfile& profile = GetMassDisProfiles().GetCurrent();
        const lumo::SMassDisProfile saved = profile;
        profile.scheme = 1;
        profile.symmetry = 15;
        profile.autoDirection = true;
        const std::vector<int> made = doc->DeriveMassDistribution();
        profile = saved;
        ASSERT_EQ(made.size(), 1u);
        // The derived curve is the project's only axial curve.
        const auto note = [](CKestrovaDoc& d) {
            // Takes the document as a parameter so the same lookup serves the reopened project.
            // Either axial type is accepted. The text "no curve" keeps a missing curve apart from
            // an empty note; otherwise the closed case would pass without any curve.
            CCPOwnerGuard lock(&d);
            for (const CMasListItem& curve : d.GetMassDistribution()->GetCurves())
                if (curve.GetType() == MCT_AXIAL || curve.GetType() == MCT_AXIAL_MESH)
                    return curve.GetHeader().geometryNote;
            return std::string("no curve");
        };
        const std::string name = doc->GetGeometry()->GetName();
        if (c.closed) {
            EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "Mass Distribution derived for: " + name + " done."));
            EXPECT_EQ(note(*doc), "");
            continue;
        }
        EXPECT_FALSE(OutputRecorder::Has(OUTPUT_PROJECT, "done."));
        EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "Mass Distribution derived for: " + name +
                                                            ", not from a closed solid. Open geometry: "));
        const std::string written = note(*doc);
        // rfind with start position 0 can match at the very beginning only, so this tests that the
        // note starts with the text.
        EXPECT_EQ(written.rfind("Open geometry: ", 0), 0u) << written;

        const std::string path = PathOf("open.kpf");
        ASSERT_TRUE(m_manager.SaveDocument(*doc, path));
        // The project is closed before it is opened again, so the note compared afterwards must
        // come from the file. The text in written is a copy and outlives the closed document.
        m_manager.CloseDocument(*doc);
        CKestrovaDoc* reopened = Open(path);
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(note(*reopened), written);
        m_manager.CloseDocument(*reopened);
    }
}

TEST_F(DocumentCommands, CurvesGoOutAndComeBackAsMasFilesAndBadFilesChangeNothing)
{
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    const int id = AddCurve(*doc, MCT_PLAIN, "wave");
    const std::string path = PathOf("wave.mas");
    ASSERT_TRUE(doc->ExportCurve(id, path));
    EXPECT_FALSE(doc->ExportCurve(id, PathOf("no/folder/wave.mas")));

    const std::string stops = PathOf("stops.mas");
    std::ofstream(stops) << "0;100\nten;twenty\n20;300\n";
    // One readable point and one line that is no point: the file opens, but it yields no curve.
    const std::string single = PathOf("single.mas");
    std::ofstream(single) << "0;100\nnot a point\n";
    const int before = CurveCount(*doc);
    OutputRecorder::Clear();
    {
        // Only the file that cannot be opened is put to the user.
        MessageBoxAnswers boxes(IDOK);
        // Three refused inputs: a missing file, the file with a single point, and a folder in
        // place of a file. The return value counts curves read, so it is 0, and the single-point
        // file is named in the output without a message box.
        EXPECT_EQ(doc->ImportCurves({PathOf("missing.mas"), single, m_dir.string()}), 0);
        EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Could not open file " + PathOf("missing.mas"),
                                                         "Could not open file " + m_dir.string()}));
    }
    EXPECT_EQ(CurveCount(*doc), before);
    EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "missing.mas"));
    EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "single.mas"));

    ASSERT_EQ(doc->ImportCurves({path}), 1);
    CCPOwnerGuard lock(doc);
    CMasListItem& original = doc->GetMassDistribution()->GetCurves()[doc->GetMassDistribution()->GetCurves().IndexOfId(id)];
    original.UpdatePoints(true);
    // The file is compared with the computed points, not with the five raw points the curve was
    // made from. The export writes the curve as it is shown, and the number of points may differ
    // from the raw ones.
    const std::vector<CPoint2D> shown = original.GetComputedPoints().Points();
    // An imported curve is appended, so it is the last item of the list.
    const CMasListItem& read = doc->GetMassDistribution()->GetCurves().Items().back();
    EXPECT_EQ(read.GetName(), "wave");
    ASSERT_EQ(read.GetRawPoints().GetSize(), static_cast<int>(shown.size()));
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_NEAR(read.GetRawPoints().Points()[i].x, shown[i].x, 1e-9);
        EXPECT_NEAR(read.GetRawPoints().Points()[i].y, shown[i].y, 1e-9);
    }
}

TEST_F(DocumentCommands, ASpineLineFileWithoutACurveIsNamedAndChangesNothing)
{
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    const std::string broken = PathOf("spine.igs");
    std::ofstream(broken) << "not an IGES file\n";
    // The first file has no valid content; the second is a good STL part, which has triangles but
    // no curve. Both must end in the same message.
    for (const std::string& path : {broken, kBar}) {
        SCOPED_TRACE(path);
        OutputRecorder::Clear();
        EXPECT_FALSE(doc->ImportSpineLine(path));
        EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "has no valid spineline."));
        CCPOwnerGuard lock(doc);
        const CVertexArray* spine = doc->GetMassDistribution()->GetSpinePoints();
        // The spine may be absent or present without points; both mean that the failed import
        // stored nothing.
        EXPECT_TRUE(!spine || spine->GetSize() == 0);
    }
}

TEST_F(DocumentCommands, CurveCommandsChangeTheListAndSayWhat)
{
    CurveEvents events;
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    // The order of adding matters: finished is at index 0, a at 1 and b at 2. So finished cannot
    // move up, and b moves from 2 to 1, changing places with a.
    const int finished = AddCurve(*doc, MCT_FINISHED, "finished");
    const int a = AddCurve(*doc, MCT_PLAIN, "a");
    const int b = AddCurve(*doc, MCT_PLAIN, "b");

    EXPECT_FALSE(doc->MoveCurve(finished, -1)); // first already: told all the same
    EXPECT_TRUE(doc->MoveCurve(b, -1));
    {
        CCPOwnerGuard lock(doc);
        EXPECT_EQ(doc->GetMassDistribution()->GetCurves().IndexOfId(b), 1);
    }
    EXPECT_FALSE(doc->DeleteCurve(finished));
    {
        CCPOwnerGuard lock(doc);
        CMasListItem& curve = doc->GetMassDistribution()->GetCurves()[doc->GetMassDistribution()->GetCurves().IndexOfId(a)];
        // The update object and the lock both end with this block, before MirrorCurve works on the
        // same points.
        auto points = curve.GetPointsUpdate();
        *points = CPoint2DArray{CPoint2D(0, 10), CPoint2D(5, 20), CPoint2D(10, 30)};
    }
    ASSERT_TRUE(doc->MirrorCurve(a));
    const std::vector<CPoint2D> mirrored = PointsOf(*doc, a);
    ASSERT_EQ(mirrored.size(), 3u);
    // Mirroring swaps the areas end for end and keeps x ascending: (0, 10) ... (10, 30) becomes
    // (0, 30) ... (10, 10).
    EXPECT_EQ(mirrored[0].y, 30);
    EXPECT_EQ(mirrored[2].y, 10);
    EXPECT_EQ(mirrored[0].x, 0);
    EXPECT_EQ(mirrored[2].x, 10);
    // A shift this small counts as none: it returns false and adds no event to the list below.
    EXPECT_FALSE(doc->ShiftCurve(a, 0.0005));
    EXPECT_TRUE(doc->ShiftCurve(a, 2.5));
    // The two entries for moves are the refused one and the real one. The mirror and the applied
    // shift together add one data change; the refused deletion of the finished curve adds nothing.
    EXPECT_EQ(events.kinds, (std::vector<int>{CCADDocEx::kCurveMoved, CCADDocEx::kCurveMoved,
                                              CCADDocEx::kCurveDataChanged}));

    // Delete all keeps the finished product's curve, after the user agreed.
    events.kinds.clear();
    {
        MessageBoxAnswers cancel(IDCANCEL);
        // Cancel returns 0 deleted curves, and the block ends this answer before the next one is
        // installed in the same slot.
        EXPECT_EQ(doc->DeleteAllCurves(), 0);
    }
    MessageBoxAnswers ok(IDOK);
    EXPECT_EQ(doc->DeleteAllCurves(), 2);
    CEventManager::GetInstance().DispatchPendingEvents();
    EXPECT_EQ(events.kinds, std::vector<int>{CCADDocEx::kCurvesChanged});
    EXPECT_EQ(CurveCount(*doc), 1);
}

TEST_F(DocumentCommands, CommandsFollowTheSelectedCurveAndTheirEnabling)
{
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    struct Case {
        int command;
        bool enabled;
    };
    // In a project without curves the commands that work on existing curves or steps are disabled;
    // 20621 needs neither and is enabled from the start.
    for (const Case& c : {Case{20625, false}, Case{20640, false}, Case{20665, false}, Case{57643, false},
                          Case{57644, false}, Case{32045, false}, Case{20621, true}})
        EXPECT_EQ(doc->IsCommandEnabled(c.command), c.enabled) << c.command;
    EXPECT_FALSE(doc->OnSelectedCurveCommand(20646)); // nothing selected

    const int finished = AddCurve(*doc, MCT_FINISHED, "finished");
    EXPECT_FALSE(doc->IsCommandEnabled(20625)); // only the plan's curve
    const int plain = AddCurve(*doc, MCT_PLAIN, "plain");
    EXPECT_TRUE(doc->IsCommandEnabled(20625));
    {
        CCPOwnerGuard lock(doc);
        CMasListArray& curves = doc->GetMassDistribution()->GetCurves();
        // SelectCurve takes an index, so the id is turned into the curve's current position under
        // the same lock.
        curves.SelectCurve(curves.IndexOfId(finished));
    }
    EXPECT_TRUE(doc->IsCommandEnabled(20640));
    EXPECT_FALSE(doc->IsCommandEnabled(20646));
    // The command refuses by itself as well, not just through its disabled state: the finished
    // product's curve stays even if the command is called directly.
    EXPECT_FALSE(doc->OnSelectedCurveCommand(20646));
    EXPECT_TRUE(doc->OnSelectedCurveCommand(20640)); // hides the plain curve
    {
        CCPOwnerGuard lock(doc);
        CMasListArray& curves = doc->GetMassDistribution()->GetCurves();
        EXPECT_EQ(curves[curves.IndexOfId(plain)].GetHeader().showcurve, 0);
    }
    EXPECT_TRUE(doc->OnCurveCommand(20621));
    EXPECT_TRUE(doc->OnCurveCommand(20624));
    // Was disabled at the start of the test and becomes available once a command has left a step
    // in the history.
    EXPECT_TRUE(doc->IsCommandEnabled(57643));
    EXPECT_EQ(doc->GetUndoHistory().UndoCommandText(), "Undo: New empty curve");
}

TEST_F(DocumentCommands, DeletingTheSelectedCurveSelectsTheFirstCurveLeft)
{
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    // What the document announces, in order: removals and selections.
    std::vector<std::string> told;
    std::vector<SSelectionIdent> selections;
    // Both handlers write to the locals declared above them. Those were constructed earlier and
    // are destroyed later than the registrations, so the references stay good until the handlers
    // are gone.
    SEventRegistration curves = CEventManager::GetInstance().AddScopedHandler<CMDCurveChangedEvent>(
        [&](CMDCurveChangedEvent* e) { told.push_back("curve " + std::to_string(e->GetObjectKind())); });
    SEventRegistration selecting = CEventManager::GetInstance().AddScopedHandler<CSelectionEvent>(
        [&](CSelectionEvent* e) {
            told.push_back("select");
            selections.push_back(e->m_ident);
        });
    const int a = AddCurve(*doc, MCT_PLAIN, "a");
    const int b = AddCurve(*doc, MCT_PLAIN, "b");
    // Selects in the list itself, without a command. The expected lists below show that this
    // announces nothing, so a "select" entry comes from the deletion.
    auto select = [&](int id) {
        CCPOwnerGuard lock(doc);
        CMasListArray& list = doc->GetMassDistribution()->GetCurves();
        list.SelectCurve(list.IndexOfId(id));
    };

    select(b);
    ASSERT_TRUE(doc->OnSelectedCurveCommand(20646));
    // The removal is told before the new selection, so a listener has dropped the deleted curve
    // when it hears about the next one.
    EXPECT_EQ(told, (std::vector<std::string>{"curve 38", "select"}));
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0].kind, static_cast<uint32_t>(SELKIND_MASSDIS_CURVE));
    EXPECT_EQ(selections[0].documentId, static_cast<uint32_t>(doc->GetDocumentId()));
    EXPECT_EQ(selections[0].objectId, a);

    // The last curve gone, there is nothing left to select.
    told.clear();
    select(a);
    ASSERT_TRUE(doc->OnSelectedCurveCommand(20646));
    EXPECT_EQ(told, std::vector<std::string>{"curve 38"});
}

TEST_F(DocumentCommands, TheShiftPopupPreviewsAndAppliesOnTheSelectedCurve)
{
    CurveEvents events;
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    const int curve = AddCurve(*doc, MCT_PLAIN, "shifted");
    // Returns a fresh copy of the header on each call, taken under the lock. Each check therefore
    // sees the state after the latest message and not an earlier snapshot.
    auto header = [&] {
        CCPOwnerGuard lock(doc);
        CMasListArray& curves = doc->GetMassDistribution()->GetCurves();
        return curves[curves.IndexOfId(curve)].GetHeader();
    };
    // The return value says whether the curve was changed, so it is false here and also for a
    // preview that works further down. The pending shift is what tells the two apart.
    EXPECT_FALSE(doc->OnMDCurveOffsetMessage(CCADDocEx::kPreviewCurveShift, 3.0)); // nothing selected
    EXPECT_EQ(header().pendingShift, 0.0);
    {
        CCPOwnerGuard lock(doc);
        CMasListArray& curves = doc->GetMassDistribution()->GetCurves();
        curves.SelectCurve(curves.IndexOfId(curve));
    }
    const double start = header().initialX;

    // A preview shows the offset and changes nothing; an applied shift too
    // small to count still ends the preview.
    EXPECT_FALSE(doc->OnMDCurveOffsetMessage(CCADDocEx::kPreviewCurveShift, 3.0));
    EXPECT_EQ(header().pendingShift, 3.0);
    EXPECT_EQ(header().initialX, start);
    EXPECT_FALSE(doc->OnMDCurveOffsetMessage(CCADDocEx::kApplyCurveShift, 0.0005));
    EXPECT_EQ(header().pendingShift, 0.0);
    EXPECT_EQ(header().initialX, start);
    EXPECT_TRUE(events.kinds.empty());

    EXPECT_FALSE(doc->OnMDCurveOffsetMessage(CCADDocEx::kPreviewCurveShift, 2.5));
    EXPECT_TRUE(doc->OnMDCurveOffsetMessage(CCADDocEx::kApplyCurveShift, 2.5));
    EXPECT_EQ(header().pendingShift, 0.0);
    // The offset moves from pendingShift into initialX: the preview value is back at 0 and the
    // start has grown by exactly 2.5.
    EXPECT_DOUBLE_EQ(header().initialX, start + 2.5);
    EXPECT_EQ(events.kinds, std::vector<int>{CCADDocEx::kCurveDataChanged});
    // Undoing the shift brings back the start, not the preview.
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(header().pendingShift, 0.0);
    EXPECT_EQ(header().initialX, start);
}

TEST_F(DocumentCommands, UndoAndRedoRestoreCopiesOfTheCurveList)
{
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->Undo());
    const int first = doc->NewEmptyCurve();
    // An id of 0 means that no curve was made.
    ASSERT_NE(first, 0);
    const std::vector<CPoint2D> flat = PointsOf(*doc, first);
    ASSERT_EQ(flat.size(), 2u);
    EXPECT_GT(flat[1].x, 0.0);
    ASSERT_TRUE(doc->MirrorCurve(first));
    ASSERT_NE(doc->DuplicateCurve(first), 0);
    EXPECT_EQ(CurveCount(*doc), 2);

    ASSERT_TRUE(doc->Undo()); // the copy
    EXPECT_EQ(CurveCount(*doc), 1);
    ASSERT_TRUE(doc->Undo()); // the mirror
    ASSERT_TRUE(doc->Undo()); // the new curve
    EXPECT_EQ(CurveCount(*doc), 0);
    EXPECT_FALSE(doc->Undo());
    ASSERT_TRUE(doc->Redo());
    // The redone curve is found under its former id, so ids kept from before an undo are valid
    // again after the redo.
    EXPECT_EQ(PointsOf(*doc, first).size(), 2u);
    ASSERT_TRUE(doc->Redo());
    ASSERT_TRUE(doc->Redo());
    EXPECT_EQ(CurveCount(*doc), 2);
    EXPECT_FALSE(doc->Redo());

    // A new change ends what could be redone; the history keeps its newest steps.
    ASSERT_TRUE(doc->Undo());
    doc->NewEmptyCurve();
    EXPECT_FALSE(doc->Redo());
    // The history now holds the new curve, the mirror and the curve just added, three steps; these
    // 30 make 33.
    for (int i = 0; i < 30; ++i)
        doc->NewEmptyCurve();
    int undone = 0;
    while (doc->Undo())
        ++undone;
    // Of 33 steps the newest 20 can be undone; the oldest 13 have dropped out of the history.
    EXPECT_EQ(undone, 20);
}

// The plan's stored form: what a step must bring back exactly.
std::string PlanBytes(CKestrovaDoc& doc)
{
    // The plan is written under the owner lock and returned as one string, so two states can be
    // compared with ==. Anything the plan does not write is outside this comparison.
    CCPOwnerGuard lock(&doc);
    CArchiveNode root;
    doc.GetPlan()->WriteText(root);
    return CArchive2::SaveToString(root, CArchive2::modeBinary);
}

// Create Finished Product and a pass are steps of their own: undone, the
// plan is the one before them, byte for byte, and the curves with it; a
// pass button that changes nothing (the finished product cannot be
// deleted) makes no step.
TEST_F(DocumentCommands, UndoPutsBackThePlanBeforeCreateFinishedProductAndAPass)
{
    MessageBoxAnswers ok(IDOK);
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    const int target = AddCurve(*doc, MCT_PLAIN, "target");
    ASSERT_TRUE(doc->MakeTargetCurve(target));
    // Taken after the target was set, because that is the state directly before Create Finished
    // Product, the one its undo must bring back.
    const std::string defaultPlan = PlanBytes(*doc);
    const int curves = CurveCount(*doc);

    ASSERT_TRUE(doc->OnCreateFinishedProduct());
    EXPECT_EQ(doc->GetUndoHistory().UndoCommandText(), "Undo: Create Finished Product");
    const std::string finishedPlan = PlanBytes(*doc);
    // Without a difference between the two states the later comparisons after undo would hold even
    // if undo did nothing.
    ASSERT_NE(finishedPlan, defaultPlan);
    ASSERT_TRUE(doc->PassPartCommand(2462));
    EXPECT_EQ(doc->GetUndoHistory().UndoCommandText(), "Undo: New pass");
    const std::string passPlan = PlanBytes(*doc);
    {
        CCPOwnerGuard lock(doc);
        // Selects the finished product, which sits at lastProduct, so that the delete button below
        // is aimed at it.
        ASSERT_TRUE(doc->GetPlan()->SelectPosition(doc->GetPlan()->lastProduct, 0));
    }
    EXPECT_TRUE(doc->PassPartCommand(2463)); // asked, but the finished product stays
    EXPECT_EQ(doc->GetUndoHistory().UndoCommandText(), "Undo: New pass") << "no step for no change";

    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(PlanBytes(*doc), finishedPlan);
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(PlanBytes(*doc), defaultPlan);
    EXPECT_EQ(CurveCount(*doc), curves);
    EXPECT_EQ(doc->GetUndoHistory().UndoCommandText(), "Undo: Target curve");
    ASSERT_TRUE(doc->Redo());
    ASSERT_TRUE(doc->Redo());
    EXPECT_EQ(PlanBytes(*doc), passPlan);

    // A step under way (a sketch) is not undone before it is complete.
    const CUndoStep* pending = doc->BeginPendingStep();
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(doc->GetUndoHistory().UndoCommandText(), "Undo: New pass");
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(PlanBytes(*doc), finishedPlan) << "the newest named step was undone";
    doc->DropPendingStep(pending);
}

TEST_F(DocumentCommands, PassPartButtonsCopyDeleteAndSwapProducts)
{
    std::vector<int> kinds;
    auto registration = CEventManager::GetInstance().AddScopedHandler<CPassPartChangedEvent>(
        [&](CPassPartChangedEvent* e) { kinds.push_back(e->GetObjectKind()); });
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    {
        CCPOwnerGuard lock(doc);
        // The plan is built directly, without a command, so the registration above records just
        // the buttons pressed below.
        BuildPlan(*doc->GetPlan(), 3);
        ASSERT_TRUE(doc->GetPlan()->SelectPosition(1, 0));
    }
    EXPECT_TRUE(doc->PassPartCommand(2462));
    EXPECT_FALSE(doc->PassPartCommand(2467)); // product 1 has no predecessor pass
    EXPECT_TRUE(doc->PassPartCommand(2466));
    {
        MessageBoxAnswers ok(IDOK);
        EXPECT_TRUE(doc->PassPartCommand(2463));
        // One text in total, so the deletion asks exactly once.
        ASSERT_EQ(ok.texts.size(), 1u);
        EXPECT_NE(ok.texts[0].find("Are you sure ?"), std::string::npos);
    }
    CEventManager::GetInstance().DispatchPendingEvents();
    // One event for each accepted button, in the order pressed: 2462 gives 57, 2466 gives 59 and
    // 2463 gives 58. The refused 2467 leaves no entry.
    EXPECT_EQ(kinds, (std::vector<int>{57, 59, 58}));
    CCPOwnerGuard lock(doc);
    EXPECT_EQ(doc->GetPlan()->lastProduct, 3); // one copied in, one deleted
}

TEST_F(DocumentCommands, TheScanListsProjectFilesInsideTheFolderUpToTheLimit)
{
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    const fs::path folder = m_dir / "projects";
    const fs::path outside = m_dir / "outside";
    fs::create_directories(folder / "sub");
    fs::create_directories(outside);
    for (const char* name : {"a.prj", "b.prj", "sub/c.prj", "notes.txt"})
        std::ofstream(folder / name) << "x";
    std::ofstream(outside / "far.prj") << "x";
    // A linked folder and a linked file, both leading out of the scanned folder. Following either
    // would raise the count of 3 expected for the scan with subfolders.
    fs::create_directory_symlink(outside, folder / "linked");
    fs::create_symlink(outside / "far.prj", folder / "far.prj");

    lumo::SMassDisProfile& profile = GetMassDisProfiles().GetCurrent();
    const lumo::SMassDisProfile saved = profile;
    struct Case {
        bool subfolders;
        int limit;
        int listed;
        int found; // reported before the scan, also past the limit
    };
    // With subfolders a.prj, b.prj and sub/c.prj are found, without them two; notes.txt does not
    // count. With a limit of 2 three files are still reported as found, but two are scanned.
    for (const Case& c : {Case{true, 100, 3, 3}, Case{false, 100, 2, 2}, Case{true, 2, 2, 3}}) {
        profile.scanSubfolders = c.subfolders;
        profile.scanFiles = c.limit;
        // Needed for each case: the first one logs "Scan 3 start", and the second, with two files
        // listed, checks that this very line is absent.
        OutputRecorder::Clear();
        EXPECT_EQ(doc->ScanProjects(folder.string()), c.listed) << c.subfolders << " " << c.limit;
        EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "Start scanning " + std::to_string(c.found) + " files in folder: "))
            << c.subfolders << " " << c.limit;
        // The files contain a single letter, so reading them fails. The return value counts files
        // tried, not projects read, and a failure does not end the scan before the last listed
        // file.
        EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "Scan " + std::to_string(c.listed) + " failed"));
        EXPECT_FALSE(OutputRecorder::Has(OUTPUT_PROJECT, "Scan " + std::to_string(c.listed + 1) + " start"));
    }
    OutputRecorder::Clear();
    EXPECT_EQ(doc->ScanProjects((m_dir / "empty-or-missing").string()), 0);
    EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "Scanning Brinmar project files failed with error: "));
    profile = saved;
    EXPECT_EQ(CurveCount(*doc), 0);
}

} // namespace

// A new project's default plan has its finished-product curve before any
// target exists; the finished part then made from a target that starts at
// 7.5 mm (where a sketched or derived target starts) must lie on that target,
// its stations where the reopened project shows them.
TEST_F(DocumentCommands, TheFinishedPartLiesOnItsTargetAsItWillAfterReopening)
{
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    RunWorkerPass(); // the default plan's curves, a moment after File > New
    constexpr double kStart = 7.5;
    {
        CCPOwnerGuard lock(doc);
        CMassenverteilung& md = *doc->GetMassDistribution();
        // The situation under test: the finished product's curve is already in the list while no
        // target exists yet, so it has been placed without one.
        ASSERT_GE(md.GetCurves().IndexOfType(MCT_FINISHED), 0);
        CMasListItemInfo header;
        header.type = MCT_TARGET;
        header.name = "Target product";
        header.initialX = kStart;
        CMasListItem target(&md, header);
        {
            auto points = target.GetPointsUpdate();
            // The points carry the offset themselves: the x values become 7.5, 49.5, 89.5, 119.5
            // and 124.5. The inner block ends the points update before the curve is handed to
            // AppendCurve.
            for (const auto& [x, area] : {std::pair{0.0, 100.0}, {42.0, 100.0}, {82.0, 48.0}, {112.0, 75.0}, {117.0, 48.0}})
                points->Add(CPoint2D(kStart + x, area));
        }
        md.AppendCurve(target);
    }
    ASSERT_TRUE(doc->OnCreateFinishedProduct());
    RunWorkerPass();

    // The first x a curve is shown at, after a forced update of its computed points. A curve
    // without points gives -1, which cannot match a target starting at 7.5. The type must be in
    // the list, and the caller holds the lock.
    auto firstX = [](CMassenverteilung& md, int32_t type) {
        CMasListItem& curve = md.GetCurve(md.GetCurves().IndexOfType(type));
        curve.UpdatePoints(true);
        return curve.GetComputedPoints().GetSize() > 0 ? curve.GetComputedPoints()[0].x : -1.0;
    };
    std::vector<double> stations;
    {
        CCPOwnerGuard lock(doc);
        CMassenverteilung& md = *doc->GetMassDistribution();
        const double targetStart = firstX(md, MCT_TARGET);
        EXPECT_NEAR(firstX(md, MCT_FINISHED), targetStart, 1e-6);
        EXPECT_NEAR(firstX(md, MCT_BILLET), targetStart, 1e-6);
        stations = md.GetDisplayedPositions();
        ASSERT_GE(stations.size(), 2u);
        // Checked against the fixed start as well: comparing the curves with one another would
        // also hold if all of them had moved together.
        EXPECT_NEAR(stations.front(), kStart, 1e-6);
    }

    const std::string path = PathOf("aligned.kpf");
    ASSERT_TRUE(m_manager.SaveDocument(*doc, path));
    m_manager.CloseDocument(*doc);
    // The pointer to the closed project is replaced here. The stations were copied before, and the
    // guard of that block ended before the document was closed.
    doc = Open(path);
    ASSERT_NE(doc, nullptr);
    // The reopened project has its own worker, which needs a pass of its own before the curves and
    // stations are compared.
    RunWorkerPass();
    CCPOwnerGuard lock(doc);
    CMassenverteilung& md = *doc->GetMassDistribution();
    const std::vector<double> reopened = md.GetDisplayedPositions();
    // Equal counts are required first, as the loop indexes both lists with the same i.
    ASSERT_EQ(reopened.size(), stations.size());
    for (size_t i = 0; i < stations.size(); ++i)
        EXPECT_NEAR(reopened[i], stations[i], 1e-6) << "station " << i + 1;
    EXPECT_NEAR(firstX(md, MCT_FINISHED), firstX(md, MCT_TARGET), 1e-6);
}
