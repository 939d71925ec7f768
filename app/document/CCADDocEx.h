#pragma once
// The CAD project document: owns the imported geometry, the mass
// distribution, the calibration plan with its recompute worker, the
// template sheet, the sketcher record and the undo history, and offers the
// plan to the rest of the program as its plan owner.
//
// The plan lock (recursive) guards the plan and the mass distribution: the
// worker holds it for each pass, every other reader or writer takes it
// through CCPOwnerGuard. The document lives on the UI thread; the worker
// reads the last-change stamp without the lock.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Techno/massdis/diagram/MassDisDocument.h"
#include "Lumo_Techno/passdesign/CCPOwner.h"
#include "Lumo_Techno/passdesign/IPlanDocument.h"
#include "Lumo_Techno/passdesign/SPlanRebuildServices.h"
#include "app/document/CDocumentBase.h"
#include "app/document/CUndoHistory.h"
#include "app/document/ProjectGeometry.h"
#include "drawing/sheet/C2DTemplateContainer.h"

class CCPUpdateThread;
class C2DContainer;
class CGeo;
struct SInfoViewContext;
struct SProjectState;
class CGroupArray;
class CKaliberplan;
class CMasListItem;
class CMassenverteilung;
class CPlanLookup;
class CSchablone;
class CWorkerClock;
struct TemplateLayout;
struct SRoundedProfile;

