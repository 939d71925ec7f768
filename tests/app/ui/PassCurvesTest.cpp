// The plan's curves in the mass distribution as the user changes the passes
// with the pass-part buttons: a deleted pass leaves no curve behind, in the
// curve list, the explorer or the diagram, and none comes back when the
// project is saved and opened again.

#include "tests/support/ScriptedPrompt.h"
#include "tests/app/ui/WindowTestSupport.h"
#include "tests/support/WxTestApp.h"

#include "app/document/CKestrovaDoc.h"
#include "app/document/IDocView.h"
#include "app/explorer/CExplorerPaneCore.h"
#include "app/explorer/CProjectExplorerEntry.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/shell/AppCommands.h"
#include "app/ui/CExplorerPanel.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CPropertiesWnd.h"

#include "Lumo_Techno/massdis/CMasListItem.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/passdesign/CCPOwner.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <utility>
#include <memory>
#include <string>
#include <vector>

using namespace wxtest;

namespace {

constexpr int kRedrawDiagram = 1; // the view hint of a changed mass distribution

int LastProduct(CKestrovaDoc& doc)
{
    CCPOwnerGuard lock(&doc);
    return doc.GetPlan() ? doc.GetPlan()->lastProduct : -1;
}

// The curve list in its order: id and type.
using CurveList = std::vector<std::pair<int, int32_t>>;

CurveList Curves(CKestrovaDoc& doc)
{
    CCPOwnerGuard lock(&doc);
    CurveList curves;
    for (const CMasListItem& curve : doc.GetMassDistribution()->GetCurves())
        curves.emplace_back(curve.GetId(), curve.GetType());
    return curves;
}

// The curve entries under the project's "curves" folder of the explorer.
std::vector<int> ExplorerCurveIds(CKestrovaDoc& doc)
{
    const SSelectionIdent folder = MakeEntryIdent(ENTRY_CURVES, static_cast<std::uint32_t>(doc.GetDocumentId()));
    CProjectExplorerEntry* entry = Frame().GetExplorer()->GetCore().FindEntry(folder);
    std::vector<int> ids;
    if (entry)
        for (const auto& child : entry->GetChildren())
            ids.push_back(child->GetIdent().objectId);
    return ids;
}

std::vector<int> Ids(const CurveList& curves)
{
    std::vector<int> ids;
    for (const auto& [id, type] : curves)
        ids.push_back(id);
    return ids;
}

bool SelectStation(CKestrovaDoc& doc, int product)
{
    SSelectionIdent ident = MakeEntryIdent(ENTRY_STATION, static_cast<std::uint32_t>(doc.GetDocumentId()));
    ident.index1 = product;
    ident.index2 = 0;
    CExplorerPaneCore& explorer = Frame().GetExplorer()->GetCore();
    explorer.SelectIdent(ident); // opens the folders above the entry
    Pump();
    const bool found = explorer.SelectIdent(ident);
    Pump();
    return found;
}

// The hints the project sends its views while it lives.
class CHintRecorder : public IDocView {
public:
    explicit CHintRecorder(CKestrovaDoc& doc) : m_doc(doc) { m_doc.AddView(this); }
    ~CHintRecorder() override { m_doc.RemoveView(this); }
    CHintRecorder(const CHintRecorder&) = delete;
    CHintRecorder& operator=(const CHintRecorder&) = delete;
    void OnUpdate(IDocView*, int hint) override { hints.push_back(hint); }
    bool Saw(int bit) const
    {
        return std::any_of(hints.begin(), hints.end(), [bit](int hint) { return (hint & bit) != 0; });
    }
    std::vector<int> hints;

private:
    CKestrovaDoc& m_doc;
};

// "Delete pass" on pass 1, the question answered OK.
void DeletePassOne(CKestrovaDoc& doc)
{
    ASSERT_TRUE(SelectStation(doc, 1));
    CModalGuard::Instance().TakeCount();
    CModalGuard::Instance().Expect(wxID_OK);
    ASSERT_TRUE(Send(2463));
    EXPECT_EQ(CModalGuard::Instance().TakeCount(), 1) << "the delete asked";
    ClearPropertiesPane();
}

// A new project with two passes more in front of the finished product, so
// that a pass in the middle of the plan can go; its worker done.
void NewProjectWithTwoMorePasses(CKestrovaDoc*& doc)
{
    ASSERT_TRUE(Send(ID_FILE_NEW));
    doc = ActiveProject();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return WorkerIsDone(*doc); }, std::chrono::seconds(60)));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(SelectStation(*doc, LastProduct(*doc)));
        ASSERT_TRUE(Send(2462));
    }
    ClearPropertiesPane();
    ASSERT_TRUE(PumpUntil([&] { return WorkerIsDone(*doc); }, std::chrono::seconds(60)));
}

} // namespace

