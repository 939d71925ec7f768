#pragma once
// A rolled product: one stage of the calibration plan (billet, pass or
// finished product) as an ordered list of roll positions along the rolling
// axis. It owns its positions, knows its plan, and caches its 3D bodies and
// template drawings; its flag word tells the recompute worker which
// mass-distribution data must be rebuilt.

#include "Lumo_Techno/passdesign/SProductPlacement.h"
#include "geometry/core/CVertex.h"
#include "platform/RuntimeClass.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class BlendSectionList;
class CArchiveNode;
class CBezSurf;
class CComposite;
class CGroupArray;
class CKaliberplan;
class CSurface;
class CTransform;
class CVertex;
class CVertexArray;
struct TemplateLayout;
class CWalzposition;
class IPassTemplate;
struct SCSData;
struct SPositionParams;

class CWalzprodukt : public CObject {
    KS_DECLARE_DYNCREATE(CWalzprodukt)

public:
    static constexpr int kSlotCount = 6;
    // Template slots: 0 scaled product template, 1 product template, 2/3
    // groove-body templates of the upper/lower half, 4/5 front views, 6/7
    // the groove-body templates of the second tool side, which are drawn
    // from bodies of their own.
    static constexpr int kTemplateSlotCount = 8;

    // No positions, flags 0x20 | 0x40, detached.
    CWalzprodukt();
    // count equal positions of the block and record; the first with length
    // and fillet 0.
    CWalzprodukt(int count, const SPositionParams& params, const SCSData& data);
    // Flags, contact values, copies of the positions, clones of the cached
    // bodies and copies of the templates; detached, placement zero.
    CWalzprodukt(const CWalzprodukt& other);
    CWalzprodukt& operator=(const CWalzprodukt&) = delete;
    ~CWalzprodukt() override;
    // A copy of the same class (a finished product stays one). Owned by the caller.
    virtual CWalzprodukt* Copy() const;

    // ---- positions -------------------------------------------------------------
    int GetCount() const { return static_cast<int>(m_positions.size()); }
    // The position at i, or null outside the list.
    CWalzposition* GetAt(int i) const;
    // Appends and links the position (ownership passes); the first position
    // gets length 0, any other at least 0.1. Drops the bodies. Returns its index.
    int AddPosition(CWalzposition* position);
    // Inserts and links the position at i (0 to count); drops the bodies.
    void InsertPosition(int i, CWalzposition* position);
    // Deletes positions first .. first + count - 1 and leaves their entries
    // empty; the caller removes them.
    void DeletePositions(int first, int count);
    // Removes the entry at i (deleting a position still there).
    void RemovePosition(int i);
    int IndexOfPosition(const CWalzposition* position) const;
    // Sets the plan link of the product and of every position and section.
    void Link(CKaliberplan* plan);
    CKaliberplan* GetPlan() const { return m_plan; }

    bool IsEqual(const CWalzprodukt& other) const;
    // The position most like the given one (lowest score, ties to the higher
    // index); -1 for no positions.
    int FindBestMatchingPosition(const CWalzposition& position) const;

    // ---- stage and captions -------------------------------------------------------
    // Index in the plan's product list; -1 without plan or when missing.
    int GetIndexInPlan() const;
    bool IsLastProduct() const;
    // -1 without plan or when missing; pre-passes share stage 0.
    int GetStageIndex() const;
    // "0", "1", "2" ... and "1a", "1b", "1c" for pre-passes.
    std::string GetPassNumberText() const;
    // kind 0 long ("Billet", "Finished Product", "Pass 2"), 1 short ("FP").
    std::string GetCaption(int kind) const;

    // ---- totals --------------------------------------------------------------------
    double GetTotalLength() const;
    double GetWindupLengthTo(int i) const;
    double GetGrooveArcLength() const;
    double GetGrooveArcAngle() const;
    double GetMaxProductSize() const;
    double GetMaxProductExtent() const;
    std::pair<int, double> FindSmallestArea() const;
    double GetNeckLength(int i) const;
    double GetFlashRadiusAt(int flags, double x) const;
    bool IsSymmetric() const;
    bool IsRound() const;

    // ---- placement ----------------------------------------------------------------
    bool SetPlacement(const SProductPlacement& p);
    const SProductPlacement& GetPlacement() const { return m_placement; }
    CTransform GetPlacementTransform(int flags) const;

    // ---- invalidation ---------------------------------------------------------------
    void InvalidateProductBodies();
    void InvalidateGrooveBodies();
    void DropTemplates();
    void DropSheetTemplates();
    void DropPositionProxies(int flags);
    void InvalidatePositions(int i);
    void InvalidatePositionGrooves(int i);
    // The finished product's own reaction to a hint from one of its sections.
    void ApplyChangeHint(int hint, int i);

    // ---- bookkeeping on the positions -----------------------------------------------
    // The product stations run from position 0 at 0; the groove stations
    // are the same boundaries measured from position 1, where the roll
    // segment and its groove begin.
    void UpdatePositionStations();
    void UpdateFrustumVolumes();
    void DeriveFilletsFromFinished();
    // Lengths, stations, setbacks and fillets by x, sections by SCSData::Scale.
    void ScaleBy(double x);
    // filletTop, filletBottom and the setbacks of every position from the
    // fillets the profiles leave room for.
    void LimitFillets();

