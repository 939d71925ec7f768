// The calibration plan designed in the window, as a user makes it from a
// real part: import, CAD Based Mass Data, a target sketched with the mouse
// in the diagram, Create Finished Product, the raw material's size typed
// into its page. The plan then has its passes, every pass within the
// reductions its shapes allow, the chain ends at the finished part with
// constant volume, and the information page, the bodies and the sheet show
// the passes. A raw material far too small is said so, with what to change.

#include "tests/app/ui/WindowTestSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/WxTestApp.h"

#include "app/document/CKestrovaDoc.h"
#include "app/document/SInfoViewContext.h"
#include "app/explorer/CExplorerPaneCore.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/pages/CSelectedFinishedPartItem.h"
#include "app/pages/CSelectedRawMaterial.h"
#include "app/shell/AppCommands.h"
#include "app/shell/COutputModel.h"
#include "app/ui/CADViewFactory.h"
#include "app/ui/CCADViewWindow.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CDocNotebook.h"
#include "app/ui/CExplorerPanel.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/COutputWnd.h"
#include "app/ui/CPropertiesWnd.h"
#include "app/view/CCADViewEx.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/profiles/SMassDisProfile.h"
#include "Lumo_Basic/util/NumberText.h"
#include "Lumo_Dialog/api/RowValue.h"
#include "Lumo_Dialog/grid/CWxGridAdapter.h"
#include "Lumo_Techno/massdis/CMasListItem.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/massdis/diagram/CMassDisDiagram.h"
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CCPOwner.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "drawing/sheet/C2DTemplate.h"
#include "drawing/sheet/C2DTemplateContainer.h"
#include "drawing/templates/CSchablone.h"
#include "drawing/templates/TemplateRoles.h"
#include "drawing/templates/TemplateKind.h"
#include "drawing/widgets/C2DContainer.h"
#include "drawing/widgets/C2DLabel.h"
#include "drawing/widgets/C2DTable.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/surfaces/CSurface.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

using namespace wxtest;

