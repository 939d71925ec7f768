/*
 * Checks the page for a project's raw material, from the rows it shows to the values it stores. A
 * value typed or chosen in the fake grid goes through the pane to the page, which writes it to the
 * document's plan and posts an event. The tests read the plan back as a copy and collect events by
 * dispatching the pending ones. Derived rows are compared with those of a freshly built page, so
 * some tests take the page down and show it again.
 */
#include "tests/app/pages/PageTestSupport.h"

#include "app/pages/CSelectedRawMaterial.h"

#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"

#include <functional>

namespace {

using namespace pagetest;
using RawPage = CSelectedRawMaterial;

class RawMaterialPage : public PageTest {
  protected:
    void SetUp() override
    {
        PageTest::SetUp();
        m_doc = NewProject();
        // A fatal failure in SetUp keeps the test body from running, so the tests use m_doc
        // without checking it.
        ASSERT_NE(m_doc, nullptr);
    }
    // Copies the values while the guard is held, so a test compares a snapshot that later edits
    // cannot change.
    SRawMaterialData Stored()
    {
        CCPOwnerGuard lock(m_doc);
        return m_doc->GetPlan()->rawMaterial->values;
    }
    // Pushes a fresh step ahead of an edit, so the name NewestUndoName reads afterwards comes from
    // that edit and not from an earlier one.
    void OpenUndoStep()
    {
        m_doc->GetUndoHistory().PushUndo(std::make_unique<CUndoStep>("", m_doc->GetDocumentId()));
    }
    std::string NewestUndoName()
    {
        const CUndoStep* step = m_doc->GetUndoHistory().NewestNamedStep();
        return step ? step->GetName() : std::string();
    }
    std::string Text(std::uint64_t id) { return RowValueText(Row(id).Value()); }

