/*
 * Connects a project document to the program's menus and toolbars. The menu table describes the
 * items, AddDocumentCommands registers handlers that forward each command to the document, and
 * GetDocumentCommandState answers how an item should look at the moment. Two numberings meet here:
 * the program's own command numbers and the ids the toolkit sends, which ProgramCommand translates
 * back before a state is worked out. The handlers keep a plain pointer to the document and share
 * one copy of the services, so the document must outlive their use in the command table.
 */
#include "app/shell/DocumentCommands.h"

#include "app/shell/AppCommands.h"

#include "app/document/CKestrovaDoc.h"
#include "app/document/DocumentTexts.h"

#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/profiles/SMassDisProfile.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Basic/util/FormatText.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"

#include <memory>
#include <utility>

namespace {

// The program's own numbers. Several serve as ends of ranges tested and registered below, so a
// number added or changed here can move a command into or out of a range. The five above 32767 are
// registered under CommandId, the others under their own number.
enum DocumentCommand : int {
    kExport3D = 33413,
    kImportCad = 33414,
    kExport2D = 33415,
    kColdWarm = 20620,
    kFirstCurveCommand = 20621,
    kImportCurves = 20623,
    kQuantityMode = 20626,
    kFirstSelectedCurveCommand = 20640,
    kCopyCurve = 20645,
    kExportCurve = 20647,
    kShiftCurve = 20650,
    kDerive = 20665,
    kDeriveFromFiles = 20666,
    kScanProjects = 20667,
    kCreateFinished = 20668,
    kFirstPassPart = 2461,
    kLastPassPart = 2467,
    kNewCalibration = 32031,
    kUndo = 57643,
    kRedo = 57644,
    kUndoHistory = 32045,
};

constexpr int kViewModeDiagram = 6;

const std::vector<SDocumentMenuItem>& Menu()
{
    // Built on the first call and kept, so the reference handed out stays valid. A command of 0 is
    // a separator; the one inside the curves group carries the group's text like its neighbours.
    static const std::vector<SDocumentMenuItem> menu = [] {
        const std::string curves = "Mass distribution &curves";
        return std::vector<SDocumentMenuItem>{
            {kImportCad, "&Import CAD Geometry", "Ctrl+I", ""},
            {kExport3D, "&Export Products/Tools", "Ctrl+E", ""},
            {kExport2D, "Export 2D-&Drawing", "Ctrl+Shift+T", ""},
            {0, "", "", ""},
            // No shortcuts: Ctrl+Z in a grid's text field must undo the typing.
            {kUndo, "&Undo", "", ""},
            {kRedo, "&Redo", "", ""},
            {kUndoHistory, "Undo &History...", "", ""},
            {0, "", "", ""},
            {kDerive, "&CAD Based Mass Data", "", ""},
            {kDeriveFromFiles, "&Select new CAD Files for mass distribution ...", "", ""},
            {20621, "Show all curves", "", curves},
            {20622, "Hide all curves", "", curves},
            {20623, "&Import curve(s) ...", "", curves},
            {20624, "New &empty curve", "", curves},
            {20625, "Delete all curves", "", curves},
            {0, "", "", curves},
            {20640, "Hide all curves except this", "", curves},
            {20642, "Show or hide the curve", "", curves},
            {20643, "Move up one position", "", curves},
            {20644, "Move down one position", "", curves},
            {20645, "Copy this curve", "", curves},
            {20646, "Delete this curve", "", curves},
            {20647, "Export this curve ...", "", curves},
            {20648, "Mirror this curve", "", curves},
            {20649, "Superimpose this curve", "", curves},
            {kColdWarm, "Cold/warm display mode", "Ctrl+Shift+C", ""},
            {0, "", "", ""},
            {kCreateFinished, "&Create Finished Product", "", ""},
            {kNewCalibration, "Create new calibration", "", ""},
            {0, "", "", ""},
            {kScanProjects, "Scan existing projects ...", "", ""},
        };
    }();
    return menu;
}

// The curve commands whose enabling the document decides.
bool IsCurveCommand(int command)
{
    // Covers 20621 to 20625 and 20640 to 20650. The quantity mode, 20626, is left out, so the
    // document is not asked about it.
    return (command >= kFirstCurveCommand && command <= kQuantityMode - 1) ||
           (command >= kFirstSelectedCurveCommand && command <= kShiftCurve);
}

// The program's number of a command the toolkit sent; 0 for none of the document's.
int ProgramCommand(int toolkitId)
{
    // These arrive in their CommandId form and are answered with the program's number, so callers
    // can compare with kUndo or kRedo directly.
    for (const int wide : {kExport3D, kImportCad, kExport2D, kUndo, kRedo})
        if (toolkitId == CommandId(wide))
            return wide;
    // These ids are the same in both numberings. The ranges must match those AddDocumentCommands
    // registers, or a command would run without being recognised here, or the reverse.
    const bool own = toolkitId == kColdWarm || (toolkitId >= kFirstCurveCommand && toolkitId <= kQuantityMode) ||
                     (toolkitId >= kFirstSelectedCurveCommand && toolkitId <= kShiftCurve) ||
                     (toolkitId >= kDerive && toolkitId <= kCreateFinished) ||
                     (toolkitId >= kFirstPassPart && toolkitId <= kLastPassPart) || toolkitId == kNewCalibration ||
                     toolkitId == kUndoHistory;
    return own ? toolkitId : 0;
}

// The history as its list shows it: the steps Undo takes, newest first, then
// those Redo takes, nearest first. The document's steps only: the lists are
// shared with other projects' steps.
std::vector<std::string> HistoryEntries(CKestrovaDoc& doc, int& undoCount)
{
    const CUndoHistory& history = doc.GetUndoHistory();
    std::vector<std::string> entries;
    const auto& undo = history.GetUndoList();
    // Read from the back, where the newest step is. Steps of other documents and steps without a
    // name are left out.
    for (auto it = undo.rbegin(); it != undo.rend(); ++it)
        if ((*it)->GetDocumentId() == doc.GetDocumentId() && (*it)->IsNamed())
            entries.push_back(FormatText(DocumentText(doc_text::kUndo), (*it)->GetDisplayText()));
    // Taken before the redo entries are added: it marks the border between both kinds. With 3 undo
    // and 2 redo entries, indexes 0 to 2 undo and 3 to 4 redo.
    undoCount = static_cast<int>(entries.size());
    const auto& redo = history.GetRedoList();
    for (auto it = redo.rbegin(); it != redo.rend(); ++it)
        if ((*it)->GetDocumentId() == doc.GetDocumentId())
            entries.push_back(FormatText(DocumentText(doc_text::kRedo), (*it)->GetDisplayText()));
    return entries;
}

// Holds the document's guard while it reads the selection and releases it on return, so the
// caller's next step runs without it. Without a mass distribution the answer is 0, which the copy
// command takes as nothing selected.
int SelectedCurveId(CKestrovaDoc& doc)
{
    CCPOwnerGuard lock(&doc);
    CMassenverteilung* md = doc.GetMassDistribution();
    return md ? md->GetCurves().GetSelectedId() : 0;
}

} // namespace

