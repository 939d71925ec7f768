// project_road [--axis x|y|z] [--binary] FILE OUTDIR
//
// Drives one project headless through the document's own commands, stage by
// stage: new project, import FILE, derive its mass distribution, make the
// derived curve the target, create the finished part, set the raw material
// (a round bar of the smallest whole millimetre that holds the finished
// part's largest section) and design the plan by "Create new calibration"
// as the project menu sends it, let
// the worker build the products, build the template sheet, export the
// products and the sheet, write the diagram, save OUTDIR/project.kpf (text
// form unless --binary), close, reopen and compare. Prints one tab-separated
// line per stage: its name, the seconds it took and what it produced; a stage
// whose commands the document does not have yet prints "missing" instead.
// The last line is "ok", or "failed STAGE" for the first stage that failed.
// Output lines of the program go to standard error.
#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/profiles/SExportProfiles.h"
#include "Lumo_Basic/profiles/SMassDisProfile.h"
#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Techno/massdis/CMasListItem.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/massdis/diagram/CMassDisDiagram.h"
#include "Lumo_Techno/massdis/diagram/SMassDisPaintContext.h"
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CCPUpdateThread.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "app/document/CDocManagerCore.h"
#include "app/document/CDocTemplate.h"
#include "app/document/CKestrovaDoc.h"
#include "app/shell/AppCommands.h"
#include "app/shell/DocumentCommands.h"
#include "drawing/export/IgesDrawingFiles.h"
#include "drawing/layout/TemplateLayout.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CPoint2DArray.h"
#include "Lumo_Interface/front/CADFormats.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "render/CTemplateRenderer2D.h"
#include "platform/gfx2d/CImage2D.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kDiagramWidth = 1600;
constexpr int kDiagramHeight = 1000;
// The worker waits a second after the last edit; a plan of many passes
// takes a while to build.
constexpr auto kProductsPatience = std::chrono::minutes(10);
// "Create new calibration" of the project menu.
constexpr int kNewCalibrationCommand = 32031;

enum class StageResult { Done, Missing, Failed };

struct SStageOutcome {
    StageResult result;
    std::string figures;
};

SStageOutcome Done(std::string figures)
{
    return {StageResult::Done, std::move(figures)};
}
SStageOutcome Failed(std::string why)
{
    return {StageResult::Failed, std::move(why)};
}
[[maybe_unused]] SStageOutcome Missing()
{
    return {StageResult::Missing, {}};
}

int Usage(const char* message)
{
    fmt::print(stderr, "project_road: {}\nusage: project_road [--axis x|y|z] [--binary] FILE OUTDIR\n", message);
    return 2;
}

void ToStandardError(OutputChannel, const std::string& text)
{
    fmt::print(stderr, "{}\n", text);
}

std::string FileFigures(const fs::path& path)
{
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? fmt::format("{} (missing)", path.filename().string())
              : fmt::format("{} {} bytes", path.filename().string(), size);
}

// What a reopened project must give back: the plan, the stored curves and
// the layout node by node, in the form of the file (the text form keeps 13
// digits, the binary form every bit), its line with the time of writing left out.
struct SProjectImage {
    std::string plan;
    std::string layout;
    std::string curves;

    static std::string FormOf(const CArchiveNode* node, bool text)
    {
        if (!node)
            return "(missing)";
        std::string form = CArchive2::SaveToString(*node, text ? CArchive2::modeText : CArchive2::modeBinary);
        if (const size_t at = form.find("# Time of creation"); text && at != std::string::npos)
            form.erase(at, form.find('\n', at) - at);
        return form;
    }

    // The nodes of a project file's tree.
    static SProjectImage OfTree(const CArchiveNode& root, bool text)
    {
        return {FormOf(root.GetChild("calibration"), text), FormOf(root.GetChild("2DDrawing"), text),
                FormOf(root.GetChild("massdistribution"), text)};
    }

    // The nodes a save of the document would write now.
    static SProjectImage Of(CKestrovaDoc& doc, bool text)
    {
        CCPOwnerGuard lock(&doc);
        CArchiveNode root;
        if (doc.GetPlan())
            doc.GetPlan()->WriteText(root);
        doc.GetTemplateSheet().GetLayout().Save(root.AddChild("2DDrawing"));
        if (doc.GetMassDistribution())
            doc.GetMassDistribution()->WriteText(root);
        return OfTree(root, text);
    }
};

class CProjectRoad {
public:
    CProjectRoad(std::string file, fs::path outDir, char axis, bool binary)
        : m_file(std::move(file)), m_outDir(std::move(outDir)), m_axis(axis), m_binary(binary)
    {
        m_manager.AddTemplate(CKestrovaDoc::CreateDocTemplate());
        m_manager.InstallHooks();
    }

