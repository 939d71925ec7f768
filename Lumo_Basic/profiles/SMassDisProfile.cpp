/*
 * Resets, stores and compares one mass-distribution profile. ApplyPreset goes back to the member
 * initialisers of SMassDisValues and then changes the few fields that make up a preset. ReadNode
 * and WriteNode move the values between the record and an archive node under text keys, so a key
 * must be spelt alike in both. Neither of them touches the name, which operator== does compare.
 */
#include "Lumo_Basic/profiles/SMassDisProfile.h"

#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Basic/strings/StringTable.h"

namespace lumo {

SMassDisProfile::SMassDisProfile()
{
    name = "Unnamed mass distribution profile";
}

void SMassDisProfile::ApplyPreset(int kind)
{
    // Reset every field after the header; the identifier stays unless a preset sets it.
    static_cast<SMassDisValues&>(*this) = SMassDisValues{};
    name = "Unnamed mass distribution profile";

    uint32_t textId = 0;
    // Because of the reset above, each case states only what differs from a new profile, and
    // nothing is left over from a preset applied earlier.
    switch (kind) {
    case kLongPartAuto:
        textId = 32159;
        break;
    case kSpinelinePerpendicular:
        textId = 32160;
        scheme = 2;
        break;
    case kSpinelineShortestFlowLine:
        textId = 32161;
        scheme = 3;
        break;
    case kScanProjectsBelow50:
        textId = 32162;
        // The range is then 0.0 from the reset up to 50.0; the next preset covers 50.0 up to the
        // default 1000.0.
        scanMax = 50.0;
        shiftZero = true;
        autoColor = true;
        break;
    case kScanProjectsAbove50:
        textId = 32163;
        scanMin = 50.0;
        shiftZero = true;
        autoColor = true;
        break;
    case kFemSimulation:
        textId = 32164;
        shiftZero = true;
        autoColor = true;
        filter4 = true;
        break;
    case kRotationalSymmetric:
        // This name is fixed, so textId stays 0 and the lookup at the end does not replace it.
        name = "Rotational Symmetric";
        scheme = 4;
        break;
    // Other kinds, such as the 0 passed by Reset, leave before the identifier is assigned.
    default:
        return;
    }
    identifier = kind;
    if (textId != 0)
        name = LoadResourceString(textId);
}

// The fallbacks for missing keys are separate from the member initialisers: without
// def_corner_radius the radius becomes 50.0, while a new profile has 100.0.
void SMassDisProfile::ReadNode(const CArchiveNode& node)
{
    identifier = node.GetInt("identifier", 1);
    cornerRadius = node.GetDouble("def_corner_radius", 50.0);
    firstRadius = node.GetDouble("first_radius", 3.0);
    otherRadius = node.GetDouble("other_radius", 30.0);
    symmetry = node.GetInt("symmetry", 15);
    mainDirection = node.GetInt("main_direction", 1);
    forgeDirection = node.GetInt("forge_direction", 3);
    autoDirection = node.GetBool("auto_direction", true);
    scheme = node.GetInt("scheme", 1);
    // Only the low byte is kept, so a stored 257 would become 1.
    csType = static_cast<uint8_t>(node.GetInt("cs_type", 1) & 0xFF);
    filter2 = node.GetBool("filter_2", false);
    filter4 = node.GetBool("filter_4", false);
    shiftZero = node.GetBool("shift_zero", false);
    autoColor = node.GetBool("auto_color", false);
    scanFiles = node.GetInt("scan_files", 100);
    scanSubfolders = node.GetBool("scan_subfolder", true);
    scanShiftZero = node.GetBool("scan_shiftzero", true);
    scanLabel = node.GetBool("scan_label", true);
    scanFullPath = node.GetBool("scan_fullpath", false);
    scanConvert = static_cast<uint8_t>(node.GetInt("scan_convert", 0) & 0xFF);
    scanMin = node.GetDouble("scan_smin", 0.0);
    scanMax = node.GetDouble("scan_smax", 1000.0);
}

void SMassDisProfile::WriteNode(CArchiveNode& node) const
{
    node.SetInt("identifier", identifier);
    node.SetDouble("def_corner_radius", cornerRadius);
    node.SetDouble("first_radius", firstRadius);
    node.SetDouble("other_radius", otherRadius);
    node.SetInt("symmetry", symmetry);
    node.SetInt("main_direction", mainDirection);
    node.SetInt("forge_direction", forgeDirection);
    node.SetBool("auto_direction", autoDirection);
    node.SetInt("scheme", scheme);
    node.SetInt("cs_type", csType);
    node.SetBool("filter_2", filter2);
    node.SetBool("filter_4", filter4);
    node.SetBool("shift_zero", shiftZero);
    node.SetBool("auto_color", autoColor);
    node.SetInt("scan_files", scanFiles);
    node.SetBool("scan_subfolder", scanSubfolders);
    node.SetBool("scan_shiftzero", scanShiftZero);
    node.SetBool("scan_label", scanLabel);
    node.SetBool("scan_fullpath", scanFullPath);
    node.SetInt("scan_convert", scanConvert);
    node.SetDouble("scan_smin", scanMin);
    node.SetDouble("scan_smax", scanMax);
}

bool SMassDisProfile::operator==(const SMassDisProfile& o) const
{
    // Besides saving work, this makes a profile holding a NaN equal to itself, which the field
    // comparison would deny.
    if (this == &o)
        return true;
    return name == o.name && identifier == o.identifier &&
           static_cast<const SMassDisValues&>(*this) == static_cast<const SMassDisValues&>(o);
}

} // namespace lumo