const std::vector<SDocumentMenuItem>& GetDocumentMenu()
{
    return Menu();
}

void AddDocumentCommands(CCommandTable& commands, CKestrovaDoc& doc, SDocumentCommandServices services)
{
    // Handlers run long after this function has returned, so those that need the services share
    // ownership of this one copy.
    auto show = std::make_shared<SDocumentCommandServices>(std::move(services));
    CKestrovaDoc* d = &doc;
    // Every command finds the project complete: a target curve still being
    // sketched in a view is finished first, as its right button would.
    const auto add = [&commands, d](int first, int last, CCommandTable::Handler handler) {
        // The wrapper keeps the document pointer and the handler by value; the table reference is
        // used only while registering. Commands must be added through `add` or `add1`, or they
        // would skip finishing the interactions.
        commands.Add(first, last, [d, handler = std::move(handler)](int id) {
            d->FinishViewInteractions();
            handler(id);
        });
    };
    const auto add1 = [&add](int id, CCommandTable::Handler handler) { add(id, id, std::move(handler)); };
    add1(CommandId(kImportCad), [d](int) { d->OnImportCAD(); });
    add1(CommandId(kExport3D), [d](int) { d->OnExport3D(); });
    add1(CommandId(kExport2D), [d](int) { d->OnExport2DIges(); });
    add1(CommandId(kUndo), [d](int) { d->Undo(); });
    add1(CommandId(kRedo), [d](int) { d->Redo(); });
    add1(kUndoHistory, [d, show](int) {
        if (!show->chooseHistoryEntry)
            return;
        int undoCount = 0;
        const std::vector<std::string> entries = HistoryEntries(*d, undoCount);
        // With no entries the chooser is not opened, and -1 takes the same way out as an index
        // outside the list.
        const int chosen = entries.empty() ? -1 : show->chooseHistoryEntry(entries);
        if (chosen < 0 || chosen >= static_cast<int>(entries.size()))
            return;
        // An entry and every step before it in its direction.
        if (chosen < undoCount)
            d->UndoSteps(chosen + 1);
        else
            d->RedoSteps(chosen - undoCount + 1);
    });
    add1(kColdWarm, [d](int) { d->ToggleColdWarm(); });
    // 20626 (the quantity mode's button) shows the mode only.
    add(kFirstCurveCommand, kQuantityMode, [d](int id) {
        // Import has a call of its own; the quantity mode matches neither branch and does nothing.
        if (id == kImportCurves)
            d->OnImportCurves();
        else if (id != kQuantityMode)
            d->OnCurveCommand(id);
    });
    // 20641 does nothing; 20650 opens the shift popup on its toolbar, whose
    // answers come back as messages.
    add(kFirstSelectedCurveCommand, kShiftCurve, [d, show](int id) {
        if (id == kExportCurve) {
            d->OnExportSelectedCurve();
        } else if (id == kCopyCurve) {
            // Without a selected curve nothing is duplicated, and a result of 0 from
            // DuplicateCurve leaves the page shown as it is.
            const int selected = SelectedCurveId(*d);
            const int copy = selected != 0 ? d->DuplicateCurve(selected) : 0;
            if (copy != 0 && show->showCurvePage)
                show->showCurvePage(copy);
        } else {
            d->OnSelectedCurveCommand(id);
        }
    });
    // A new mass distribution is shown where it can be seen: in the diagram.
    add(kDerive, kDeriveFromFiles, [d, show](int id) {
        // Both derive commands share this handler, and the id tells the document which was chosen.
        // The view changes only when the document answers true.
        if (d->OnDeriveMassDistribution(id) && show->showViewMode)
            show->showViewMode(kViewModeDiagram);
    });
    add1(kScanProjects, [d](int) { d->OnScanProjects(); });
    add1(kCreateFinished, [d](int) { d->OnCreateFinishedProduct(); });
    add1(kNewCalibration, [d](int) { d->NewCalibrationPlan(); });
    // One handler for 2461 to 2467; the id passed on tells the document which was chosen.
    add(kFirstPassPart, kLastPassPart, [d](int id) { d->PassPartCommand(id); });
}