class CCADDocEx : public CDocumentBase,
                  public CCPOwner,
                  public CLookupDocument,
                  public IPlanDocument,
                  public CMassDisDocument {
public:
    // Change kinds of CCADDocExChangedEvent.
    enum ChangeKind : int {
        kGeometryImported = 7,
        kProjectOpened = 8, // created or opened
        kProjectClosed = 9,
        kProjectSaved = 10,
    };

    CCADDocEx();
    // Stops the worker when the document was never closed.
    ~CCADDocEx() override;

    // ---- plan owner ----------------------------------------------------------
    CKaliberplan* GetPlan() override { return m_plan; }
    // Throws std::system_error when the lock cannot be taken.
    void LockPlan() override;
    void UnlockPlan() override;
    // Hint 19 (quantity mode) marks every product's curve stale; hint 33
    // (drawing layout) empties the template sheet; others are ignored.
    void OnPlanChanged(int hint, int product, int position) override;

    // ---- lookups -------------------------------------------------------------
    int32_t GetDocumentId() const override { return m_documentId; }
    std::vector<CLookupView*> GetLookupViews() const override;
    CLookupPlan* GetLookupPlan() override;
    CLookupCurveList* GetLookupCurveList() override;

    // ---- what the worker reads -------------------------------------------------
    int32_t GetLastChangeStamp() const override { return m_lastChange.load(); }
    CCPOwner& GetPlanOwner() override { return *this; }
    CMassenverteilung* GetMassDistribution() override { return m_massDistribution.get(); }

    // Stamps an edit with the worker clock's now: the worker recomputes once
    // the document has been quiet for a second. Any thread.
    void StampLastChange();
    void SetLastChangeStamp(int32_t stamp) { m_lastChange.exchange(stamp); }
    // A change the user made through a page, the explorer or the view: the
    // worker restarts its quiet second and the project counts as modified,
    // so that closing it asks to save. UI thread.
    void NoteUserEdit();

    // The clock and the geometry work of the worker that Initialize starts
    // (the program's steady clock and full rebuilds by default). Set before
    // Initialize; the clock must outlive the document.
    void SetWorkerSetup(CWorkerClock& clock, SPlanRebuildServices services);
    CCPUpdateThread* GetWorker() const { return m_worker.get(); }

    // ---- owned parts -------------------------------------------------------------
    CGroupArray* GetGeometry() const { return m_geometry.get(); }
    // The entity becomes the geometry group (an entity that is no group is
    // wrapped into a group of its name); the old group goes. Null drops it.
    void SetGeometry(std::unique_ptr<CGeo> entity);
    // Without geometry as SetGeometry; else a new "Assembly" group holds the
    // present group and then the entity.
    void AddGeometry(std::unique_ptr<CGeo> entity);
    // The files the geometry was imported from, in the numbering its
    // entities' CImportOrigin marks use.
    const std::vector<SGeometrySource>& GetGeometrySources() const { return m_geometrySources; }
    // Adds the project file's node of the geometry: the files and the tree
    // as the user left it (see ProjectGeometry.h). A project opened without
    // its part (the files were gone) writes what it read, until the user
    // imports again.
    void WriteGeometry(CArchiveNode& root, const std::string& projectPath) const;
    // Brings the geometry of an opened project back: reads its files again
    // (relative to the project first, then by their absolute paths), rebuilds
    // the tree the user left and builds its meshes. Says on the project output
    // which file is gone, cannot be read or has changed. Leaves the project
    // unmodified. UI thread, without the plan lock.
    void RestoreGeometry(const SStoredGeometry& stored, const std::string& projectPath);

    // ---- CAD import (CCADDocEx_Import.cpp) ---------------------------------------
    // Reads a CAD file (type 0: by its extension) through the import front
    // end, reports the file's problems and counts on the project output,
    // tessellates and wireframes it with progress, then replaces or extends
    // the geometry group and announces the import (sent); the project is
    // then modified. Runs on the UI thread; false when the read failed,
    // produced nothing, its meshes could not be built or another import is
    // running: the project is then as it was.
    bool ImportCAD(const std::string& path, int type, bool replace);
    bool IsImporting() const { return m_importing; }
    // Shows the selected surfaces when the first of them is hidden, else
    // hides them (the project is modified); the views repaint. False when no
    // surface is selected.
    bool ToggleSelectedSurfacesVisible();
    C2DTemplateContainer& GetTemplateSheet() { return m_sheet; }
    const C2DTemplateContainer& GetTemplateSheet() const { return m_sheet; }
    SRoundedProfile* GetSketcher() const { return m_sketcher.get(); }
    CUndoHistory& GetUndoHistory() { return m_undo; }

    // Archive form of the next save: text (true) or binary.
    bool GetSaveAsText() const { return m_saveAsText; }
    void SetSaveAsText(bool text) { m_saveAsText = text; }

    // ---- mass-distribution commands (CCADDocEx_MassDis.cpp) ----------------------
    // Change kinds of CMDCurveChangedEvent.
    enum CurveChange : int {
        kCurvesChanged = 35,
        kCurveMoved = 36,
        kCurveAdded = 37,
        kCurveRemoved = 38,
        kCurveDataChanged = 39,
        kCurveRenamed = 40,
        kCurveShown = 41,
    };
    // "CAD Based Mass Data" and "Select new CAD Files for mass distribution
    // ...": the project's geometry, or the chosen files, derived; whether a
    // curve was made.
    static constexpr int kCommandDerive = 20665;
    static constexpr int kCommandDeriveFromFiles = 20666;
    bool OnDeriveMassDistribution(int command);
    // One curve by the current profile's method: of the project's geometry
    // as a whole when no parts are given (an assembly is one part), else one
    // per member of `parts`; hidden geometry is left out. Each curve is named
    // after its part and replaces the curve an earlier derivation of the same
    // part by the same method made. The new curves' ids. A spine-based method
    // without spine line, or no geometry, makes none and says why on the
    // project output. Records the undo step.
    std::vector<int> DeriveMassDistribution(const CGroupArray* parts = nullptr);
    // Appends a curve per readable *.mas file; a file that cannot be read is
    // named with the line that stopped it and adds nothing. The number added.
    int ImportCurves(const std::vector<std::string>& paths);
    // Writes the curve's displayed points; false (nothing written) for a
    // curve without points or a file that cannot be written.
    bool ExportCurve(int curveId, const std::string& path);
    // A flat curve over the plan's length at half the raw material's area;
    // its id.
    int NewEmptyCurve();
    // Removes every curve but the finished product's after the user agreed;
    // the number removed.
    int DeleteAllCurves();
    // Every curve shown (true) or hidden; whether any changed.
    bool ShowAllCurves(bool shown);
    // Curve operations by curve id; false when the curve is missing or
    // nothing changed.
    bool ToggleCurveShown(int curveId);
    bool ShowOnlyCurve(int curveId);
    bool MoveCurve(int curveId, int delta);
    int DuplicateCurve(int curveId);
    bool DeleteCurve(int curveId);
    bool MirrorCurve(int curveId);
    int SuperimposeCurve(int curveId);
    // Moves the curve's start by the offset (a change below 0.001 mm is
    // none) and ends its preview either way; whether it moved.
    bool ShiftCurve(int curveId, double offset);
    // Shows the curve as shifted by the offset in the diagram without
    // changing it; false when the curve is missing.
    bool PreviewCurveShift(int curveId, double offset);

    // The curve-shift popup's messages, passed on by the main frame with the
    // offset in millimetres: apply to or preview on the selected curve.
    enum CurveShiftMessage : int {
        kApplyCurveShift = 0x8002,
        kPreviewCurveShift = 0x8004,
    };
    // Whether the selected curve changed (a preview never changes it).
    bool OnMDCurveOffsetMessage(int message, double offset);
    // Reads a CAD file and makes its first spline (else its first composite
    // curve) the spine line, one default corner radius per point. A file
    // that cannot be read or holds no usable curve is named on the project
    // output and the spine line stays as it was.
    bool ImportSpineLine(const std::string& path, int type = 0);
    // Switches the display between the cold and the warm state and tells
    // the project's pages and views.
    void ToggleColdWarm();
    // Makes the curve the target of the finished part (type 4); another
    // target curve becomes a plain curve.
    bool MakeTargetCurve(int curveId);

    // The curve commands of the menu by id (20621 show all, 20622 hide all,
    // 20624 new empty curve, 20625 delete all; the file-prompt ones, 20623
    // and 20647, belong to the shell) and of the selected curve (20640 to
    // 20649); whether the command did anything.
    bool OnCurveCommand(int command);
    bool OnSelectedCurveCommand(int command);
    // Enabling of the curve and history commands: 20625 while a curve not
    // of the plan exists; 20640 to 20650 while a curve is selected, but not
    // 20646 for the finished product's curve nor 20649 for the
    // superposition; 20665 while there is geometry; 57643, 57644, 32045 by
    // the undo history.
    bool IsCommandEnabled(int command);
    // The same without waiting for the worker: none while another thread
    // holds the plan (the window asks at every idle moment).
    std::optional<bool> IsCommandEnabledNow(int command);

    // Undo and redo of a step: the curve list and the plan put back as they
    // were (copies, never pointers into the model). What a view has under
    // way (a sketch) is finished first, as a step of its own.
    bool Undo();
    bool Redo();
    // Undoes (or redoes) that many steps at once, as the undo history's
    // list offers them; the number done.
    int UndoSteps(int count);
    int RedoSteps(int count);

    // A change made in several moves (a target curve sketched click by
    // click, a command that asks between its moves): the state before is
    // kept when it starts (a token for the end), and the step is named when
    // the change is complete, or dropped when nothing changed.
    // A change of the curves alone keeps the plan out of its step.
    const CUndoStep* BeginPendingStep(bool withPlan = true);
    void EndPendingStep(const CUndoStep* pending, const std::string& name);
    void DropPendingStep(const CUndoStep* pending);
    // Every view of the project ends what it has under way (a target curve
    // being sketched ends as the right button ends it), so that a command,
    // undo or save finds the project complete.
    void FinishViewInteractions();

    // ---- commands that ask for files (CCADDocEx_Prompts.cpp) ----------------------
    // Each asks through the installed file prompt (headless: cancelled) and
    // then runs the operation above; a cancelled prompt says "File operation
    // aborted by user." where the command reports files, and changes nothing.
    bool OnImportCAD();
    bool OnImportCurves();
    bool OnExportSelectedCurve();
    // Asks for CAD files and reads each into the group as a part of its own,
    // named after its file; false when cancelled or when a file cannot be
    // read (the files read before it stay in the group).
    bool SelectCADFilesForMassDistribution(CGroupArray& group);
    bool OnExport3D();
    bool OnExport2DIges();

    // ---- the document's own operations -----------------------------------------
    // Draws a new document id, creates the mass distribution, the plan with
    // its running worker and the sketcher record where missing.
    virtual bool Initialize();
    // Fills the container with the report of the calibration plan; the base
    // has none.
    virtual void CreateInfoView(C2DContainer& /*container*/, const SInfoViewContext& /*context*/) {}
    // Builds the template sheet; the base has none.
    virtual bool GetTemplateDrawing() { return false; }
    // The 3D output of an index (owned by the caller): a copy of the
    // geometry group for 0, else null.
    virtual CGroupArray* Get3DOutput(int index);

    // The file of output index `index`: "_Pass_<index>" before the extension
    // when the 3D export profile writes one file per product; the name
    // itself for a negative index.
    virtual std::string MakeExportFileName(const std::string& name, int index) const;

    // ---- drawing sheet and exports (CCADDocEx_Export.cpp) ------------------------
    // Adopts a changed drawing layout: 1 when it equals the current one
    // (nothing done), else 0 with the sheet emptied (and the templates'
    // dimensions rebuilt when an annotation size changed).
    int SetTemplateLayout(const TemplateLayout& layout);
    // The template of the kind for the selected product and position (the
    // finished product's first position when nothing is selected), with the
    // position's contour selected in it; owned by the plan's template cache,
    // null when there is none. For the tool-segment view modes.
    CSchablone* GetCurrentProductTemplate(int kind);
    // The template of that kind of product `product` (0 the billet), owned
    // by the plan's cache; null without such a product or template.
    CSchablone* GetProductTemplate(int product, int kind);
    // Fills (when empty) and lays out the sheet on a graphics of its own, so
    // that its pages exist without a view; the number of pages.
    uint32_t LayOutTemplateSheet();
    // Writes Get3DOutput of every index in the format of the type (0: by the
    // extension), one file per output; false when nothing could be written.
    // A refused name, an empty plan and every file's problems are reported.
    bool Export3D(const std::string& path, int type);
    // Why an export wrote no file: the plan has no products.
    static std::string NothingToExportText();
    // Writes the sheet's pages as 2D IGES, one file per page; false when the
    // sheet has no page or a page could not be written.
    bool Export2DIges(const std::string& path);
    // Prints the laid-out sheet into a PDF, one page per sheet page on the
    // layout's paper; the number of pages written, 0 when the sheet is empty
    // or the file cannot be written.
    int PrintSheetToPdf(const std::string& path);

    bool OnNewDocument() override;
    bool OnSaveDocument(const std::string& path) override;
    // Deletes the mass distribution, the sketcher record and the plan under
    // the plan lock, waits for the worker, announces the close (sent), then
    // lets the views go.
    void OnCloseDocument() override;

protected:
    // Keeps the curve list as the undo step of the change about to be made,
    // named after the command. Under the plan lock.
    void BeginCurveChange(const std::string& name);
    // Re-checks the quantity mode after curve changes; hint 19 when it
    // changed to or from the rotational mode.
    void CheckQuantityMode();
    void SendCurveChange(int kind, int curveId) const;
    void PostCurveChange(int kind, int curveId) const;
    // Posts a change of this document to the UI thread's event queue.
    void PostChange(int kind) const;
    void SendChange(int kind) const;

    // Closing, also for a document destroyed without a close: the parts
    // go under the lock, then the worker is waited for. A derived document
    // calls it first in its destructor, so the worker never sees it half
    // destroyed.
    void DeletePartsAndStopWorker();

private:
    // The list index of the curve with this id; -1 for none (or no mass
    // distribution).
    int CurveIndexOf(int curveId) const;
    // Puts the state of an undo or redo step in force; the state it
    // replaces becomes a step of the other direction.
    bool RestoreStep(std::unique_ptr<CUndoStep> step, bool keepForRedo);
    // The curve list and, when asked, the plan's stored form now. Under the
    // plan lock.
    SProjectState CaptureState(bool withPlan) const;
    // Puts them in force; whether the plan had to be read back (the state
    // holds it and it differed).
    bool RestoreState(const SProjectState& state);
    // Shows the curves `shownOf` names and hides the others, under the plan
    // lock the caller holds; whether any curve changed.
    bool SetCurvesShown(const std::function<bool(const CMasListItem&)>& shownOf);
    // A copy of the geometry without its hidden parts (an empty group when
    // nothing of it is shown).
    static std::unique_ptr<CGeo> VisibleCopy(const CGeo& geometry);
    // Removes the curves of the new curve's name and type that an earlier
    // derivation made (not those in `keep`), under the plan lock the caller
    // holds; how many went.
    int RemoveEarlierDerivations(int curveId, const std::vector<int>& keep);
    void StartWorker();

    CUndoHistory m_undo;
    bool m_importing = false;
    int32_t m_documentId;
    std::atomic<int32_t> m_lastChange{0};
    bool m_saveAsText = false;
    std::unique_ptr<CGroupArray> m_geometry;
    std::vector<SGeometrySource> m_geometrySources;
    // The stored node of a project whose part could not be brought back.
    std::unique_ptr<SStoredGeometry> m_unrestoredGeometry;
    std::unique_ptr<CMassenverteilung> m_massDistribution;
    C2DTemplateContainer m_sheet;
    std::unique_ptr<SRoundedProfile> m_sketcher;
    std::recursive_mutex m_planMutex;
    CKaliberplan* m_plan = nullptr; // owned; a pointer because the worker tests it for null
    std::unique_ptr<CPlanLookup> m_planLookup;

    CWorkerClock* m_workerClock = nullptr;
    std::unique_ptr<SPlanRebuildServices> m_workerServices;
    std::unique_ptr<CCPUpdateThread> m_worker; // declared last: it is gone before the parts it reads
};
