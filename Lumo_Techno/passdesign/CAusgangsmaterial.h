#pragma once
// The raw material of a calibration plan: the billet bar entering the first
// pass, with the thermal and material values that turn cold sizes into
// rolling sizes.

#include "Lumo_Techno/passdesign/SCSData.h"
#include "platform/RuntimeClass.h"

#include <cstdint>

class CArchiveNode;
class CKaliberplan;

struct SRawMaterialData {
    int32_t type = 1;      // 1 round, 2 square, 4 square flat
    double size = 50.0;    // cold diameter or edge length, mm
    double oxide = 0.1;    // scale thickness, mm
    double expansion = 0.015;
    double cooling = 0.0;
    double density = 7850.0; // kg/m3
    double effective = 0.9816825; // fill factor of a rounded square

    // Same type and every value within 1e-6.
    bool Matches(const SRawMaterialData& other) const;
};

class CAusgangsmaterial : public CObject {
    KS_DECLARE_DYNCREATE(CAusgangsmaterial)

public:
    // The sizes a raw material may have, mm.
    static constexpr double kMinSize = 1.0;
    static constexpr double kMaxSize = 250.0;

    // Stages of GetSize.
    enum Stage : int {
        StageCold = 0,      // as entered
        StageHot = 1,       // at the start of rolling
        StageAfterAll = 2,  // after the contraction of all passes
        StageHotAtRoom = 3, // the hot size at room temperature
        StageAfterPass = 4, // after `pass` of the passes
    };

    // Size of the bar at a stage, mm; 0 for an unknown stage.
    double GetSize(int stage, int pass = 0) const;
    // The billet's section at a stage.
    SCSData GetStartSection(int stage) const;
    // Applies an edited record; true when applied (hints then sent in
    // ascending order).
    bool ApplyChanges(const SRawMaterialData& record);

    void WriteText(CArchiveNode& parent) const;
    // Reads the child "rawmat" of the node; nothing without it.
    void ReadText(const CArchiveNode& parent);

    CKaliberplan* plan = nullptr; // not owned
    SRawMaterialData values;
};