bool IsDocumentCommand(int toolkitId)
{
    return ProgramCommand(toolkitId) != 0;
}

// An empty answer has two causes: the id is not one of the document's, or the document cannot tell
// at the moment. In both cases there is no new state to apply.
std::optional<SDocumentCommandState> GetDocumentCommandState(CKestrovaDoc& doc, int toolkitId)
{
    const int command = ProgramCommand(toolkitId);
    if (command == 0)
        return std::nullopt;
    // Commands that do not match the test below, such as the CAD import or the cold/warm switch,
    // are answered with these defaults.
    SDocumentCommandState state;
    if (command == kUndo || command == kRedo || command == kUndoHistory || command == kDerive ||
        IsCurveCommand(command)) {
        // Never waits for the worker: while it holds the plan the item keeps its state.
        const std::optional<bool> enabled = doc.IsCommandEnabledNow(command);
        if (!enabled)
            return std::nullopt;
        state.enabled = *enabled;
    }
    // The history is asked for its wording only while the command is enabled; otherwise the item
    // falls back to the plain label from the menu.
    if (command == kUndo)
        state.text = state.enabled ? doc.GetUndoHistory().UndoCommandText() : "&Undo";
    else if (command == kRedo)
        state.text = state.enabled ? doc.GetUndoHistory().RedoCommandText() : "&Redo";
    else if (command == kDerive)
        state.text = "&CAD Based Mass Data (" + GetMassDisProfiles().GetCurrent().name + ")";
    // For commands other than undo, redo and derive the text stays at its default; the history
    // item and the curve commands get just their enabling.
    return state;
}
