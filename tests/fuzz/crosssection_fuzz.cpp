// Reads arbitrary bytes as an archive holding a roll position's section node
// and a plan's tool dimensions, then builds the section's contours from what
// it read: never a crash, hang or runaway allocation.
#include "Lumo_Basic/exception/CArchive2Exception.h"
#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Techno/passdesign/CKreis.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzenabmessung.h"
#include "Lumo_Techno/passdesign/QuerschnittFactory.h"
#include "Lumo_Techno/passdesign/SetCSdata.h"

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CArchiveNode root;
    try {
        CArchive2 archive("fuzz-input");
        archive.LoadFromMemory(data, size, root);
    } catch (const CArchive2Exception&) {
        return 0;
    }
    if (const CArchiveNode* tools = root.GetChild("toolDimensions")) {
        CWalzenabmessung dimensions;
        dimensions.ReadText(*tools);
        dimensions.dimensions.Complete();
        CArchiveNode out;
        dimensions.WriteText(out);
    }
    const CArchiveNode* node = root.GetChild("crosssection");
    const uint32_t type = node ? node->GetDword("type", 1) : 1;
    std::unique_ptr<CQuerschnitt> section(CreateQuerschnittByType(type));
    if (!section)
        section = std::make_unique<CKreis>();
    section->ReadText(root);
    section->UpdateProductContour();
    section->UpdateGrooveContour();
    SCSData edited = section->data;
    edited.productArea *= 1.1;
    SetCSdata(*section, edited, false);
    section->UpdateGrooveContour();
    CArchiveNode out;
    section->WriteText(out);
    return 0;
}
