// Fuzz entry point of the tree archive reader (both forms).
#include "Lumo_Basic/exception/CArchive2Exception.h"
#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CArchive2 ar("fuzz");
    CArchiveNode node;
    try {
        ar.LoadFromMemory(data, size, node);
    } catch (const CArchive2Exception&) {
        // Rejected input is fine; what was read before stays in node and must save.
    }
    // Whatever loaded must go through the writers, and a binary file that was
    // written must load again.
    std::string binary;
    try {
        binary = CArchive2::SaveToString(node, CArchive2::modeBinary);
    } catch (const CArchive2Exception&) {
    }
    try {
        CArchive2::SaveToString(node, CArchive2::modeText);
    } catch (const CArchive2Exception&) {
    }
    if (!binary.empty()) {
        CArchiveNode again;
        try {
            ar.LoadFromMemory(binary.data(), binary.size(), again);
        } catch (const CArchive2Exception&) {
            std::abort();
        }
    }
    return 0;
}