    CKestrovaDoc* m_doc = nullptr;
};

// The default project's raw material: a round bar of 50 mm, 1.5 % expansion.
TEST_F(RawMaterialPage, ShowsTheRawMaterialsRows)
{
    ASSERT_TRUE(Show(Ident(RawPage::kKind, *m_doc)));
    // The fake pane starts at -1, so 0 proves that showing the page set the toolbar.
    EXPECT_EQ(m_window.toolbar, 0);
    // The figures hang together: the weight is pi / 4 x 50² x 7850 x 1e-6 = 15.413 kg/m, with the
    // scale left in, and the warm length is 200 x 1.015 = 203 mm. The warm area matches a diameter
    // of 50 x 1.015 - 2 x 0.10 = 50.55 mm.
    EXPECT_EQ(Grid().Dump(), R"dump(group "Dimensions" =  #0
  icons "Type" = 0 #28 {Circle:0,Square:1,Square flat:2}
  number "Diameter" = 50 mm #23
  number "Scale thickness" = 0.10 mm #24
  number "Thermal expansion" = 1.5 % #25
  number "Thermal contraction" = 0 % #26
  number "Material density" = 7850 kg/m³ #27
  number "Cross-section area (cold)" = 1948.1 mm² #63
  number "Cross-section area (warm)" = 2006.9 mm² #64
  number "Raw material (cold)" = 200 mm #61
  number "Raw material (warm)" = 203 mm #62
group "Effective cross-section" =  #0
  combo "Weight per meter" = 1.0 x pi x d² / 4 #58 {Minimum weight: DIN 1013:1,Average weight: DIN 1013:3,Maximum weight: DIN 1013:2,User defined:4}
  number "Effective cross-section" = 0.982 x edge² #59
  number "Weight per meter" = 15.413 kg/m #60
)dump");
    // A round bar has no weight class; the derived values are only shown.
    for (std::uint64_t id :
         {RawPage::RowWeightClass, RawPage::RowFactor, RawPage::RowAreaCold, RawPage::RowWeightPerMetre})
        EXPECT_FALSE(Row(id).IsEnabled()) << id;
    EXPECT_FALSE(Grid().Type(Row(RawPage::RowSize), "260")); // above the bar's largest size
}

TEST_F(RawMaterialPage, EachEditReachesThePlanWithItsEvent)
{
    using Field = std::function<double(const SRawMaterialData&)>;
    // Percent rows are stored as fractions, so 1.3 typed is 0.013 stored. The kind is what the
    // event must carry: 48 for the density, 47 for the other rows here.
    const struct {
        std::uint64_t id;
        std::string typed;
        Field stored;
        double expected;
        int kind;
    } cases[] = {
        {RawPage::RowSize, "60", [](const SRawMaterialData& v) { return v.size; }, 60.0, 47},
        {RawPage::RowScale, "0.25", [](const SRawMaterialData& v) { return v.oxide; }, 0.25, 47},
        {RawPage::RowExpansion, "1.3", [](const SRawMaterialData& v) { return v.expansion; }, 0.013, 47},
        {RawPage::RowContraction, "0.5", [](const SRawMaterialData& v) { return v.cooling; }, 0.005, 47},
        {RawPage::RowDensity, "7800", [](const SRawMaterialData& v) { return v.density; }, 7800.0, 48},
    };
    ASSERT_TRUE(Show(Ident(RawPage::kKind, *m_doc)));
    // Without this, the comparison with a fresh page would also pass if no edit had reached the
    // derived rows.
    const std::string areaBefore = Text(RawPage::RowAreaCold);
    const int doc = m_doc->GetDocumentId();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        OpenUndoStep();
        // m_hints grows with each reported edit; emptied here, it shows that this one was reported
        // exactly once.
        m_hints.clear();
        ASSERT_TRUE(Grid().Type(Row(c.id), c.typed));
        EXPECT_NEAR(c.stored(Stored()), c.expected, 1e-12);
        EXPECT_EQ(m_hints, std::vector<int>{0});
        EXPECT_EQ(NewestUndoName(), "Raw material: " + Row(c.id).Caption() + " changed.");
        EXPECT_EQ(TakeEvents(), (std::vector<SSeenEvent>{{"RawMaterial", c.kind, doc, 0, 0}}));
    }
    // The weight per metre follows the new size and density.
    EXPECT_NEAR(RowValueAsDouble(Row(RawPage::RowWeightPerMetre).Value()),
                std::numbers::pi / 4.0 * 60.0 * 60.0 * 7800.0 * 1e-6, 1e-9);
    // So do the areas and the billet lengths, without rebuilding the page:
    // every derived row shows what a page built now would show.
    const std::uint64_t derived[] = {RawPage::RowAreaCold, RawPage::RowAreaWarm, RawPage::RowLengthCold,
                                     RawPage::RowLengthWarm, RawPage::RowWeightPerMetre};
    std::vector<std::string> shown;
    for (std::uint64_t id : derived)
        shown.push_back(Text(id));
    std::unique_ptr<IPropertyPage> none;
    m_pane->SetSelectedObject(none);
    ASSERT_TRUE(Show(Ident(RawPage::kKind, *m_doc)));
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], Text(derived[i])) << derived[i];
    EXPECT_NE(shown[0], areaBefore) << "the bar is no longer the one of 50 mm";
}

// The billet lengths come from the products, which the worker rebuilds after
// the edit: the page shows the new lengths once it has, without a rebuild of
// the page.
TEST_F(RawMaterialPage, TheBilletLengthsFollowTheWorkersRebuild)
{
    ASSERT_TRUE(Show(Ident(RawPage::kKind, *m_doc)));
    const std::string lengthBefore = Text(RawPage::RowLengthCold);
    OpenUndoStep();
    ASSERT_TRUE(Grid().Type(Row(RawPage::RowSize), "30"));
    {
        // What the worker's product step does with the thinner bar.
        CCPOwnerGuard lock(m_doc);
        m_doc->GetPlan()->BuildProductsExact();
    }
    RunWorkerPass();
    // Called for its dispatch, not its result: pending events reach their handlers here, before
    // the rows are read.
    TakeEvents();
    const std::string lengthShown = Text(RawPage::RowLengthCold);
    const std::string warmShown = Text(RawPage::RowLengthWarm);
    // At equal volume the length goes with the inverse square of the diameter: from 50 to 30 mm it
    // grows about (50 / 30)² = 2.8 times, leaving scale aside.
    EXPECT_NE(lengthShown, lengthBefore) << "a thinner bar of the same volume is longer";

    std::unique_ptr<IPropertyPage> none;
    m_pane->SetSelectedObject(none);
    ASSERT_TRUE(Show(Ident(RawPage::kKind, *m_doc)));
    EXPECT_EQ(lengthShown, Text(RawPage::RowLengthCold));
    EXPECT_EQ(warmShown, Text(RawPage::RowLengthWarm));
}