    int Run()
    {
        const std::vector<std::pair<const char*, std::function<SStageOutcome()>>> stages = {
            {"new", [this] { return New(); }},
            {"import", [this] { return Import(); }},
            {"derive", [this] { return Derive(); }},
            {"target", [this] { return Target(); }},
            {"finished", [this] { return Finished(); }},
            {"plan", [this] { return Plan(); }},
            {"products", [this] { return Products(); }},
            {"sheet", [this] { return Sheet(); }},
            {"export", [this] { return Export(); }},
            {"diagram", [this] { return Diagram(); }},
            {"save", [this] { return Save(); }},
            {"close", [this] { return Close(); }},
            {"reopen", [this] { return Reopen(); }},
        };
        for (const auto& [name, stage] : stages) {
            const auto start = std::chrono::steady_clock::now();
            SStageOutcome outcome;
            try {
                outcome = stage();
            } catch (const std::exception& e) {
                outcome = Failed(e.what());
            }
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (outcome.result == StageResult::Missing) {
                fmt::print("{}\tmissing\n", name);
            } else {
                fmt::print("{}\t{:.3f}\t{}\n", name, seconds, outcome.figures);
            }
            std::fflush(stdout);
            if (outcome.result == StageResult::Failed) {
                fmt::print("failed {}\n", name);
                return 1;
            }
        }
        fmt::print("ok\n");
        return 0;
    }

private:
    SStageOutcome New()
    {
        m_doc = dynamic_cast<CKestrovaDoc*>(m_manager.NewDocument());
        if (!m_doc)
            return Failed("no document");
        m_doc->SetSaveAsText(!m_binary);
        CCPOwnerGuard lock(m_doc);
        return Done(fmt::format("document {}\tproducts {}", m_doc->GetDocumentId(),
                                m_doc->GetPlan() ? m_doc->GetPlan()->GetProductCount() : 0));
    }

    SStageOutcome Import()
    {
        if (!m_doc->ImportCAD(m_file, 0, true) || !m_doc->GetGeometry())
            return Failed("not imported");
        const CGroupArray& geometry = *m_doc->GetGeometry();
        return Done(fmt::format("{}\tsurfaces {}\ttriangles {}", fs::path(m_file).filename().string(),
                                geometry.Count(GT_SURFACE_FAMILY), geometry.CountActiveTriangles()));
    }

    SStageOutcome Derive()
    {
        lumo::SMassDisProfile& profile = GetMassDisProfiles().GetCurrent();
        profile.scheme = 1;
        profile.symmetry = 15;
        profile.autoDirection = m_axis == 0;
        if (m_axis != 0) {
            profile.mainDirection = m_axis - 'x' + 1;
            profile.forgeDirection = m_axis == 'z' ? 2 : 3;
        }
        const std::vector<int> made = m_doc->DeriveMassDistribution();
        if (made.empty())
            return Failed("no curve");
        CCPOwnerGuard lock(m_doc);
        CMasListArray& curves = m_doc->GetMassDistribution()->GetCurves();
        const int index = curves.IndexOfId(made.front());
        if (index < 0)
            return Failed("the curve went");
        CMasListItem& curve = curves[index];
        curve.UpdatePoints(true);
        m_derivedId = curve.GetId();
        const CPoint2DArray& points = curve.GetComputedPoints();
        double areaMax = 0.0;
        for (const CPoint2D& p : points)
            areaMax = std::max(areaMax, p.y);
        return Done(fmt::format("curves {}\tpoints {}\tlength {:.3f} mm\tlargest area {:.3f} mm2\tvolume {:.3f} mm3",
                                made.size(), points.GetSize(),
                                points.IsEmpty() ? 0.0 : points.Points().back().x - points.Points().front().x,
                                areaMax, curve.GetHeader().volume));
    }

    SStageOutcome Target()
    {
        if (!m_doc->MakeTargetCurve(m_derivedId))
            return Failed("no target");
        return Done(fmt::format("curve {}", m_derivedId));
    }

    SStageOutcome Finished()
    {
        if (!m_doc->OnCreateFinishedProduct())
            return Failed("no finished part");
        CCPOwnerGuard lock(m_doc);
        const CWalzprodukt* finished = m_doc->GetPlan()->GetFinishedProduct();
        return Done(fmt::format("stations {}\tlength {:.3f} mm", finished ? finished->GetCount() : 0,
                                finished ? finished->GetTotalLength() : 0.0));
    }

