// The project file: what a save writes, what an open reads back (the nodes,
// both archive forms, the Part's optional nodes), and files that cannot be
// read or written.
#include "DocTestSupport.h"

#include "Lumo_Basic/exception/CArchive2Exception.h"
#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "app/document/ProjectFile.h"
#include "drawing/layout/TemplateLayout.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "geometry/core/CVertexArray.h"

#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>

using namespace doctest;

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

CArchiveNode LoadTree(const std::string& path)
{
    CArchiveNode root;
    CArchive2(path).Load(root);
    return root;
}

// A subtree in one archive form, for comparing it value by value (the text
// form's line with its time of writing left out): the text form keeps 13
// significant digits, the binary form every bit.
std::string WithoutTimeLine(std::string form)
{
    if (const size_t at = form.find("# Time of creation"); at != std::string::npos && at < 64)
        form.erase(at, form.find('\n', at) - at);
    return form;
}

std::string FormOf(const CArchiveNode* node, bool text)
{
    if (!node)
        return "(missing)";
    return WithoutTimeLine(CArchive2::SaveToString(*node, text ? CArchive2::modeText : CArchive2::modeBinary));
}

std::string PlanForm(CKestrovaDoc& doc, bool text)
{
    CCPOwnerGuard lock(&doc);
    CArchiveNode root;
    doc.GetPlan()->WriteText(root);
    return FormOf(root.GetChild("calibration"), text);
}

std::string LayoutForm(const TemplateLayout& layout, bool text)
{
    CArchiveNode node;
    layout.Save(node);
    return FormOf(&node, text);
}

struct SCurveSummary {
    int32_t type;
    std::string name;
    std::vector<CPoint2D> points;
};

// The curves of the types a project file stores, or of all types.
std::vector<SCurveSummary> Curves(CKestrovaDoc& doc, bool storedOnly = true)
{
    CCPOwnerGuard lock(&doc);
    std::vector<SCurveSummary> out;
    for (const CMasListItem& c : doc.GetMassDistribution()->GetCurves())
        if (!storedOnly || IsStoredCurveType(c.GetType()))
            out.push_back({c.GetType(), c.GetHeader().name, c.GetRawPoints().Points()});
    return out;
}

class ProjectFile : public ProjectTest {
protected:
    // A project with imported geometry, curves of the stored and the derived
    // types, a plan of three passes and a layout of its own.
    CKestrovaDoc* FilledProject(int passes = 3)
    {
        CKestrovaDoc* doc = NewProject();
        if (!doc)
            return nullptr;
        doc->SetGeometry(std::make_unique<CGroupArray>("imported part"));
        CCPOwnerGuard lock(doc);
        BuildPlan(*doc->GetPlan(), passes);
        CMassenverteilung& md = *doc->GetMassDistribution();
        md.AppendCurve(MakeCurve(md, MCT_PLAIN, "imported", 1.0));
        md.AppendCurve(MakeCurve(md, MCT_TARGET, "target", 0.8));
        for (const int32_t type : std::initializer_list<int32_t>{MCT_FINISHED, MCT_BILLET, MCT_BILLET + 1, MCT_BILLET + 2, MCT_BILLET + 3})
            md.AppendCurve(MakeCurve(md, type, "derived", 2.0));
        // A spine line as the spine-line page imports or digitises it.
        CVertexArray spine;
        for (const CVertex& p : {CVertex(0.0, 0.0, 0.0), CVertex(40.0, 5.5, 0.25), CVertex(90.0, -3.0, 1.0)})
            spine.Add(p);
        md.SetSpine(spine, {0.0, 12.5, 0.0});
        TemplateLayout& layout = doc->GetTemplateSheet().GetLayout();
        layout.layout = LAYOUT_ROLLER_PRODUCTS_WARM;
        layout.landscape = false;
        layout.texts.texts[1] = "Welle 7";
        return doc;
    }

    // A saved filled project; its path, plan, curves and layout (plan and
    // layout in the form of the file).
    void SaveFilled(bool text, std::string& path, std::string& plan, std::vector<SCurveSummary>& curves,
                    std::string& layout, int passes = 3)
    {
        CKestrovaDoc* doc = FilledProject(passes);
        ASSERT_NE(doc, nullptr);
        doc->SetSaveAsText(text);
        path = PathOf(text ? "text.kpf" : "binary.kpf");
        ASSERT_TRUE(m_manager.SaveDocument(*doc, path));
        plan = PlanForm(*doc, text);
        curves = Curves(*doc);
        layout = LayoutForm(doc->GetTemplateSheet().GetLayout(), text);
        m_manager.CloseDocument(*doc);
    }
};