TEST(PassCurves, ADeletedPassLeavesNoCurveInTheListTheExplorerOrTheReopenedProject)
{
    CScriptedPrompt prompt;
    CKestrovaDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(NewProjectWithTwoMorePasses(doc));
    const int last = LastProduct(*doc);
    ASSERT_GE(last, 3);
    const CurveList before = Curves(*doc);
    std::map<int32_t, int> idOfType;
    for (const auto& [id, type] : before)
        idOfType[type] = id;
    for (int i = 0; i < last; ++i)
        ASSERT_TRUE(idOfType.count(PlanProductCurveType(i, last))) << "the plan made a curve for product " << i;
    ASSERT_TRUE(idOfType.count(MCT_FINISHED));
    ASSERT_TRUE(PumpUntil([&] { return ExplorerCurveIds(*doc) == Ids(before); }));

    // Delete pass 1, confirmed: the passes behind it move forward.
    std::optional<CHintRecorder> views(std::in_place, *doc);
    ASSERT_NO_FATAL_FAILURE(DeletePassOne(*doc));
    ASSERT_EQ(LastProduct(*doc), last - 1);
    ASSERT_TRUE(PumpUntil([&] { return WorkerIsDone(*doc) && Curves(*doc).size() == before.size() - 1; },
                          std::chrono::seconds(60)))
        << "one curve went with the pass";

    // The curve of the place the plan no longer has is gone; every other
    // curve (the billet, the passes left, the finished product, the
    // project's own curves) keeps its id.
    CurveList expected = before;
    const int gone = idOfType[PlanProductCurveType(last - 1, last)];
    std::erase_if(expected, [gone](const auto& curve) { return curve.first == gone; });
    EXPECT_EQ(Curves(*doc), expected);
    ASSERT_TRUE(PumpUntil([&] { return ExplorerCurveIds(*doc) == Ids(expected); }))
        << "the explorer lists what the curve list holds";
    EXPECT_TRUE(views->Saw(kRedrawDiagram)) << "the diagram was redrawn";
    views.reset();

    // Saved and opened again: the plan rebuilds its curves, one per product.
    const std::string path = RunFolder() + "/pass-deleted.kpf";
    prompt.Answer(path);
    ASSERT_TRUE(Send(ID_FILE_SAVE));
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    auto* reopened = dynamic_cast<CKestrovaDoc*>(App().OpenFile(path));
    ASSERT_NE(reopened, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return WorkerIsDone(*reopened); }, std::chrono::seconds(60)));
    EXPECT_EQ(LastProduct(*reopened), last - 1);
    std::vector<int32_t> types;
    for (const auto& [id, type] : Curves(*reopened))
        if (PlanProductIndexOfCurveType(type) >= 0)
            types.push_back(type);
    std::sort(types.begin(), types.end());
    std::vector<int32_t> wanted;
    for (int i = 0; i < last - 1; ++i)
        wanted.push_back(PlanProductCurveType(i, last - 1));
    EXPECT_EQ(types, wanted) << "one curve per pass and the billet, none for the deleted pass";
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_TRUE(prompt.AllAnswered());
}

