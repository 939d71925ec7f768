// Reads arbitrary bytes as an archive holding a project's calibration plan,
// then runs the cheap recomputations of the plan on what it read and writes
// it back: never a crash, hang or runaway allocation, whatever the products
// and positions hold or lack.
#include "Lumo_Basic/exception/CArchive2Exception.h"
#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CPChangeHint.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CArchiveNode root;
    try {
        CArchive2 archive("fuzz-input");
        archive.LoadFromMemory(data, size, root);
    } catch (const CArchive2Exception&) {
        return 0;
    }
    CKaliberplan plan;
    plan.ReadText(root);
    plan.SelectPosition(-1, -1);
    plan.GetToolWidthOfFirstProduct();
    plan.PropagateVolumes();
    plan.UpdatePositionLengths();
    // Sizes of the raw material: every pass chain, then the billet.
    plan.NotifyChange(CPH_RAW_MATERIAL_SIZE, -1, -1);
    plan.MovePositionBoundary(1, 0.5);
    CArchiveNode out;
    plan.WriteText(out);
    return 0;
}