// The helpers are named apart: the window tests are compiled several files to a unit.
namespace passdesign_window {

namespace fs = std::filesystem;

constexpr int kImportCad = 33414;
constexpr int kDerive = 20665;
constexpr int kSketchTarget = 20655;
constexpr int kCreateFinished = 20668;
constexpr std::uint32_t kPositionTableColumns = 10;

template <class F> auto WithPlan(CKestrovaDoc& doc, F read)
{
    CCPOwnerGuard lock(&doc);
    return read(*doc.GetPlan(), *doc.GetMassDistribution());
}

class CCadViewsOn {
public:
    CCadViewsOn() { InstallCADViewFactory(); }
    ~CCadViewsOn() { CChildFrame::SetViewFactory({}); }
    CCadViewsOn(const CCadViewsOn&) = delete;
    CCadViewsOn& operator=(const CCadViewsOn&) = delete;
};

CCADViewWindow* ViewWindowOf(CKestrovaDoc& doc)
{
    CChildFrame* child = Frame().GetNotebook()->FindChild(&doc);
    return child ? dynamic_cast<CCADViewWindow*>(child->GetViewWindow()) : nullptr;
}

bool SelectInExplorer(CKestrovaDoc& doc, std::uint32_t entry, int index1 = -1, int index2 = -1)
{
    SSelectionIdent ident = MakeEntryIdent(entry, static_cast<std::uint32_t>(doc.GetDocumentId()));
    ident.index1 = index1;
    ident.index2 = index2;
    CExplorerPaneCore& explorer = Frame().GetExplorer()->GetCore();
    explorer.SelectIdent(ident); // opens the folders above the entry
    Pump();
    const bool found = explorer.SelectIdent(ident);
    Pump();
    return found;
}

// Clicks with the real pointer at these diagram values (mm along the part,
// mm2), then ends the sketch with the right button, as a user sketches.
void SketchTarget(CCADViewWindow& window, const std::vector<std::pair<double, double>>& points)
{
    CMassDisDiagram* diagram = window.View().GetDiagram();
    ASSERT_NE(diagram, nullptr);
    ASSERT_NE(diagram->GetScaleX(), 0.0) << "the diagram was drawn";
    const double scale = window.GetContentScaleFactor();
    wxUIActionSimulator mouse;
    auto at = [&](double x, double y) {
        const wxPoint client(static_cast<int>(std::lround(diagram->ToPixelX(x) / scale)),
                             static_cast<int>(std::lround(diagram->ToPixelY(y) / scale)));
        return window.ClientToScreen(client);
    };
    for (const auto& [x, y] : points) {
        mouse.MouseMove(at(x, y));
        Pump();
        mouse.MouseClick(wxMOUSE_BTN_LEFT);
        Pump();
    }
    mouse.MouseClick(wxMOUSE_BTN_RIGHT);
    Pump();
}

// The reductions of pass i at the designed positions (2 .. k - 1) outside
// the pass's limits, as "pass i, no. j: r (min..max)".
std::vector<std::string> ReductionsOutOfLimits(const CKaliberplan& plan)
{
    std::vector<std::string> wrong;
    const int k = plan.GetFinishedProduct()->GetCount();
    for (int i = 1; i <= plan.lastProduct; ++i)
        for (int j = 2; j < k; ++j) {
            const double before = plan.GetPosition(i - 1, j)->GetSection()->data.productArea;
            const double area = plan.GetPosition(i, j)->GetSection()->data.productArea;
            const double r = 1.0 - area / before;
            const auto [minimum, maximum] = plan.GetReductionLimits(i, j);
            if (r < minimum - 1e-6 || r > maximum + 1e-6)
                wrong.push_back("pass " + std::to_string(i) + ", no. " + std::to_string(j + 1) + ": " +
                                std::to_string(r) + " (" + std::to_string(minimum) + ".." + std::to_string(maximum) +
                                ")");
        }
    return wrong;
}

// The information page's labels and its position tables' row counts.
struct SInfoPage {
    std::vector<std::string> labels;
    std::vector<std::string> firstCells; // of every table row
    std::vector<std::uint32_t> positionTableRows;
    std::string passCount;
};

SInfoPage ReadInfoPage(CKestrovaDoc& doc)
{
    C2DContainer page;
    doc.CreateInfoView(page, SInfoViewContext{});
    SInfoPage info;
    for (const C2DContainer::SChild& child : page.Children()) {
        if (auto* label = dynamic_cast<C2DLabel*>(child.widget.get()))
            info.labels.push_back(label->m_text);
        auto* table = dynamic_cast<C2DTable*>(child.widget.get());
        if (!table)
            continue;
        if (table->m_columns == kPositionTableColumns)
            info.positionTableRows.push_back(table->RowCount());
        for (std::uint32_t row = 0; row < table->RowCount(); ++row) {
            const C2DTableCell* first = table->Cell(0, row);
            const auto* caption = first ? dynamic_cast<const C2DLabel*>(first->widget.get()) : nullptr;
            if (caption)
                info.firstCells.push_back(caption->m_text);
            const C2DTableCell* second = table->Cell(1, row);
            const auto* value = second ? dynamic_cast<const C2DLabel*>(second->widget.get()) : nullptr;
            if (caption && value && caption->m_text == "Number of necessary passes:")
                info.passCount = value->m_text;
        }
    }
    return info;
}

// A real part imported and derived in a new project, the diagram in sight.
CKestrovaDoc* DerivedProject(CScriptedPrompt& prompt, const char* file)
{
    if (!Send(ID_FILE_NEW))
        return nullptr;
    CKestrovaDoc* doc = ActiveProject();
    if (!doc)
        return nullptr;
    prompt.Answer((fs::path(KESTROVA_TESTDATA) / file).string());
    if (!Send(CommandId(kImportCad)) || !doc->GetGeometry() || !Send(kDerive))
        return nullptr;
    CCADViewWindow* window = ViewWindowOf(*doc);
    if (!window || window->View().GetViewMode() != 6)
        return nullptr;
    window->Refresh();
    PumpUntil([&] { return window->View().GetDiagram() && window->View().GetDiagram()->GetScaleX() != 0.0; });
    return doc;
}

// The part of tests/data/stl/video_part.stl (areas 1250 to 6140 mm2 along
// x from -250 to 250) as a forging preform a designer sketches over its mass
// distribution: the bar's end, a waist of a third, a collar, a shank.
const std::vector<std::pair<double, double>> kPreform = {
    {-240.0, 5200.0}, {-200.0, 5200.0}, {-140.0, 2600.0}, {-80.0, 1800.0},
    {-20.0, 3900.0},  {40.0, 4200.0},   {110.0, 2300.0},  {180.0, 2000.0}, {240.0, 2900.0},
};

struct SProfileScope {
    SProfileScope() : saved(GetMassDisProfiles().GetCurrent())
    {
        lumo::SMassDisProfile& profile = GetMassDisProfiles().GetCurrent();
        profile.scheme = 1; // along the part's axis, found by the program
        profile.autoDirection = true;
    }
    ~SProfileScope() { GetMassDisProfiles().GetCurrent() = saved; }
    lumo::SMassDisProfile saved;
};

} // namespace passdesign_window