TEST_F(ProjectFile, ASavedProjectReopensNodeByNodeInEitherForm)
{
    RecordingHost host;
    for (const bool text : {true, false}) {
        SCOPED_TRACE(text ? "text" : "binary");
        std::string path, plan;
        std::vector<SCurveSummary> curves;
        std::string layout;
        const int64_t before = std::time(nullptr);
        SaveFilled(text, path, plan, curves, layout);

        // The file: the form asked for, five nodes (the sketch's too) and no
        // values at the root.
        const CArchiveNode root = LoadTree(path);
        EXPECT_TRUE(FormOf(&root, text) == WithoutTimeLine(ReadBytes(path)));
        std::vector<std::string> names;
        for (const auto& [name, child] : root.m_children)
            names.push_back(std::string(name));
        EXPECT_EQ(names,
                  (std::vector<std::string>{"2DDrawing", "calibration", "header", "massdistribution", "sketcher"}));
        EXPECT_TRUE(root.m_values.empty());
        const CArchiveNode& header = *root.GetChild("header");
        EXPECT_EQ(header.GetString("identification"), "KT");
        EXPECT_EQ(header.GetString("software"), "Kestrova");
        EXPECT_EQ(header.GetString("ProductVersion"), "1.1.0.3");
        EXPECT_FALSE(header.GetString("copyright").empty());
        EXPECT_EQ(header.GetString("projectname"), path);
        EXPECT_GE(header.GetTime("createtime", 0), before - 60); // the text form keeps minutes
        EXPECT_TRUE(FormOf(root.GetChild("calibration"), text) == plan);
        // Only the curves of the stored types; the others come from the plan.
        EXPECT_EQ(root.GetChild("massdistribution")->m_children.size(), 2u);

        CKestrovaDoc* doc = Open(path);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetTitle(), text ? "text.kpf" : "binary.kpf");
        EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "Project " + doc->GetTitle() + " loaded"));
        EXPECT_TRUE(PlanForm(*doc, text) == plan);
        EXPECT_TRUE(LayoutForm(doc->GetTemplateSheet().GetLayout(), text) == layout);
        const std::vector<SCurveSummary> read = Curves(*doc);
        ASSERT_EQ(read.size(), 2u);
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].type, curves[i].type);
            EXPECT_EQ(read[i].name, curves[i].name);
            ASSERT_EQ(read[i].points.size(), curves[i].points.size());
            // The text form writes 13 significant digits, the binary form every bit.
            const double tolerance = text ? 1e-12 : 0.0;
            for (size_t k = 0; k < read[i].points.size(); ++k) {
                EXPECT_NEAR(read[i].points[k].x, curves[i].points[k].x, tolerance * 200.0);
                EXPECT_NEAR(read[i].points[k].y, curves[i].points[k].y, tolerance * 1000.0);
            }
        }

        // The spine line, corner by corner with its radii.
        {
            CCPOwnerGuard lock(doc);
            const CMassenverteilung& md = *doc->GetMassDistribution();
            ASSERT_NE(md.GetSpinePoints(), nullptr) << "the spine line was read back";
            ASSERT_EQ(md.GetSpinePoints()->GetSize(), 3);
            EXPECT_DOUBLE_EQ((*md.GetSpinePoints())[1].x, 40.0);
            EXPECT_DOUBLE_EQ((*md.GetSpinePoints())[1].y, 5.5);
            EXPECT_DOUBLE_EQ((*md.GetSpinePoints())[2].z, 1.0);
            EXPECT_EQ(md.GetCornerRadii(), (std::vector<double>{0.0, 12.5, 0.0}));
            EXPECT_NE(md.GetSpineCurve(), nullptr) << "and its curve rebuilt";
        }

        // The worker derives the plan's curves again: one per product, the
        // finished product's among them.
        RunWorkerPass();
        const std::vector<SCurveSummary> derived = Curves(*doc, false);
        int planCurves = 0;
        bool finished = false;
        for (const SCurveSummary& c : derived) {
            planCurves += IsPassPlanCurveType(c.type) && c.type != MCT_TARGET;
            finished |= c.type == MCT_FINISHED;
        }
        EXPECT_EQ(planCurves, 4);
        EXPECT_TRUE(finished);
        m_manager.CloseDocument(*doc);
    }
}