TEST_F(RawMaterialPage, TheTypeDecidesTheSizeRowAndTheWeightClass)
{
    ASSERT_TRUE(Show(Ident(RawPage::kKind, *m_doc)));
    const int doc = m_doc->GetDocumentId();

    // A round bar's area takes no class factor: choosing one announces nothing.
    Choose(Row(RawPage::RowWeightClass), std::string("Minimum weight: DIN 1013"));
    EXPECT_TRUE(TakeEvents().empty());

    // The choice is the list index, not the stored code: index 1, Square, is stored as type 2.
    Choose(Row(RawPage::RowType), int32_t(1));
    EXPECT_EQ(Stored().type, 2);
    EXPECT_EQ(Row(RawPage::RowSize).Caption(), "Edge length of the square [mm]");
    EXPECT_TRUE(Row(RawPage::RowWeightClass).IsEnabled());
    EXPECT_TRUE(Row(RawPage::RowFactor).IsEnabled());
    EXPECT_EQ(Text(RawPage::RowWeightClass), "Average weight: DIN 1013");
    EXPECT_EQ(TakeEvents(), (std::vector<SSeenEvent>{{"RawMaterial", 46, doc, 0, 0}}));

    Choose(Row(RawPage::RowWeightClass), std::string("Minimum weight: DIN 1013"));
    // The class is stored as its factor. The same choice that did nothing for the round bar now
    // counts.
    EXPECT_NEAR(Stored().effective, 0.968264, 1e-12);
    EXPECT_NEAR(RowValueAsDouble(Row(RawPage::RowFactor).Value()), 0.968264, 1e-12);
    EXPECT_EQ(TakeEvents(), (std::vector<SSeenEvent>{{"RawMaterial", 47, doc, 0, 0}}));

    // 0.97 is not the factor of the class chosen before, so the class row has to switch to the
    // user's own.
    ASSERT_TRUE(Grid().Type(Row(RawPage::RowFactor), "0.97"));
    EXPECT_NEAR(Stored().effective, 0.97, 1e-12);
    EXPECT_EQ(Text(RawPage::RowWeightClass), "User defined");

    Choose(Row(RawPage::RowType), int32_t(0));
    EXPECT_EQ(Row(RawPage::RowSize).Caption(), "Diameter");
    EXPECT_EQ(Text(RawPage::RowWeightClass), "1.0 x pi x d² / 4");
    EXPECT_FALSE(Row(RawPage::RowWeightClass).IsEnabled());
    EXPECT_FALSE(Row(RawPage::RowFactor).IsEnabled());
}

TEST_F(RawMaterialPage, APageWithoutItsDocumentShowsAndChangesNothing)
{
    ASSERT_TRUE(Show(Ident(RawPage::kKind, *m_doc)));
    IGridRow& size = Row(RawPage::RowSize);
    // The page stays shown while its document goes, so the row reference remains usable; m_doc is
    // not used again.
    m_manager.CloseDocument(*m_doc);
    m_hints.clear();
    // The grid accepts the value and reports it, so true says nothing about storing; the hint of 0
    // and the missing event do.
    EXPECT_TRUE(Grid().Type(size, "70"));
    EXPECT_EQ(m_hints, std::vector<int>{0});
    EXPECT_TRUE(TakeEvents().empty());

    // Filled by hand because Ident needs a live document. The page is still made and shown, but
    // without rows.
    SSelectionIdent gone;
    gone.kind = RawPage::kKind;
    gone.serial = 1;
    gone.documentId = 999999;
    ASSERT_TRUE(Show(gone));
    EXPECT_EQ(Grid().TopCount(), 0u);
}

} // namespace