using namespace passdesign_window;

TEST(PassDesignWindow, ARealPartIsDesignedWithinItsLimitsAndEveryViewShowsThePasses)
{
    SProfileScope profile;
    CScriptedPrompt prompt;
    CCadViewsOn views;
    CKestrovaDoc* doc = DerivedProject(prompt, "stl/video_part.stl");
    ASSERT_NE(doc, nullptr);
    CCADViewWindow* window = ViewWindowOf(*doc);
    ASSERT_NE(window, nullptr);

    // The target, sketched with the mouse.
    ASSERT_TRUE(Send(kSketchTarget));
    SketchTarget(*window, kPreform);
    const int targetPoints = WithPlan(*doc, [](CKaliberplan&, CMassenverteilung& md) {
        const int index = md.GetCurves().IndexOfType(MCT_TARGET);
        return index < 0 ? 0 : md.GetCurve(index).GetRawPoints().GetSize();
    });
    ASSERT_EQ(targetPoints, static_cast<int>(kPreform.size())) << "the sketch made the target";

    // Create Finished Product designs the plan at once.
    ASSERT_TRUE(Send(kCreateFinished));
    const std::string created = ProjectOutput();
    EXPECT_NE(created.find("Finished Part created"), std::string::npos);
    EXPECT_NE(created.find("Calibration plan: "), std::string::npos) << created;
    EXPECT_GE(WithPlan(*doc, [](CKaliberplan& plan, CMassenverteilung&) { return int(plan.lastProduct); }), 2);

    // The raw material a user picks: the smallest whole millimetre whose
    // round bar holds the finished part's largest section, typed on its page.
    const double size = WithPlan(*doc, [](CKaliberplan& plan, CMassenverteilung&) {
        double largest = 0.0;
        const CWalzprodukt& finished = *plan.GetFinishedProduct();
        for (int j = 0; j < finished.GetCount(); ++j)
            largest = std::max(largest, finished.GetAt(j)->GetSection()->data.productArea);
        return std::ceil(std::sqrt(4.0 * largest / std::numbers::pi));
    });
    ASSERT_TRUE(SelectInExplorer(*doc, ENTRY_RAW_MATERIAL, 0));
    TypeIntoPaneRow(CSelectedRawMaterial::RowSize, std::to_string(static_cast<int>(size)).c_str());
    ASSERT_TRUE(PumpUntil([&] {
        return WithPlan(*doc, [](CKaliberplan& plan, CMassenverteilung&) { return plan.rawMaterial->values.size; }) ==
               size;
    }));
    ClearPropertiesPane();
    ASSERT_TRUE(PumpUntil([&] { return WorkerIsDone(*doc); }, std::chrono::seconds(120)));

    WithPlan(*doc, [&](CKaliberplan& plan, CMassenverteilung&) {
        const int n = plan.lastProduct;
        EXPECT_GE(n, 2) << "at least two passes";
        EXPECT_LE(n, 6);
        const CWalzprodukt& finished = *plan.GetFinishedProduct();
        const int k = finished.GetCount();
        EXPECT_EQ(k, static_cast<int>(kPreform.size()));
        EXPECT_EQ(ReductionsOutOfLimits(plan), std::vector<std::string>{});
        EXPECT_TRUE(plan.CheckRolling().Rollable());
        // Some pass changes the shape: the designed chain is not all circles.
        bool shaped = false;
        for (int i = 1; i < n; ++i)
            for (int j = 2; j < k; ++j)
                shaped |= (plan.GetPosition(i, j)->GetSection()->data.type & CS_SHAPE_MASK) != CS_CIRCLE;
        EXPECT_TRUE(shaped);
        // The chain ends at the finished areas; every product holds the
        // finished volume times (T(p) / T(n))^3, position by position.
        const double A0 = plan.GetStartArea();
        for (int j = 2; j < k; ++j) {
            double chain = A0;
            for (int i = 1; i <= n; ++i)
                chain *= plan.GetPosition(i, j)->GetSection()->data.productArea /
                         plan.GetPosition(i - 1, j)->GetSection()->data.productArea;
            EXPECT_NEAR(chain, finished.GetAt(j)->GetSection()->data.productArea, 1e-6 * chain) << j;
        }
        for (int p = 0; p < n; ++p) {
            const double factor = std::pow(plan.ThermalFactor(p) / plan.ThermalFactor(n), 3);
            double volume = 0.0, finishedVolume = 0.0;
            for (int j = 1; j < k; ++j) {
                volume += plan.GetPosition(p, j)->params.volume;
                finishedVolume += finished.GetAt(j)->params.volume;
            }
            EXPECT_NEAR(volume, finishedVolume * factor, finishedVolume * factor * 0.01) << "product " << p;
        }
        // The bodies: one per product.
        ASSERT_NE(plan.productBodies, nullptr);
        EXPECT_EQ(plan.productBodies->GetSize(), n + 1);
    });

    // The information page lists every pass in every position's table and
    // says nothing is wrong.
    const int n = WithPlan(*doc, [](CKaliberplan& plan, CMassenverteilung&) { return int(plan.lastProduct); });
    const SInfoPage info = ReadInfoPage(*doc);
    EXPECT_EQ(info.passCount, std::to_string(n));
    ASSERT_EQ(info.positionTableRows.size(), kPreform.size());
    for (const std::uint32_t rows : info.positionTableRows)
        EXPECT_EQ(rows, static_cast<std::uint32_t>(n + 2)) << "header, billet, passes, finished part";
    for (const std::string& label : info.labels)
        EXPECT_EQ(label.find("cannot be rolled"), std::string::npos) << label;

    // The sheet: a side view of every product.
    ASSERT_TRUE(Send(20358));
    C2DTemplateContainer& sheet = doc->GetTemplateSheet();
    ASSERT_TRUE(PumpUntil([&] { return !sheet.Children().empty(); }));
    int sideViews = 0;
    for (const C2DContainer::SChild& child : sheet.Children())
        sideViews += child.tag == TEMPLATE_PRODUCT_SIDE_VIEW;
    EXPECT_EQ(sideViews, n + 1);

    CModalGuard::Instance().Expect(wxID_NO);
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
    EXPECT_TRUE(prompt.AllAnswered());
}

