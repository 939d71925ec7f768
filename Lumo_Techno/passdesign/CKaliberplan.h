#pragma once
// The calibration plan of one project: the chain of rolled products from the
// billet (index 0) through the passes to the finished product (index
// lastProduct), with the raw material, the tool dimensions and the optional
// limit-reduction table that the pass algorithms read.
//
// The plan has no lock of its own: every caller holds the owning document's
// plan lock (CCPOwner). Edits reach the plan through NotifyChange, which does
// the cheap part at once and records the rest in changeBits for the
// recompute worker.

#include "Lumo_Techno/passdesign/CPChangeHint.h"
#include "Lumo_Techno/passdesign/SPlanCheck.h"
#include "Lumo_Techno/passdesign/SPlanRebuildServices.h"
#include "platform/RuntimeClass.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class CArchiveNode;
class CAusgangsmaterial;
class CCPOwner;
class CFertigprodukt;
class CGrenzabnahme;
class CGroupArray;
class CMassenverteilung;
class CWalzenabmessung;
class CWalzposition;
class CWalzprodukt;
struct SToolDimensions;
struct TemplateLayout;
template <class T>
class CMatrix2D;

class CKaliberplan : public CObject {
    KS_DECLARE_DYNCREATE(CKaliberplan)

public:
    static constexpr uint32_t kNewPlanBits = ChangedProducts | ChangedGrooves | ChangedProductList | ChangedPositions;
    static constexpr uint32_t kProductListBits = ChangedProducts | ChangedProductList | ChangedAny;

    CKaliberplan();
    CKaliberplan(const CKaliberplan&) = delete;
    CKaliberplan& operator=(const CKaliberplan&) = delete;
    ~CKaliberplan() override;

    // ---- life cycle ---------------------------------------------------------------
    // Deletes products, raw material, limit table and tool dimensions; the
    // change bits become 0, the settings stay.
    void Clear();
    void DeleteProducts();
    // Sets every back link (raw material, tools, products, positions, sections).
    void LinkOwners();

    // ---- product list ---------------------------------------------------------------
    bool HasProducts() const { return m_products.has_value(); }
    // Number of slots (lastProduct + 1 once products exist); 0 without.
    int GetProductCount() const;
    // The product at i, or null (empty slot or outside the list).
    CWalzprodukt* GetProduct(int i) const;
    CWalzprodukt* GetFinishedProduct() const { return GetProduct(lastProduct); }
    CWalzprodukt* GetBillet() const { return GetProduct(0); }
    // Index of that product object, -1 when absent.
    int IndexOfProduct(const CWalzprodukt* product) const;

    // Keeps only the finished product (now at index 0); creates a single
    // empty slot when there is no product array.
    void ClearProducts();
    // Stores the product at i (ownership passes); an equal product in the
    // slot leaves everything as it is (the given one is then deleted).
    bool SetProduct(int i, CWalzprodukt* product);
    bool SwapProducts(int i, int offset);
    // A copy of product i inserted at j.
    void DuplicateProduct(int i, int j);
    // Deletes product c (0 < c < lastProduct) and removes its slot.
    bool DeletePass(int c);
    // Inserts empty slots in front of index i.
    void InsertEmptySlots(int i, int count);
    void MovePositionBoundary(int i, double dx);

    // ---- access -----------------------------------------------------------------------
    CWalzposition* GetPosition(int i, int j) const;
    CWalzposition* GetPositionTwin(int i, int j) const { return GetPosition(i, j); }
    // The plan's own tool dimensions, or the built-in ones. Never null.
    const SToolDimensions* GetToolDimensionData() const;
    double GetToolWidthOfFirstProduct() const;
    void ForEachProduct(std::function<void(CWalzprodukt*)> fn) const;
    void ForEachPosition(std::function<void(CWalzposition*)> fn) const;

    // Length factor of product i, T(i) = 1 + expansion - i * cooling / n. A
    // plan whose finished product is its only product has only the finished
    // stage; an index outside the list counts as the finished product.
    double ThermalFactor(int i) const;
    // The raw material's fill factor (or the default without raw material).
    double GetEffective() const;

    // ---- selection ---------------------------------------------------------------------
    std::pair<int, int> FindSelectedPosition() const;
    bool SelectPosition(int product, int position);

    // ---- node "calibration" -----------------------------------------------------------
    void WriteText(CArchiveNode& parent) const;
    void ReadText(const CArchiveNode& parent);

    // ---- change hints ---------------------------------------------------------------------
    void NotifyChange(int hint, int product, int position);
    void FillDefaultFlashRadius();
    bool ApplyPositionEdit(int hint, int j);

    // ---- the project's mass distribution (recompute worker) ---------------------------
    // The stations of the mass distribution from the finished product, when
    // its stations changed (product bit 0x40, cleared here).
    void UpdateMassDisPositions(CMassenverteilung* massDistribution);
    // One pass-plan curve per product whose curve is stale (product bit
    // 0x20, cleared here), made from the product's area curve; the id of a
    // curve it had to create, else 0.
    int SyncMassDisCurves(CMassenverteilung* massDistribution);
    int SyncMassDisCurves(CMassenverteilung* massDistribution, const ProductAreaCurveFn& areaCurve);
    // Removes the pass-plan curves of passes the plan no longer has (a
    // deleted pass leaves the curve type of the last pass without a
    // product); the ids of the curves removed. Other curves are untouched.
    std::vector<int> RemoveMassDisCurvesOfMissingPasses(CMassenverteilung* massDistribution) const;
    // A curve list put back as it was (an undone or redone curve change)
    // holds the pass curves of the plan of its time: the passes whose curve
    // it holds are marked to refresh theirs, and the next update takes away
    // the curves of passes the plan no longer has. A pass without a curve
    // gets none (its curve may have been deleted on purpose); the finished
    // product's curve is left as it is.
    void FollowRestoredMassDisCurves(const CMassenverteilung* massDistribution);

