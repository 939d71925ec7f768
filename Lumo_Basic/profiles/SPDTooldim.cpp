/*
 * Reads, writes and compares the default dimensions of a roll tool segment. ReadNode replaces each
 * stored dimension, taking a fixed fallback where the key is missing, and WriteNode uses the same
 * keys.
 */
#include "Lumo_Basic/profiles/SPDTooldim.h"

#include "Lumo_Basic/serialize/CArchiveNode.h"

namespace pard {

// The flags have no key, so they keep whatever the record held before the call.
void SPDTooldim::ReadNode(const CArchiveNode& node)
{
    toolWidth = node.GetDouble("tool_width", 600.0);
    toolHeight = node.GetDouble("tool_height", 100.0);
    toolLength = node.GetDouble("tool_length", 1500.0); // older files: the former default
    toolChamfer = node.GetDouble("tool_champfer", 3.0);
    entryLength = node.GetDouble("entry_length", 20.0);
    entryAngle = node.GetDouble("entry_angle", 0.08726646259971647);
    toolReserve = node.GetDouble("tool_reserve", 100.0);
    toolCuttingLength = node.GetDouble("tool_cutting_length", 0.0);
    diameterOuter = node.GetDouble("diameter_outer", 1000.0);
    diameterInner = node.GetDouble("diameter_inner", 800.0);
    radiusCutter = node.GetDouble("radius_cutter", 5.1);
}

void SPDTooldim::WriteNode(CArchiveNode& node) const
{
    node.SetDouble("tool_width", toolWidth);
    node.SetDouble("tool_height", toolHeight);
    node.SetDouble("tool_length", toolLength);
    // The key is spelt as ReadNode expects it; changing it on one side would lose the stored
    // chamfer and give 3.0.
    node.SetDouble("tool_champfer", toolChamfer);
    node.SetDouble("entry_length", entryLength);
    node.SetDouble("entry_angle", entryAngle);
    node.SetDouble("tool_reserve", toolReserve);
    node.SetDouble("tool_cutting_length", toolCuttingLength);
    node.SetDouble("diameter_outer", diameterOuter);
    node.SetDouble("diameter_inner", diameterInner);
    node.SetDouble("radius_cutter", radiusCutter);
}

bool SPDTooldim::operator==(const SPDTooldim& o) const
{
    if (this == &o)
        return true;
    // The base comparison includes the flags, so two records with equal stored dimensions can
    // still differ.
    return name == o.name && identifier == o.identifier &&
           static_cast<const SPDTooldimValues&>(*this) == static_cast<const SPDTooldimValues&>(o);
}

} // namespace pard