namespace passdesign_window {

// A part sketched over a new project's diagram (the default plan's range):
// the bar's end, a station the bar nearly keeps, a waist, a collar.
const std::vector<std::pair<double, double>> kSmallPreform = {
    {5.0, 1800.0}, {30.0, 1800.0}, {55.0, 1780.0}, {90.0, 800.0}, {130.0, 700.0}, {165.0, 1300.0}, {195.0, 1000.0},
};

// A new project whose finished part is sketched and created, its plan designed.
CKestrovaDoc* SketchedProject(const std::vector<std::pair<double, double>>& points)
{
    if (!Send(ID_FILE_NEW))
        return nullptr;
    CKestrovaDoc* doc = ActiveProject();
    CCADViewWindow* window = doc ? ViewWindowOf(*doc) : nullptr;
    if (!window || !Send(20351)) // the diagram page
        return nullptr;
    window->Refresh();
    PumpUntil([&] { return window->View().GetDiagram() && window->View().GetDiagram()->GetScaleX() != 0.0; });
    if (!Send(kSketchTarget))
        return nullptr;
    SketchTarget(*window, points);
    if (!Send(kCreateFinished))
        return nullptr;
    return PumpUntil([&] { return WorkerIsDone(*doc); }, std::chrono::seconds(120)) ? doc : nullptr;
}

// Height and width of a section as its page, its data and the information
// page show them, and as its 3D body and its sheet drawing have them.
struct SShownSection {
    std::string pageHeight, pageWidth;
    std::string dataHeight, dataWidth;
    std::string infoHeight, infoWidth;
};

std::string OneDecimal(double value)
{
    return DoubleToString(value, 1);
}

SShownSection ShownSection(CKestrovaDoc& doc, int pass, int station)
{
    SShownSection shown;
    auto* adapter = dynamic_cast<CWxGridAdapter*>(Frame().GetPropertiesPane()->GetPropertyGrid());
    const auto row = [&](std::uint64_t id) {
        IGridRow* r = adapter ? adapter->FindByData(id) : nullptr;
        return r ? OneDecimal(RowValueAsDouble(r->Value())) : std::string("(no row)");
    };
    shown.pageHeight = row(CSelectedFinishedPartItem::RowHeight);
    shown.pageWidth = row(CSelectedFinishedPartItem::RowWidth);
    {
        CCPOwnerGuard lock(&doc);
        CKaliberplan& plan = *doc.GetPlan();
        CQuerschnitt& section = *plan.GetPosition(pass, station)->GetSection();
        section.UpdateProductContour();
        // The page shows cold sizes while the cold display is on.
        const double f = GetGlobalSettings().coldWarm ? plan.ThermalFactor(pass) : 1.0;
        shown.dataHeight = OneDecimal(2.0 * section.data.contourHalfHeight / f);
        shown.dataWidth = OneDecimal(2.0 * section.data.halfWidth / f);
    }
    C2DContainer page;
    doc.CreateInfoView(page, SInfoViewContext{});
    int table = 0;
    for (const C2DContainer::SChild& child : page.Children()) {
        auto* t = dynamic_cast<C2DTable*>(child.widget.get());
        if (!t || t->m_columns != kPositionTableColumns || table++ != station)
            continue;
        const auto cell = [&](std::uint32_t column) {
            const C2DTableCell* c = t->Cell(column, static_cast<std::uint32_t>(pass) + 1);
            const auto* label = c ? dynamic_cast<const C2DLabel*>(c->widget.get()) : nullptr;
            return label ? label->m_text : std::string("(no cell)");
        };
        // The information page shows warm sizes.
        shown.infoHeight = cell(4);
        shown.infoWidth = cell(5);
    }
    return shown;
}

// Width over height of the product body of the pass at the station's plane
// (sampled; the body runs along +x, its quarter in y >= 0, z <= 0).
double BodyRatioAt(CKestrovaDoc& doc, int pass, int station)
{
    CCPOwnerGuard lock(&doc);
    CWalzprodukt& product = *doc.GetPlan()->GetProduct(pass);
    const CSurface* body = product.GetBody(9);
    if (!body)
        return 0.0;
    const double x = product.GetAt(station)->params.productPosition;
    const int nu = body->GetKnotCountU() - 1, nv = body->GetKnotCountV() - 1;
    double y = 0.0, z = 0.0;
    for (int a = 0; a <= 400 * nu; ++a) {
        // Rows whose coarse samples all lie far from the plane are skipped whole.
        double nearest = HUGE_VAL;
        for (int b = 0; b <= 60 * nv; b += 6)
            nearest = std::min(nearest, std::fabs(body->PointAt(a / 400.0, b / 60.0).x - x));
        if (nearest > 20.0)
            continue;
        for (int b = 0; b <= 60 * nv; ++b) {
            const CVertex p = body->PointAt(a / 400.0, b / 60.0);
            if (std::fabs(p.x - x) > 0.3)
                continue;
            y = std::max(y, std::fabs(p.y));
            z = std::max(z, std::fabs(p.z));
        }
    }
    return y > 0.0 ? z / y : 0.0;
}

// Width over height of the sheet's drawing of the section, from its product contour.
double SheetRatioOf(CKestrovaDoc& doc, int pass, int station)
{
    if (!doc.GetTemplateDrawing())
        return 0.0;
    const CWalzposition* position = nullptr;
    {
        CCPOwnerGuard lock(&doc);
        position = doc.GetPlan()->GetPosition(pass, station);
    }
    for (const C2DContainer::SChild& child : doc.GetTemplateSheet().Children()) {
        if (child.tag != TEMPLATE_PRODUCT_CROSSSECTION)
            continue;
        const CSchablone& drawing = static_cast<const C2DTemplate&>(*child.widget).GetTemplate();
        if (drawing.position != position)
            continue;
        // The four quarters of the product contour (the drawing shows the
        // pass before beside it, and the centre lines).
        BoundingBox box;
        for (int m = 0; drawing.geometry && m < drawing.geometry->GetSize(); ++m) {
            const CGeo* member = drawing.geometry->GetAt(m);
            const GeoIdent role = member ? member->GetIdent() : 0;
            if (role == ROLE_BOTTOM_LEFT || role == ROLE_TOP_LEFT || role == ROLE_BOTTOM_RIGHT || role == ROLE_TOP_RIGHT)
                box.Grow(member->GetBoundingBox());
        }
        return box.IsEmpty() ? 0.0 : (box.xmax - box.xmin) / (box.ymax - box.ymin);
    }
    return 0.0;
}

} // namespace passdesign_window

