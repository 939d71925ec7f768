/*
 * Checks the lookups that lead from an installed host to documents, views, plan products and
 * curves, using fakes that record what is done to them. A document is found by its id, then asked
 * for its views, plan or curve list; the plan may be requested only between LockPlan() and
 * UnlockPlan(). SSelectionIdent::Apply() takes this route for plan and curve kinds, while geometry
 * goes to a separately installed setter. The fixture installs the host before each test and
 * removes host and setter afterwards, because both are shared state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Lumo_Basic/host/SSelectionIdent.h"
#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Basic/lookup/PlanLookup.h"
#include "Lumo_Basic/lookup/ViewModeRecord.h"

// Stands for a product of the calibration plan; only its address matters here.
class CWalzprodukt {
public:
    int tag = 0;
};

namespace {

// Starts in mode 1 and logs its calls in order, so a test sees both which view was chosen and what
// followed the mode switch.
struct FakeView : CLookupView {
    bool cad = true;
    int32_t mode = 1;
    std::vector<std::string> calls;
    bool IsCADView() const override { return cad; }
    int32_t GetViewMode() const override { return mode; }
    bool SetViewMode(const ViewModeRecord& r) override
    {
        calls.push_back("mode" + std::to_string(r.mode));
        // False means that nothing was switched. RedrawDocumentViews() relies on it to decide
        // whether it must still resize or invalidate the view.
        if (r.mode == mode)
            return false;
        mode = r.mode;
        return true;
    }
    void ResizeToClient() override { calls.push_back("resize"); }
    void Invalidate() override { calls.push_back("invalidate"); }
};

// Three products with index 2 as the current one, so first, current and indexed lookups can give
// different results.
struct FakePlan : CLookupPlan {
    std::vector<CWalzprodukt> products = std::vector<CWalzprodukt>(3);
    int32_t current = 2;
    int32_t selProduct = 0, selPosition = 0;
    int32_t GetCurrentProductIndex() const override { return current; }
    int32_t GetProductCount() const override { return static_cast<int32_t>(products.size()); }
    // Does not check the index; callers must first compare it with GetProductCount().
    CWalzprodukt* GetProduct(int32_t i) override { return &products[static_cast<size_t>(i)]; }
    bool SelectPosition(int32_t product, int32_t position) override
    {
        // True only if product or position differs from the last selection, which starts at 0/0.
        // Apply() reports this result.
        const bool changed = product != selProduct || position != selPosition;
        selProduct = product;
        selPosition = position;
        return changed;
    }
};

struct FakeCurves : CLookupCurveList {
    std::vector<int32_t> ids{40, 41, 42};
    int32_t selected = 0;
    // Turns a curve id into its place in the list: 42 gives 2, an unknown id gives -1.
    int32_t IndexOfId(int32_t id) const override
    {
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == id)
                return static_cast<int32_t>(i);
        return -1;
    }
    // Returns the index selected before the call, which lets the caller detect a change: moving
    // from 0 to 2 returns 0, repeating it returns 2. A negative index only queries.
    int32_t SelectCurve(int32_t index) override
    {
        const int32_t before = selected;
        if (index >= 0)
            selected = index;
        return before;
    }
};

// Counts its plan locks and notes unlocked access, so tests can check the locking without a second
// thread.
struct FakeDoc : CLookupDocument {
    int32_t id;
    std::vector<std::unique_ptr<FakeView>> views;
    std::unique_ptr<FakePlan> plan = std::make_unique<FakePlan>();
    std::unique_ptr<FakeCurves> curves = std::make_unique<FakeCurves>();
    int lockDepth = 0;
    int maxLockDepth = 0;
    bool planTouchedUnlocked = false;

    explicit FakeDoc(int32_t docId, int viewCount) : id(docId)
    {
        for (int i = 0; i < viewCount; ++i)
            views.push_back(std::make_unique<FakeView>());
    }
    int32_t GetDocumentId() const override { return id; }
    std::vector<CLookupView*> GetLookupViews() const override
    {
        std::vector<CLookupView*> v;
        for (const auto& p : views)
            v.push_back(p.get());
        return v;
    }
    void LockPlan() override { maxLockDepth = std::max(maxLockDepth, ++lockDepth); }
    void UnlockPlan() override { --lockDepth; }
    CLookupPlan* GetLookupPlan() override
    {
        // The |= keeps the flag set, so a single access without the lock stays visible until the
        // end of the test.
        planTouchedUnlocked |= lockDepth == 0;
        return plan.get();
    }
    CLookupCurveList* GetLookupCurveList() override { return curves.get(); }
};

struct FakeHost : CLookupHost {
    std::vector<CLookupDocument*> docs;
    CLookupView* active = nullptr;
    std::vector<CLookupDocument*> GetAllDocuments() override { return docs; }
    CLookupView* GetActiveCADView() override { return active; }
};

// Document 7 has two views and document 9 has none; ids such as 8 stand for a document that does
// not exist.
class DocumentLookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host holds plain pointers to fixture members, so TearDown() must uninstall it before
        // the fixture is destroyed.
        host.docs = {&a, &b};
        SetLookupHost(&host);
    }
    void TearDown() override
    {
        SetLookupHost(nullptr);
        SetGeoSelectionSetter(nullptr);
    }

    SSelectionIdent Ident(uint32_t kind, uint32_t doc, int32_t object = 0, int32_t i1 = -1, int32_t i2 = -1)
    {
        SSelectionIdent s;
        s.kind = kind;
        s.documentId = doc;
        s.objectId = object;
        s.index1 = i1;
        s.index2 = i2;
        return s;
    }

    FakeDoc a{7, 2};
    FakeDoc b{9, 0};
    FakeHost host;
};

} // namespace

TEST_F(DocumentLookupTest, FindsDocumentsAndViewsById)
{
    EXPECT_EQ(FindDocumentById(7), &a);
    EXPECT_EQ(FindDocumentById(9), &b);
    EXPECT_EQ(FindDocumentById(0), nullptr);
    EXPECT_EQ(FindDocumentById(8), nullptr);
    EXPECT_EQ(GetAllDocuments().size(), 2u);
    EXPECT_EQ(CountDocumentViews(7), 2);
    // A document without views and an unknown document both count as 0.
    EXPECT_EQ(CountDocumentViews(9), 0);
    EXPECT_EQ(CountDocumentViews(0), 0);
    EXPECT_TRUE(GetDocumentViews(8).empty());

    // Without a host the lookups return null.
    SetLookupHost(nullptr);
    EXPECT_EQ(FindDocumentById(7), nullptr);
    EXPECT_EQ(GetActiveCADView(), nullptr);
}

TEST_F(DocumentLookupTest, RedrawPicksViewAlreadyInModeElseActiveElseFirst)
{
    ViewModeRecord mode3{3, 0, nullptr};
    // A view already in the mode: no switch, so it is redrawn.
    a.views[1]->mode = 3;
    // The second view wins over the first because it is in mode 3 already. SetViewMode() then
    // returns false, and full = true leads to a resize instead of an invalidate.
    RedrawDocumentViews(7, mode3, true);
    EXPECT_TRUE(a.views[0]->calls.empty());
    EXPECT_EQ(a.views[1]->calls, (std::vector<std::string>{"mode3", "resize"}));

    // No view in the mode: the active view when it belongs to the document.
    a.views[1]->calls.clear();
    host.active = a.views[1].get();
    ViewModeRecord mode5{5, 0, nullptr};
    // The switch from 3 to 5 succeeds, so neither a resize nor an invalidate follows.
    RedrawDocumentViews(7, mode5, false);
    EXPECT_EQ(a.views[1]->calls, (std::vector<std::string>{"mode5"}));
    EXPECT_TRUE(a.views[0]->calls.empty());

    // The active view of another document does not count: the first view.
    FakeView foreign;
    // This view belongs to no document of the host, so the search falls through to views[0], which
    // goes from mode 1 to 6.
    host.active = &foreign;
    ViewModeRecord mode6{6, 0, nullptr};
    RedrawDocumentViews(7, mode6, false);
    EXPECT_EQ(a.views[0]->calls, (std::vector<std::string>{"mode6"}));
    EXPECT_TRUE(foreign.calls.empty());

    // Already in the mode without full: invalidated.
    a.views[0]->calls.clear();
    RedrawDocumentViews(7, mode6, false);
    EXPECT_EQ(a.views[0]->calls, (std::vector<std::string>{"mode6", "invalidate"}));

    // No views, no document: nothing.
    RedrawDocumentViews(9, mode6, true);
    // Neither call has a view to act on; the test only requires that both return.
    RedrawDocumentViews(8, mode6, true);
}

TEST_F(DocumentLookupTest, SelectedPlanItemByKindUnderTheLock)
{
    struct Case {
        uint32_t kind;
        int32_t index1;
        int expected;   // product index, -1 for null
    };
    // The first and current kinds ignore index1: the first row passes 2 and still gets product 0.
    // The pass kinds use it as the product index, valid from 0 to 2, so 3 and -1 give null. Other
    // kinds never name a product.
    const Case cases[] = {
        {SELKIND_FIRST_PRODUCT, 2, 0}, {SELKIND_CURRENT_PRODUCT, -1, 2}, {SELKIND_PASS, 1, 1},
        {SELKIND_PASS_ITEM, 0, 0},     {SELKIND_PASS, 3, -1},            {SELKIND_PASS_ITEM, -1, -1},
        {SELKIND_GEOMETRY, 0, -1},     {SELKIND_MASSDIS_CURVE, 0, -1},
    };
    for (const Case& c : cases) {
        CWalzprodukt* p = GetSelectedPlanItem(Ident(c.kind, 7, 0, c.index1));
        if (c.expected < 0)
            EXPECT_EQ(p, nullptr) << c.kind << "/" << c.index1;
        else
            EXPECT_EQ(p, &a.plan->products[static_cast<size_t>(c.expected)]) << c.kind << "/" << c.index1;
    }
    // Checked after hits and misses alike: a null result must release the lock too.
    EXPECT_EQ(a.lockDepth, 0);
    EXPECT_FALSE(a.planTouchedUnlocked);
    EXPECT_EQ(GetSelectedPlanItem(Ident(SELKIND_FIRST_PRODUCT, 8)), nullptr);

    // A document may have no plan at all; the result is null and the lock depth is back at 0.
    a.plan.reset();
    EXPECT_EQ(GetSelectedPlanItem(Ident(SELKIND_FIRST_PRODUCT, 7)), nullptr);
    EXPECT_EQ(a.lockDepth, 0);
}

TEST_F(DocumentLookupTest, ApplyPlanAndCurveKinds)
{
    // For a pass item index1 is the product and index2 the position, here 1 and 4.
    EXPECT_TRUE(Ident(SELKIND_PASS_ITEM, 7, 0, 1, 4).Apply());
    EXPECT_EQ(a.plan->selProduct, 1);
    EXPECT_EQ(a.plan->selPosition, 4);
    EXPECT_FALSE(Ident(SELKIND_PASS_ITEM, 7, 0, 1, 4).Apply());   // nothing changed
    EXPECT_FALSE(Ident(SELKIND_PASS_ITEM, 8, 0, 1, 4).Apply());   // no document
    EXPECT_EQ(a.lockDepth, 0);
    EXPECT_FALSE(a.planTouchedUnlocked);

    // The object id is the curve's id, not its index: 42 is looked up first and selects index 2.
    EXPECT_TRUE(Ident(SELKIND_MASSDIS_CURVE, 7, 42).Apply());
    EXPECT_EQ(a.curves->selected, 2);
    EXPECT_FALSE(Ident(SELKIND_MASSDIS_CURVE, 7, 42).Apply());   // selected already
    EXPECT_FALSE(Ident(SELKIND_MASSDIS_CURVE, 7, 99).Apply());   // no such curve
    EXPECT_FALSE(Ident(SELKIND_MASSDIS_CURVE, 7, 0).Apply());
    // The failed calls for 99 and 0 must leave the earlier selection alone.
    EXPECT_EQ(a.curves->selected, 2);

    // A kind that Apply() does not handle gives false, even though document 7 exists.
    EXPECT_FALSE(Ident(11, 7, 5).Apply());
}

TEST_F(DocumentLookupTest, ApplyGeometryThroughInstalledSetter)
{
    // Document 0 is enough here, since geometry is selected through the setter and not through a
    // document.
    EXPECT_FALSE(Ident(SELKIND_GEOMETRY, 0, 77).Apply());   // nothing installed
    // Static, so the lambda can write to it without a capture.
    static unsigned long long seen = 0;
    SetGeoSelectionSetter([](unsigned long long uid) {
        seen = uid;
        return uid == 77;
    });
    EXPECT_TRUE(Ident(SELKIND_GEOMETRY, 0, 77).Apply());
    EXPECT_FALSE(Ident(SELKIND_GEOMETRY, 0, 78).Apply());
    // A UID above 2^31 arrives zero-extended, not sign-extended.
    Ident(SELKIND_GEOMETRY, 0, -1).Apply();
    // The object id is a signed 32-bit value, and -1 has all 32 bits set. Sign extension would
    // have filled the upper 32 bits as well.
    EXPECT_EQ(seen, 0xFFFFFFFFull);
}
