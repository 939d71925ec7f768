#pragma once
// A rolled product: one stage of the calibration plan (billet, pass or
// finished product) as an ordered list of roll positions along the rolling
// axis. It owns its positions, knows its plan, and caches its 3D bodies and
// template drawings; its flag word tells the recompute worker which
// mass-distribution data must be rebuilt.

#include "Lumo_Techno/passdesign/SProductPlacement.h"
#include "platform/RuntimeClass.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CArchiveNode;
class CKaliberplan;
class CSurface;
class CTransform;
class CWalzposition;
class IPassTemplate;
struct SCSData;
struct SPositionParams;

class CWalzprodukt : public CObject {
    KS_DECLARE_DYNCREATE(CWalzprodukt)

public:
    static constexpr int kSlotCount = 6;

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
    void UpdatePositionStations();
    void UpdateFrustumVolumes();
    void DeriveFilletsFromFinished();
    // Lengths, stations, setbacks and fillets by x, sections by SCSData::Scale.
    void ScaleBy(double x);

    // ---- node "rollproduct" -----------------------------------------------------------
    void WriteText(CArchiveNode& element) const;
    void ReadText(const CArchiveNode& element);

    double initalContactAngle = 0.0;
    double frontStopPosition = 0.0;
    double backStopPosition = 0.0;
    uint32_t flags = 0x20 | 0x40; // ProductChangeBits

    // Caches: template slots and body slots 0 to 5 (built by the product
    // templates and bodies), emptied by the invalidations.
    std::array<std::unique_ptr<IPassTemplate>, kSlotCount> templates;
    std::array<std::unique_ptr<CSurface>, kSlotCount> bodies;

private:
    void LinkPosition(CWalzposition& position);
    void DropBody(int slot, int templateA, int templateB);
    void AddPlanBits(uint32_t bits);

    std::vector<std::unique_ptr<CWalzposition>> m_positions;
    SProductPlacement m_placement;
    CKaliberplan* m_plan = nullptr;
};