// Undo steps back through a deleted pass and a curve change before it: the
// pass comes back with its curve, then the curve change goes with the
// plan's curves as the plan has them; the explorer lists what the curve
// list holds at every step.
TEST(PassCurves, UndoingADeletedPassBringsItsCurveBackAndTheCurveChangeBeforeItKeepsThePlansCurves)
{
    CKestrovaDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(NewProjectWithTwoMorePasses(doc));
    const int last = LastProduct(*doc);
    ASSERT_GE(last, 3);
    const CurveList before = Curves(*doc);

    // A new empty curve, then pass 1 deleted: its curve goes.
    ASSERT_TRUE(Send(20624));
    const CurveList withNewCurve = Curves(*doc);
    ASSERT_EQ(withNewCurve.size(), before.size() + 1);
    ASSERT_NO_FATAL_FAILURE(DeletePassOne(*doc));
    ASSERT_EQ(LastProduct(*doc), last - 1);
    ASSERT_TRUE(PumpUntil([&] { return WorkerIsDone(*doc) && Curves(*doc).size() == before.size(); },
                          std::chrono::seconds(60)));

    // Undone, the delete brings the pass back with its curve.
    ASSERT_TRUE(Send(CommandId(57643)));
    EXPECT_EQ(LastProduct(*doc), last);
    EXPECT_TRUE(PumpUntil([&] { return WorkerIsDone(*doc) && Curves(*doc) == withNewCurve; },
                          std::chrono::seconds(60)))
        << "the pass's curve came back with the pass, and no other";
    EXPECT_TRUE(PumpUntil([&] { return ExplorerCurveIds(*doc) == Ids(withNewCurve); }))
        << "the explorer lists what the curve list holds";

    // Then the new curve goes, and every pass keeps its curve.
    ASSERT_TRUE(Send(CommandId(57643)));
    EXPECT_EQ(LastProduct(*doc), last);
    EXPECT_TRUE(PumpUntil([&] { return WorkerIsDone(*doc) && Curves(*doc) == before; }, std::chrono::seconds(60)));
    EXPECT_TRUE(PumpUntil([&] { return ExplorerCurveIds(*doc) == Ids(before); }));

    CModalGuard::Instance().Expect(wxID_NO);
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
}

// "Delete all curves" while a curve's page shows: the page goes with its
// curve (it would show a curve no edit reaches); a page whose curve stays,
// the finished product's, stays.
TEST(PassCurves, DeleteAllCurvesTakesTheShownPageOfADeletedCurveAway)
{
    ASSERT_TRUE(Send(ID_FILE_NEW));
    CKestrovaDoc* doc = ActiveProject();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return WorkerIsDone(*doc); }));
    const CurveList before = Curves(*doc);
    ASSERT_TRUE(Send(20624)); // a new empty curve
    const CurveList after = Curves(*doc);
    ASSERT_EQ(after.size(), before.size() + 1);
    int added = 0;
    int kept = 0;
    for (const auto& [id, type] : after) {
        if (std::find(before.begin(), before.end(), std::make_pair(id, type)) == before.end())
            added = id;
        if (type == 5) // the finished product's curve: "Delete all curves" keeps it
            kept = id;
    }
    ASSERT_NE(added, 0);
    ASSERT_NE(kept, 0);

    const auto show = [&](int curveId) { return ShowCurvePage(*doc, curveId); };
    const auto deleteAll = [&] {
        CModalGuard::Instance().Expect(wxID_OK);
        EXPECT_TRUE(Send(20625));
        EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
    };
    const auto pageShown = [&] { return Frame().GetPropertiesPane()->GetCore().GetPage() != nullptr; };

    ASSERT_TRUE(show(added));
    deleteAll();
    EXPECT_TRUE(PumpUntil([&] { return !pageShown(); })) << "the deleted curve's page stayed";

    ASSERT_TRUE(show(kept));
    ASSERT_TRUE(Send(20624)); // something to delete again
    deleteAll();
    Pump();
    EXPECT_TRUE(pageShown()) << "the kept curve's page stays";

    ClearPropertiesPane();
    CModalGuard::Instance().Expect(wxID_NO);
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
}