TEST_F(ProjectFile, OptionalNodesAndForeignHeadersOpenLikeAnyOtherFile)
{
    std::string path, plan;
    std::vector<SCurveSummary> curves;
    std::string layout;
    SaveFilled(false, path, plan, curves, layout);
    const CArchiveNode saved = LoadTree(path);

    struct Case {
        const char* name;
        std::function<void(CArchiveNode&)> change;
        size_t curves;
        uint32_t layout;
    };
    const Case cases[] = {
        {"missing header", [](CArchiveNode& r) { r.m_children.erase("header"); }, 2, LAYOUT_ROLLER_PRODUCTS_WARM},
        {"missing 2DDrawing", [](CArchiveNode& r) { r.m_children.erase("2DDrawing"); }, 2,
         LAYOUT_CALIBRATION_PLAN_COLD},
        {"missing massdistribution", [](CArchiveNode& r) { r.m_children.erase("massdistribution"); }, 0,
         LAYOUT_ROLLER_PRODUCTS_WARM},
        {"other software",
         [](CArchiveNode& r) {
             r.GetChild("header")->SetString("software", "Someone else's");
             r.GetChild("header")->SetString("ProductVersion", "0.1");
         },
         2, LAYOUT_ROLLER_PRODUCTS_WARM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArchiveNode root = saved;
        c.change(root);
        const std::string casePath = PathOf(std::string(c.name) + ".kpf");
        CArchive2(casePath).Save(root, CArchive2::modeBinary);
        CKestrovaDoc* doc = Open(casePath);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(Curves(*doc).size(), c.curves);
        EXPECT_EQ(doc->GetTemplateSheet().GetLayout().layout, c.layout);
        EXPECT_TRUE(PlanForm(*doc, false) == plan);
        m_manager.CloseDocument(*doc);
    }
}

TEST_F(ProjectFile, AFileThatCannotBeReadFailsWithItsNameAndLeavesNothingOpen)
{
    std::string path, plan;
    std::vector<SCurveSummary> curves;
    std::string layout;
    SaveFilled(false, path, plan, curves, layout);
    const std::string bytes = ReadBytes(path);
    // A text project whose plan was made in a year its text form cannot
    // write: opened, it could never be saved as text again.
    std::string textPath, textPlan;
    SaveFilled(true, textPath, textPlan, curves, layout);
    std::string farYear = ReadBytes(textPath);
    const std::size_t stamp = farYear.find("creationtime = time(");
    ASSERT_NE(stamp, std::string::npos);
    farYear.replace(stamp + 20, 4, "10000");
    // The same plan in the binary form, its creation time's seconds moved to
    // the middle of the year 10000 (wherever the clock is set).
    std::string farYearBinary = bytes;
    const std::string timeEntry = std::string("creationtime") + '\x0A' + std::string(3, '\0');
    const std::size_t seconds = farYearBinary.find(timeEntry);
    ASSERT_NE(seconds, std::string::npos);
    std::uint64_t year10000 = 253402300800ull + 180ull * 86400ull;
    for (int k = 0; k < 8; ++k, year10000 >>= 8)
        farYearBinary[seconds + timeEntry.size() + std::size_t(k)] = char(year10000 & 0xFF);

    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"empty.kpf", ""},
        {"garbage.kpf", "this is no project\x01\x02"},
        {"half.kpf", bytes.substr(0, bytes.size() / 2)},
        {"year10000.kpf", farYear},
        {"year10000_binary.kpf", farYearBinary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputRecorder::Clear();
        const std::string casePath = PathOf(c.name);
        WriteBytes(casePath, c.content);
        EXPECT_EQ(Open(casePath), nullptr);
        EXPECT_TRUE(m_manager.GetDocuments().empty());
        EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, casePath));
    }

    OutputRecorder::Clear();
    const std::string missing = PathOf("missing.kpf");
    EXPECT_EQ(Open(missing), nullptr);
    EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "File not found: " + missing));
    EXPECT_TRUE(OutputRecorder::Has(OUTPUT_PROJECT, "Could not open/create document"));

    // The project opens as before: no lock or worker of a failed open is left.
    CKestrovaDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(PlanForm(*doc, false) == plan);
}

TEST_F(ProjectFile, EveryCutOfAProjectFileOpensOrFailsCleanly)
{
    for (const bool text : {false, true}) {
        SCOPED_TRACE(text ? "text" : "binary");
        std::string path, plan;
        std::vector<SCurveSummary> curves;
        std::string layout;
        SaveFilled(text, path, plan, curves, layout, 1);
        const std::string bytes = ReadBytes(path);
        // Every 64th cut through what an open does under the plan lock; a
        // few of them through the whole open and close of a document.
        for (size_t size = 0; size < bytes.size(); size += 64) {
            CArchiveNode root;
            try {
                CArchive2("cut.kpf").LoadFromMemory(bytes.data(), size, root);
            } catch (const CArchive2Exception&) {
                continue;
            }
            CKaliberplan readPlan;
            CMassenverteilung readCurves(1);
            TemplateLayout readLayout;
            ReadProjectTree(root, readPlan, readCurves, readLayout);
        }
        const std::string cutPath = PathOf("cut.kpf");
        for (size_t size = 0; size < bytes.size(); size += bytes.size() / 7) {
            WriteBytes(cutPath, bytes.substr(0, size));
            if (CDocumentBase* doc = m_manager.OpenDocument(cutPath))
                m_manager.CloseDocument(*doc);
            ASSERT_TRUE(m_manager.GetDocuments().empty()) << size;
        }
    }
}