    // ---- 3D bodies (CWalzproduktBodies.cpp) ------------------------------------------
    // Body flags: 1 product, 2 groove, 4 lower, 8 upper half, 0x100 second
    // tool side. Slot of the flags: 0 product lower, 1 product upper, 2/3
    // groove lower/upper, 4/5 the same on the second side.
    static int BodySlot(int flags);
    // The identifier a stored body of these flags carries.
    static int BodyIdent(int flags);
    // The identifier of an exported piece covering the quadrant mask.
    static int ExportIdent(int mask);
    CSurface* GetBody(int flags) const;
    // The cached body, built first when the slot is empty; null when it
    // cannot be built.
    CSurface* GetOrBuildBody(int flags);
    // Replaces the slot's body (its templates go with the old one) and
    // gives the new one its identifier.
    void SetBody(int flags, std::unique_ptr<CSurface> body);
    // Stations, width-to-height ratios and fillet limits, when no product
    // body is cached.
    void PrepareGeometry();
    // Flags 13 build both halves. A product with fewer than two positions
    // gets no body.
    void BuildProductBody(int flags);
    // False (with a logged reason) when the groove body cannot be built.
    bool BuildGrooveBody(int flags);
    std::unique_ptr<CBezSurf> SweepProductSurface(int flags);
    std::unique_ptr<CBezSurf> SweepGrooveSurface(int flags);
    // One blend section per v knot of the swept groove (station along x),
    // searching along u from the flash edge with the flash radius in force
    // at that station.
    BlendSectionList GetFlashBlendSections(const CBezSurf& groove) const;
    // Rounds the groove's entry edge against the face x = 0 with a ball of
    // the corner radius. False, the groove unchanged, when a section's ball
    // finds no contact or the rounding does not join the groove.
    static bool AddGrooveFeather(std::unique_ptr<CBezSurf>& groove, double corner);
    // The product body mirrored into the quadrants of the mask (1, 2, 4, 8
    // and unions), joined where the pieces meet; a group named after the
    // long caption. The closed form adds the plane caps.
    std::unique_ptr<CGroupArray> Build3DOutput(int mask);
    std::unique_ptr<CGroupArray> BuildClosed3DOutput(int mask);
    // Position volumes from the bodies (written straight into the blocks).
    void UpdateBodyVolumes();
    void UpdateRoundVolumes();
    // While a plan builds its products in parallel, a product keeps the bits
    // it would raise on the plan and its width-to-height ratios (which read
    // the previous product) stay as prepared; the plan collects the bits
    // afterwards on its own thread.
    void BeginIsolatedBuild();
    uint32_t EndIsolatedBuild();
    bool IsBuildingIsolated() const { return m_isolated; }
    // What an edit of one of the positions does to this product alone
    // during an isolated build: its bodies and their templates are dropped.
    void ApplyIsolatedHint(int hint);

    // ---- iso colours (CWalzproduktIso.cpp) ---------------------------------------------
    // Iso modes 1 to 30 (1 to 13 the surface's own quantities, 14 to 30 the
    // pass values along the product); others give 0.
    // Position index and fraction of the body point at (u, v).
    std::pair<int, double> LocateOnBody(int flags, double u, double v);
    bool IsIsoValueShown(int mode, int flags, double u, double v);
    std::pair<double, double> GetIsoValue(int mode, int flags, double u, double v);
    // The 32 x 32 displayed values of patch (iu, iv) of the body of flags,
    // stored under patchId.
    void FillIsoPatch(int mode, int flags, int iu, int iv, int patchId);
    // Colours the exported product surface of that UID: each distinct
    // quarter body it is made of is sampled once, mirrored quarters are
    // copied.
    void FillIsoColors(int mode, uint64_t uid);

    // ---- templates (CWalzproduktTemplates.cpp) and dimension curves (CWalzproduktProfiles.cpp) ------------------
    // Kinds: 6 position product template, 7 product template, 8 position
    // groove template, 9 to 12 groove-body templates, 13 and 14 front views.
    IPassTemplate* GetTemplate(const TemplateLayout& layout, int kind, int position, bool copy);
    IPassTemplate* GetProductTemplate(const TemplateLayout& layout, bool copy);
    IPassTemplate* GetSectionTemplate(const TemplateLayout& layout, int flags);
    IPassTemplate* GetFrontViewTemplate(const TemplateLayout& layout, int flags);
    void DropTemplateSlots(int flags);
    // One (station, value, 0) per position: flags 1/2 product/groove side,
    // 4/8 half, 0x30 a half-width instead of a half-height.
    std::vector<CVertex> GetDimensionPoints(int flags);
    std::vector<double> GetFilletRequests() const;
    // The profile of the flags with rounded corners; identifier = flags.
    std::unique_ptr<CComposite> BuildDimensionCurve(int flags);
    // The section-area curve (station, area) of a round product.
    std::unique_ptr<CVertexArray> BuildRoundAreaPoints();


    // ---- node "rollproduct" -----------------------------------------------------------
    void WriteText(CArchiveNode& element) const;
    void ReadText(const CArchiveNode& element);

    double initalContactAngle = 0.0;
    double frontStopPosition = 0.0;
    double backStopPosition = 0.0;
    uint32_t flags = 0x20 | 0x40; // ProductChangeBits

    // Caches: template slots and body slots 0 to 5 (built by the product
    // templates and bodies), emptied by the invalidations.
    std::array<std::unique_ptr<IPassTemplate>, kTemplateSlotCount> templates;
    std::array<std::unique_ptr<CSurface>, kSlotCount> bodies;

private:
    void LinkPosition(CWalzposition& position);
    void DropBody(int slot, int templateA, int templateB);
    void AddPlanBits(uint32_t bits);

    std::vector<std::unique_ptr<CWalzposition>> m_positions;
    SProductPlacement m_placement;
    CKaliberplan* m_plan = nullptr;
    bool m_isolated = false;
    uint32_t m_deferredPlanBits = 0;
};
