#pragma once
// The project document of Kestrova: a CAD document whose file is the
// project file (".kpf") and whose new projects start with the default
// calibration plan. It follows its own change events: the explorer entry
// comes and goes with the project, and a changed finished part empties the
// template sheet.

#include <memory>
#include <string>

#include "Lumo_Basic/events/CEventManager.h"
#include "app/document/CCADDocEx.h"

class CCADDocExChangedEvent;
class CDocTemplate;
class CFinishedPartChangedEvent;
class CKaliberplan;
class CPlanRecomputedEvent;

class CKestrovaDoc : public CCADDocEx, public CEventReceiver<CKestrovaDoc> {
public:
    static constexpr char kExtension[] = ".kpf";

    CKestrovaDoc();
    ~CKestrovaDoc() override;

    // The template of project files: ".kpf", its filter, new projects titled
    // "Project1", "Project2", ...
    static std::unique_ptr<CDocTemplate> CreateDocTemplate();

    // Initialises and builds the default plan under the plan lock.
    bool OnNewDocument() override;
    // Reads the project file into this fresh document under the plan lock.
    // False, with a message naming the file, when the file is missing or the
    // archive rejects it; the lock is never left held.
    bool OnOpenDocument(const std::string& path) override;
    // Writes the project file; false, with a message, when it cannot be
    // written completely (the old file then stays as it was).
    bool OnSaveDocument(const std::string& path) override;

    // The plan's report (CKestrovaDoc_Info.cpp): title and tables, all of
    // them on screen, those of one page when printing.
    void CreateInfoView(C2DContainer& container, const SInfoViewContext& context) override;

    // ---- drawing sheet and exports (CKestrovaDoc_Sheet.cpp, CKestrovaDoc_Export.cpp)
    // Fills the template sheet with the sheet parts and the template drawings
    // of the plan's products, page by page as the layout arranges them.
    bool GetTemplateDrawing() override;
    // The name of the imported part, as its file named it; empty without one.
    std::string PartName() const;
    // The rolled products or the finished part as the current 3D export
    // profile asks, for output index `index` (one file per product when it
    // asks for one file each); null when that index has nothing.
    CGroupArray* Get3DOutput(int index) override;

    // ---- commands (CKestrovaDoc_Commands.cpp) -------------------------------------
    // The target curve becomes the plan's finished product and the plan's
    // passes are designed for it; where the raw material cannot make the
    // part, the smallest bar that holds its largest section is taken. False
    // when there is no usable target curve or the plan already has that
    // product.
    bool OnCreateFinishedProduct();
    // Designs the plan's passes for its finished product and raw material:
    // the pass count searched (or the given count when above 0), shapes,
    // reductions and sections; says on the project output whether the plan
    // can be rolled. False without a plan.
    bool GenerateCalibrationPlan(int passes = 0);
    // After the user agreed: the passes designed again for the finished
    // part and the raw material as they are, or, while the plan holds no
    // finished part of the user's, the default plan (raw material, a
    // two-station part). False when the user declined or there is no plan.
    bool NewCalibrationPlan();
    // The pass-part buttons: 2462 copy before the finished product, 2463
    // delete (asks first), 2464 copy in place, 2466 and 2467 swap with the
    // next and the previous product. Whether an event was posted.
    bool PassPartCommand(int command);
    // Lists the ".prj" project files of the folder (its sub-folders when the
    // current profile asks) on the project output: how many it found, then
    // each of them up to the profile's file limit. Follows no link out of the
    // folder and keeps the window responsive. Adds no curve; the number of
    // files listed.
    int ScanProjects(const std::string& folder);
    // Asks for the folder (starting at the project's own) and scans it.
    int OnScanProjects();

private:
    // Under the plan lock: the finished-product curve starts where the target curve starts.
    void AlignFinishedCurveWithTarget();
    // Under the plan lock: designs the passes (see GenerateCalibrationPlan);
    // with `chooseRawMaterial`, a raw material that cannot make the part
    // gives way to the smallest bar that holds its largest section. Whether
    // the plan can be rolled.
    bool DesignPlan(CKaliberplan& plan, int passes, bool chooseRawMaterial);
    // Under the plan lock: the project output says what keeps the plan from
    // being rolled, or, after it did so, that it can be rolled again;
    // nothing when that is what it said last.
    void ReportPlanCheck(const CKaliberplan& plan, bool always);
    void OnFinishedPartChanged(CFinishedPartChangedEvent* event);
    void OnPlanRecomputed(CPlanRecomputedEvent* event);
    void OnDocumentChanged(CCADDocExChangedEvent* event);

    // What the project output last said about the plan's rolling (empty:
    // nothing, or that it can be rolled).
    std::string m_reportedPlanCheck;
};
