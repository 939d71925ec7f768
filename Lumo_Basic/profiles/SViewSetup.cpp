/*
 * Applies the built-in view presets and stores and compares view setups. One table ties each
 * preset kind to the text id of its name and is searched both ways: ApplyPreset goes from kind to
 * name, IdentifierFromName from name to kind. ReadNode relies on the second search for records
 * without an identifier, so the name must be set before it runs.
 */
#include "Lumo_Basic/profiles/SViewSetup.h"

#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Basic/strings/StringTable.h"

namespace kest {

// Read each time a preset is applied, so a change affects later presets but not setups already
// filled.
int32_t g_DefaultToolSymmetry = 12;
int32_t g_DefaultProductSymmetry = 15;

namespace {
struct SPresetName {
    int kind;
    uint32_t textId;
};
constexpr SPresetName kPresetNames[] = {
    {SViewSetup::kStandardView, 31861},
    {SViewSetup::kClassicView, 31858},
    {SViewSetup::kProductView, 31860},
    {SViewSetup::kFlatView, 31859},
};
} // namespace

// The names are loaded anew on each call and must match exactly; a name saved under another UI
// language can therefore give 1.
int SViewSetup::IdentifierFromName() const
{
    for (const SPresetName& p : kPresetNames)
        if (name == LoadResourceString(p.textId))
            return p.kind;
    return 1;
}

void SViewSetup::ApplyPreset(int kind)
{
    uint32_t textId = 0;
    for (const SPresetName& p : kPresetNames)
        if (p.kind == kind)
            textId = p.textId;
    // Leaving before the first assignment keeps the record whole when the kind is not in the
    // table.
    if (textId == 0)
        return;

    // Common starting values for the four presets. They are not the member initialisers: refDist
    // starts at 0.0 rather than 50.0, and showProduct at false.
    extraAngle = 0.0;
    refDist = 0.0;
    showRef = true;
    refNumber = 0;
    toolSolid = false;
    toolWire = false;
    toolFlat = false;
    toolSymmetry = g_DefaultToolSymmetry;
    showProduct = false;
    productSolid = true;
    productWire = false;
    productSymmetry = static_cast<uint32_t>(g_DefaultProductSymmetry);
    showIc = true;
    icSamePos = false;
    icExtraAngle = 0;

    name = LoadResourceString(textId);
    identifier = kind;

    // Holds for all four presets, as no case below clears it.
    productWire = true;
    switch (kind) {
    case kStandardView:
        refDist = 50.0;
        showIc = false;
        break;
    case kClassicView:
        showRef = false;
        showIc = false;
        break;
    case kProductView:
        refDist = 50.0;
        refNumber = 1;
        toolSolid = true;
        showProduct = true;
        icExtraAngle = 2;
        break;
    case kFlatView:
        showRef = false;
        toolFlat = true;
        showIc = false;
        break;
    }
}

void SViewSetup::ReadNode(const CArchiveNode& node)
{
    // With no stored identifier, a record named like the classic view gets 10 and an unknown name
    // gets 1.
    identifier = node.GetInt("identifier", IdentifierFromName());
    extraAngle = node.GetDouble("extra_angle", 0.0);
    refDist = node.GetDouble("ref_dist", 50.0);
    showRef = node.GetBool("show_ref", true);
    refNumber = static_cast<uint8_t>(node.GetInt("ref_number", 0) & 0xFF);
    toolSolid = node.GetBool("tool_solid", false);
    toolWire = node.GetBool("tool_wire", false);
    toolFlat = node.GetBool("tool_flat", false);
    // The symmetry fallbacks here are fixed numbers and do not follow the two globals that
    // ApplyPreset uses.
    toolSymmetry = node.GetInt("tool_symmetry", 12);
    showProduct = node.GetBool("show_product", true);
    productSolid = node.GetBool("product_solid", true);
    productWire = node.GetBool("product_wire", true);
    productSymmetry = node.GetDword("product_symmetry", 15);
    showIc = node.GetBool("show_ic", true);
    icSamePos = node.GetBool("ic_same_pos", false);
    // The mask keeps the low byte, so 258 would be read as 2.
    icExtraAngle = static_cast<uint8_t>(node.GetDword("ic_extra_angle", 0) & 0xFF);
}

void SViewSetup::WriteNode(CArchiveNode& node) const
{
    node.SetInt("identifier", identifier);
    node.SetDouble("extra_angle", extraAngle);
    node.SetDouble("ref_dist", refDist);
    node.SetBool("show_ref", showRef);
    node.SetInt("ref_number", refNumber);
    node.SetBool("tool_solid", toolSolid);
    node.SetBool("tool_wire", toolWire);
    node.SetBool("tool_flat", toolFlat);
    node.SetInt("tool_symmetry", toolSymmetry);
    node.SetBool("show_product", showProduct);
    node.SetBool("product_solid", productSolid);
    node.SetBool("product_wire", productWire);
    node.SetDword("product_symmetry", productSymmetry);
    node.SetBool("show_ic", showIc);
    node.SetBool("ic_same_pos", icSamePos);
    node.SetDword("ic_extra_angle", icExtraAngle);
}

bool SViewSetup::operator==(const SViewSetup& o) const
{
    if (this == &o)
        return true;
    return name == o.name && identifier == o.identifier &&
           static_cast<const SViewSetupValues&>(*this) == static_cast<const SViewSetupValues&>(o);
}

} // namespace kest