// A pass's section changed from circle to oval on its page: the page, the
// information page, the 3D body and the sheet show the same oval, at once
// and after the worker rebuilt the plan.
TEST(PassDesignWindow, AChangedSectionReachesEveryView)
{
    CCadViewsOn views;
    CKestrovaDoc* doc = SketchedProject(kSmallPreform);
    ASSERT_NE(doc, nullptr);
    // A pass that keeps the bar round at a designed station.
    const auto [pass, station] = WithPlan(*doc, [](CKaliberplan& plan, CMassenverteilung&) {
        for (int j = 2; j < plan.GetFinishedProduct()->GetCount(); ++j)
            for (int i = 1; i < plan.lastProduct; ++i)
                if ((plan.GetPosition(i, j)->GetSection()->data.type & CS_SHAPE_MASK) == CS_CIRCLE)
                    return std::pair<int, int>{i, j};
        return std::pair<int, int>{-1, -1};
    });
    ASSERT_GT(pass, 0) << "the design keeps some pass round";

    ASSERT_TRUE(SelectInExplorer(*doc, ENTRY_STATION, pass, station));
    auto* adapter = dynamic_cast<CWxGridAdapter*>(Frame().GetPropertiesPane()->GetPropertyGrid());
    ASSERT_NE(adapter, nullptr);
    IGridRow* type = adapter->FindByData(CSelectedFinishedPartItem::RowType);
    ASSERT_NE(type, nullptr);
    // The user picks "Oval", the second shape of the list.
    Frame().GetPropertiesPane()->GetGrid()->ChangePropertyValue(adapter->PropertyOf(*type), 1L);
    Pump();
    ASSERT_EQ(WithPlan(*doc, [&](CKaliberplan& plan, CMassenverteilung&) {
                  return plan.GetPosition(pass, station)->GetSection()->data.type & CS_SHAPE_MASK;
              }),
              CS_OVAL);

    const auto expectTheSameOval = [&](const char* when) {
        SCOPED_TRACE(when);
        const SShownSection shown = ShownSection(*doc, pass, station);
        EXPECT_EQ(shown.pageHeight, shown.dataHeight);
        EXPECT_EQ(shown.pageWidth, shown.dataWidth);
        const auto warm = WithPlan(*doc, [&](CKaliberplan& plan, CMassenverteilung&) {
            const SCSData& d = plan.GetPosition(pass, station)->GetSection()->data;
            return std::pair<std::string, std::string>{OneDecimal(2.0 * d.contourHalfHeight),
                                                       OneDecimal(2.0 * d.halfWidth)};
        });
        EXPECT_EQ(shown.infoHeight, warm.first);
        EXPECT_EQ(shown.infoWidth, warm.second);
        EXPECT_GT(std::stod(warm.second), 1.05 * std::stod(warm.first)) << "an oval, wider than high";
    };
    expectTheSameOval("at once");

    ClearPropertiesPane();
    ASSERT_TRUE(PumpUntil([&] { return WorkerIsDone(*doc); }, std::chrono::seconds(120)));
    ASSERT_TRUE(SelectInExplorer(*doc, ENTRY_STATION, pass, station));
    expectTheSameOval("after the worker");
    const double ratio = WithPlan(*doc, [&](CKaliberplan& plan, CMassenverteilung&) {
        const SCSData& d = plan.GetPosition(pass, station)->GetSection()->data;
        return d.halfWidth / d.contourHalfHeight;
    });
    EXPECT_NEAR(BodyRatioAt(*doc, pass, station), ratio, 0.03 * ratio) << "the 3D body";
    EXPECT_NEAR(SheetRatioOf(*doc, pass, station), ratio, 0.03 * ratio) << "the sheet";

    ClearPropertiesPane();
    CModalGuard::Instance().Expect(wxID_NO);
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
}

