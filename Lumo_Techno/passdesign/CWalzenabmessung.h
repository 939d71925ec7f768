#pragma once
// The tool dimensions a calibration plan holds, stored as the node
// "toolDimensions" of the plan's node.

#include "Lumo_Techno/passdesign/SToolDimensions.h"
#include "platform/RuntimeClass.h"

class CArchiveNode;

class CWalzenabmessung : public CObject {
    KS_DECLARE_DYNCREATE(CWalzenabmessung)

public:
    // The built-in values, completed.
    CWalzenabmessung();

    // Adds the child "toolDimensions" to parent and writes the values into it.
    void WriteText(CArchiveNode& parent) const;
    // Reads the values from the node "toolDimensions" itself, starting from the
    // built-in values. A node of another product leaves them all.
    void ReadText(const CArchiveNode& node);

    SToolDimensions dimensions;
};