    // The raw material as a user sets it on its page, then the plan designed
    // for it by the project menu's "Create new calibration" (its question
    // answered yes).
    SStageOutcome Plan()
    {
        if (!SetRawMaterialForThePart())
            return Failed("no raw material");
        CCommandTable commands;
        AddDocumentCommands(commands, *m_doc, {});
        const CCommandTable::Handler* newCalibration = commands.Find(CommandId(kNewCalibrationCommand));
        if (!newCalibration)
            return Failed("no command");
        SetMessageBoxCallback([](const std::string&, unsigned) { return IDOK; });
        (*newCalibration)(CommandId(kNewCalibrationCommand));
        SetMessageBoxCallback(nullptr);
        CCPOwnerGuard lock(m_doc);
        const CKaliberplan& plan = *m_doc->GetPlan();
        const auto [smallest, largest] = DesignedReductions(plan);
        return Done(fmt::format("products {}\tpasses {}\treductions {:.1f}..{:.1f} %", plan.GetProductCount(),
                                plan.lastProduct, smallest * 100.0, largest * 100.0));
    }

    // A round bar of the smallest whole millimetre whose area is at least
    // the finished product's largest section, applied as the raw material's
    // page applies a typed size.
    bool SetRawMaterialForThePart()
    {
        CCPOwnerGuard lock(m_doc);
        CKaliberplan* plan = m_doc->GetPlan();
        const CWalzprodukt* finished = plan ? plan->GetFinishedProduct() : nullptr;
        if (!finished || !plan->rawMaterial)
            return false;
        double largest = 0.0;
        for (int j = 0; j < finished->GetCount(); ++j)
            if (const CWalzposition* position = finished->GetAt(j); position && position->GetSection())
                largest = std::max(largest, position->GetSection()->data.productArea);
        SRawMaterialData values = plan->rawMaterial->values;
        values.type = 1;
        values.size = std::max(1.0, std::ceil(std::sqrt(4.0 * largest / std::numbers::pi) - 1e-9));
        plan->rawMaterial->ApplyChanges(values);
        m_doc->NoteUserEdit();
        return true;
    }

    // The smallest and largest reduction of the pass sections (products 1 to
    // n) at the positions the shape search designs (2 to k - 1).
    static std::pair<double, double> DesignedReductions(const CKaliberplan& plan)
    {
        double smallest = 0.0, largest = 0.0;
        bool any = false;
        const CWalzprodukt* finished = plan.GetFinishedProduct();
        const int k = finished ? finished->GetCount() : 0;
        for (int i = 1; i <= plan.lastProduct; ++i)
            for (int j = 2; j < k; ++j) {
                const CWalzposition* before = plan.GetPosition(i - 1, j);
                const CWalzposition* after = plan.GetPosition(i, j);
                if (!before || !after || !before->GetSection() || !after->GetSection() ||
                    !(before->GetSection()->data.productArea > 0.0))
                    continue;
                const double r = 1.0 - after->GetSection()->data.productArea / before->GetSection()->data.productArea;
                smallest = any ? std::min(smallest, r) : r;
                largest = any ? std::max(largest, r) : r;
                any = true;
            }
        return {smallest, largest};
    }