    // ---- plan generation ---------------------------------------------------------------
    bool BuildDefaultPlan();
    bool GeneratePlan();
    void CalcRules(CMatrix2D<int>& grid);
    int EvaluateShapeSequences(int position, int m, std::vector<int>& row, int& score) const;
    std::pair<double, double> GetReductionLimits(int i, int j) const;
    bool SetFinishedProduct(const CWalzprodukt* product);
    void ApplyRawMaterialToBillet();
    void UpdatePassReductions(int j);
    // The raw material's start area at stage 1.
    double GetStartArea() const;

    // ---- designing the passes (CKaliberplanDesign.cpp) -------------------------------
    // Gives the plan the built-in limit table when it has none: the pass
    // algorithms need one to search shapes and distribute reductions.
    void EnsureLimitTable();
    // The passes for the finished product and the raw material: the shape
    // search picks the pass count (or `passes` of them when above 0) and the
    // shapes, the reductions are distributed within the limit table's bounds
    // and the sections sized. Keeps the finished product and the raw material.
    void DesignPasses(int passes = 0);
    // Whether the plan can be rolled as it stands, and what keeps it from it.
    SPlanCheck CheckRolling() const;
    // The smallest whole-millimetre size of the raw material's shape whose
    // bar holds the finished product's largest section after the thermal
    // shrink of all passes (at least the raw material's smallest size).
    double SmallestFittingRawSize() const;
    // The two-station part of a new project's plan (cold, unscaled), made
    // from the raw material's start section.
    static CFertigprodukt* MakeDefaultFinishedProduct(const CAusgangsmaterial& material);
    // Whether the finished product is still that of a new project's plan (or
    // there is none): no finished part was made for this plan.
    bool HoldsDefaultFinishedProduct() const;

    // ---- reduction distribution and pass sizing ---------------------------------------
    int CalcPasses(int j);
    int PlanPrePasses();
    int CalcAllPositions();
    int SizePassSection(int i, int j);
    void SizeAllPassSections();
    bool UsesInverseReduction(int i, int j) const;
    double InverseLookupReduction(int i, int j) const;
    void PropagateVolumes();
    void UpdatePositionLengths();

    // ---- product building (CKaliberplanProducts.cpp) ---------------------------------
    // Builds every product's body and fits the position lengths until the
    // body volumes are those constant volume demands of the finished
    // product (timed as "BuildProductsExact"). Products are built in
    // parallel, each on its own; the result does not depend on the number
    // of threads.
    void BuildProductsExact();
    // The closed bodies of all products side by side in the group
    // "3D-Products" (productBodies); false without a product array.
    bool Build3DProducts();
    // The template drawings of all products for the layout, in parallel.
    void PrepareTemplatesMT(const TemplateLayout& layout);

    // ---- fields ---------------------------------------------------------------------------
    uint32_t changeBits = kNewPlanBits; // PlanChangeBits
    int32_t id = 0;
    bool fixedPassCount = true;
    bool roundOvalModel = true;
    int32_t passCountSetting = 2;
    uint16_t prePassCount = 0;
    uint16_t lastProduct = 0;
    int64_t creationTime = 0; // seconds since 1970
    CCPOwner* listener = nullptr; // not owned

    std::unique_ptr<CAusgangsmaterial> rawMaterial;
    std::unique_ptr<CGroupArray> productBodies; // the group "3D-Products"
    std::unique_ptr<CGrenzabnahme> limitTable;
    std::unique_ptr<CWalzenabmessung> toolDimensions;

private:
    friend class CPassGuard;
    void LinkProduct(CWalzprodukt& product);
    // Marks the round edges of the passes at position j that reduce more
    // than 3 % (where the section update accepts them).
    void MarkRoundEdges(int j);
    // How far the reductions at position j lie outside their limits, summed
    // over the passes (0 when every pass is within them).
    double ReductionExcess(int j) const;
    // Positions whose passes cannot take their reductions within the limits
    // try the next shape sequences the search ranks, each distributed; the
    // best one stays.
    void RepairShapeSequences();
    // Gives the passes at position j the shapes of the row (its entries 1
    // to lastProduct - 1) and distributes the reductions there.
    void ApplyShapeRow(int j, const std::vector<int>& row);
    // Runs the pass chains that hints asked for while a distribution ran.
    void RunDeferredPasses();

    std::optional<std::vector<std::unique_ptr<CWalzprodukt>>> m_products;
    // While reductions are distributed or recomputed, a reduction hint only
    // marks its position here; the chain reduction -> section -> hint ->
    // reduction would otherwise recurse without end.
    int m_passDepth = 0;
    std::set<int> m_deferredPasses;
    // While the lengths of a product's positions are set one after another,
    // the invalidation each length asks for of all the product's positions
    // is done once, at the end (it would otherwise grow with the cube of the
    // number of positions).
    int m_lengthBatchDepth = 0;
    std::set<int> m_lengthChangedProducts;
};