// A section with asymmetric halves whose top does not fit its contour (a
// fuzz find) ended the program when its contour was built: a project holding
// such sections opens, and their contours build.
TEST_F(ProjectFile, SectionsWhoseAsymmetricTopDoesNotFitOpenAndBuild)
{
    std::string path, plan;
    std::vector<SCurveSummary> curves;
    std::string layout;
    SaveFilled(false, path, plan, curves, layout, 1);
    CArchiveNode section;
    const std::string found = ReadBytes(std::string(KESTROVA_FIXTURES) +
                                        "/../fuzz/corpus/crosssection/asymmetric_halves_fillet_past_the_contour.bin");
    CArchive2("section").LoadFromMemory(found.data(), found.size(), section);
    ASSERT_NE(section.GetChild("crosssection"), nullptr);

    CArchiveNode root = LoadTree(path);
    int replaced = 0;
    CArchiveNodeArray* products = root.GetChild("calibration")->GetValue("rollproductarray")->GetNodeArray();
    ASSERT_NE(products, nullptr);
    for (CArchiveNode& product : *products)
        if (CArchiveNodeArray* positions = product.GetChild("rollproduct")->GetValue("rollpositionarray")->GetNodeArray())
            for (CArchiveNode& position : *positions)
                if (CArchiveNode* cs = position.GetChild("crosssection")) {
                    *cs = *section.GetChild("crosssection");
                    ++replaced;
                }
    ASSERT_GT(replaced, 0);
    const std::string asymmetric = PathOf("asymmetric.kpf");
    CArchive2(asymmetric).Save(root, CArchive2::modeBinary);

    CKestrovaDoc* doc = Open(asymmetric);
    ASSERT_NE(doc, nullptr);
    CCPOwnerGuard lock(doc);
    CKaliberplan& read = *doc->GetPlan();
    int built = 0;
    for (int i = 0; i < read.GetProductCount(); ++i)
        for (int k = 0; k < read.GetProduct(i)->GetCount(); ++k)
            if (CQuerschnitt* cs = read.GetProduct(i)->GetAt(k)->GetSection()) {
                EXPECT_NO_THROW(cs->UpdateProductContour());
                EXPECT_NO_THROW(cs->UpdateGrooveContour());
                ++built;
            }
    EXPECT_GT(built, 0);
}

TEST_F(ProjectFile, ASaveThatFailsKeepsThePathTheFlagAndTheOldFile)
{
    CKestrovaDoc* doc = FilledProject();
    ASSERT_NE(doc, nullptr);
    const std::string path = PathOf("kept.kpf");
    ASSERT_TRUE(m_manager.SaveDocument(*doc, path));
    const std::string before = ReadBytes(path);
    {
        CCPOwnerGuard lock(doc);
        doc->GetMassDistribution()->AppendCurve(MakeCurve(*doc->GetMassDistribution(), MCT_PLAIN, "later", 3.0));
    }
    doc->SetModifiedFlag();

    // The path of a file below a file, and a folder where the file should be.
    WriteBytes(PathOf("plain"), "x");
    fs::create_directories(PathOf("folder.kpf"));
    for (const std::string& target : {PathOf("plain/new.kpf"), PathOf("folder.kpf")}) {
        SCOPED_TRACE(target);
        OutputRecorder::Clear();
        EXPECT_FALSE(m_manager.SaveDocument(*doc, target));
        EXPECT_EQ(doc->GetPathName(), path);
        EXPECT_EQ(doc->GetTitle(), "kept.kpf");
        EXPECT_TRUE(doc->IsModified());
        EXPECT_TRUE(OutputRecorder::Has(OUTPUT_APPLICATION, "Error while storing project settings: "));
        EXPECT_TRUE(OutputRecorder::Has(OUTPUT_APPLICATION, target));
    }
    EXPECT_EQ(ReadBytes(path), before);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(m_dir))
        ++entries;
    EXPECT_EQ(entries, 3u); // kept.kpf, plain, folder.kpf: no temporary file left behind
}

} // namespace