    // Waits until the worker has built everything the plan asks for.
    SStageOutcome Products()
    {
        m_doc->StampLastChange();
        const auto deadline = std::chrono::steady_clock::now() + kProductsPatience;
        for (;;) {
            {
                CCPOwnerGuard lock(m_doc);
                CKaliberplan* plan = m_doc->GetPlan();
                if (!plan)
                    return Failed("no plan");
                if (plan->changeBits == 0) {
                    const int curves = m_doc->GetMassDistribution() ? m_doc->GetMassDistribution()->GetCurveCount() : 0;
                    const int bodies = plan->productBodies ? plan->productBodies->GetSize() : 0;
                    return Done(fmt::format("products {}\tbodies {}\tcurves {}", plan->GetProductCount(), bodies,
                                            curves));
                }
            }
            if (std::chrono::steady_clock::now() > deadline)
                return Failed("the worker built nothing");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    SStageOutcome Sheet()
    {
        m_doc->GetTemplateSheet().RemoveAllChildren();
        if (!m_doc->GetTemplateDrawing())
            return Failed("no sheet");
        const size_t templates = m_doc->GetTemplateSheet().Children().size();
        const uint32_t pages = m_doc->LayOutTemplateSheet();
        if (pages == 0)
            return Failed("no page");
        return Done(fmt::format("pages {}\ttemplates {}", pages, templates));
    }

    SStageOutcome Export()
    {
        lumo::S3DExportProfile& profile = Get3DExportProfiles().GetCurrent();
        profile.elements = 3; // the rolled products, warm
        profile.newFile = false;
        profile.exportSolid = 1; // each product as a closed solid, caps and all
        std::string figures;
        for (const char* name : {"products.stp", "products.stl", "products.igs"}) {
            const fs::path path = m_outDir / name;
            if (!m_doc->Export3D(path.string(), 0))
                return Failed(std::string("not written: ") + name);
            figures += (figures.empty() ? "" : "\t") + FileFigures(path);
        }
        const fs::path sheet = m_outDir / "sheet.igs";
        if (!m_doc->Export2DIges(sheet.string()))
            return Failed("sheet not written");
        const uint32_t pages = m_doc->GetTemplateSheet().GetPageCount();
        for (uint32_t p = 0; p < pages; ++p)
            figures += "\t" + FileFigures(IgesPageFileName(sheet.string(), static_cast<int>(p), static_cast<int>(pages)));
        return Done(figures);
    }

    SStageOutcome Diagram()
    {
        CImage2D image(kDiagramWidth, kDiagramHeight);
        CGraphics2D graphics(image);
        CMassDisDiagram diagram(m_doc->GetDocumentId());
        SMassDisPaintContext context;
        context.graphics = &graphics;
        context.pageWidth = kDiagramWidth;
        context.pageHeight = kDiagramHeight;
        {
            CCPOwnerGuard lock(m_doc);
            diagram.Draw(context);
        }
        const fs::path path = m_outDir / "diagram.png";
        std::string error;
        if (!image.SavePng(path.string(), &error))
            return Failed(error);
        const fs::path pdf = m_outDir / "sheet.pdf";
        const int pages = m_doc->PrintSheetToPdf(pdf.string());
        if (pages == 0)
            return Failed("no sheet.pdf");
        return Done(fmt::format("{}\t{}\tpages {}", FileFigures(path), FileFigures(pdf), pages));
    }

    SStageOutcome Save()
    {
        const fs::path path = m_outDir / "project.kpf";
        if (!m_manager.SaveDocument(*m_doc, path.string()))
            return Failed("not saved");
        CArchiveNode root;
        CArchive2(path).Load(root);
        m_saved = SProjectImage::OfTree(root, !m_binary);
        return Done(fmt::format("{}\t{}", FileFigures(path), m_binary ? "binary" : "text"));
    }

    SStageOutcome Close()
    {
        m_manager.CloseDocument(*m_doc);
        m_doc = nullptr;
        return Done(fmt::format("documents {}", m_manager.GetDocuments().size()));
    }

    SStageOutcome Reopen()
    {
        auto* doc = dynamic_cast<CKestrovaDoc*>(m_manager.OpenDocument((m_outDir / "project.kpf").string()));
        if (!doc)
            return Failed("not opened");
        // What was read, before the worker rebuilds anything of it.
        if (doc->GetWorker())
            doc->GetWorker()->Suspend();
        const SProjectImage read = SProjectImage::Of(*doc, !m_binary);
        if (doc->GetWorker())
            doc->GetWorker()->Resume();
        std::string differences;
        if (read.plan != m_saved.plan)
            differences += " plan";
        if (read.curves != m_saved.curves)
            differences += " curves";
        if (read.layout != m_saved.layout)
            differences += " layout";
        int curves = 0;
        {
            CCPOwnerGuard lock(doc);
            curves = doc->GetMassDistribution()->GetCurveCount();
        }
        // The part read again from its file with the project, counted as the import counts it.
        const int surfaces = doc->GetGeometry() ? doc->GetGeometry()->Count(GT_SURFACE_FAMILY) : 0;
        m_manager.CloseDocument(*doc);
        if (!differences.empty())
            return Failed("differs in" + differences);
        return Done(fmt::format("curves {}\tsurfaces {}\tplan, curves and layout as saved", curves, surfaces));
    }

    std::string m_file;
    fs::path m_outDir;
    char m_axis;
    bool m_binary;
    CDocManagerCore m_manager;
    CKestrovaDoc* m_doc = nullptr;
    int m_derivedId = 0;
    SProjectImage m_saved;
};

} // namespace

int main(int argc, char** argv)
{
    char axis = 0;
    bool binary = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--axis" && i + 1 < argc) {
            const std::string_view v = argv[++i];
            if (v != "x" && v != "y" && v != "z")
                return Usage("the axis is x, y or z");
            axis = v[0];
        } else if (arg == "--binary") {
            binary = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage("unknown option");
        } else {
            positional.emplace_back(arg);
        }
    }
    if (positional.size() != 2)
        return Usage("a file and an output folder");
    std::error_code ec;
    fs::create_directories(positional[1], ec);
    if (ec)
        return Usage("the output folder cannot be made");
    SetOutputCallback(&ToStandardError);
    // The commands run here, as on the program's window thread: their
    // questions are answered by this thread.
    MarkUIThread();
    RegisterCADFormats();
    // The sheet's drawings paint through the renderer's 2D path, as in the program.
    InstallTemplateRenderer2D();
    CProjectRoad road(positional[0], positional[1], axis, binary);
    return road.Run();
}