// A raw material typed far smaller than the part: the project output and the
// information page say the plan cannot be rolled, name the cross-sections
// and the passes, and the size that holds the part.
TEST(PassDesignWindow, ABilletTooSmallIsSaidWithWhatToChange)
{
    CCadViewsOn views;
    CKestrovaDoc* doc = SketchedProject(kSmallPreform);
    ASSERT_NE(doc, nullptr);
    const double fitting =
        WithPlan(*doc, [](CKaliberplan& plan, CMassenverteilung&) { return plan.SmallestFittingRawSize(); });
    const size_t before = ProjectOutput().size();

    ASSERT_TRUE(SelectInExplorer(*doc, ENTRY_RAW_MATERIAL, 0));
    TypeIntoPaneRow(CSelectedRawMaterial::RowSize, "20");
    ClearPropertiesPane();
    ASSERT_TRUE(PumpUntil([&] { return ProjectOutput().find("cannot be rolled", before) != std::string::npos; },
                          std::chrono::seconds(120)))
        << ProjectOutput().substr(before);
    const std::string said = ProjectOutput().substr(before);
    EXPECT_NE(said.find("Pass 1 at Cross-sections no. "), std::string::npos) << said;
    EXPECT_NE(said.find("the bar would have to grow"), std::string::npos) << said;
    EXPECT_NE(said.find("search result 21"), std::string::npos) << said;
    const std::string advice = "Change the raw material's size from 20 mm to at least " +
                               std::to_string(static_cast<int>(fitting)) + " mm";
    EXPECT_NE(said.find(advice), std::string::npos) << said;

    const SInfoPage info = ReadInfoPage(*doc);
    EXPECT_NE(std::find_if(info.labels.begin(), info.labels.end(),
                           [](const std::string& l) { return l.find("cannot be rolled") != std::string::npos; }),
              info.labels.end())
        << "the information page says it too";
    EXPECT_NE(std::find_if(info.firstCells.begin(), info.firstCells.end(),
                           [&](const std::string& c) { return c.find(advice) != std::string::npos; }),
              info.firstCells.end())
        << "with what to change";

    CModalGuard::Instance().Expect(wxID_NO);
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
}
