// Fuzz entry point of the group record, which creates its members by class
// name: any class, nesting or member data the bytes name must load or fail
// with an archive exception, and a loaded group must answer its cheap
// queries and store a record that loads back to as many members.
#include "geometry/core/CGroupArray.h"
#include "platform/CObjectArchive.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CGroupArray group;
    try {
        CObjectArchive ar(data, size);
        group.Serialize(ar);
    } catch (const CObjectArchiveException&) {
        if (!group.IsEmpty())
            std::abort();  // a failed load keeps the old (empty) list
        return 0;
    }
    (void)group.IsValid();
    (void)group.GetBoundingBox();
    for (CGeo* m : group.GetMembers()) {
        if (m == nullptr)
            continue;
        (void)m->IsValid();
        (void)m->GetBoundingBox();
    }

    CObjectArchive out;
    try {
        group.Serialize(out);
    } catch (const CObjectArchiveException&) {
        return 0;  // a member that cannot be stored (an oversized patch count) is refused
    }
    CGroupArray back;
    try {
        CObjectArchive in(out.GetBuffer().data(), out.GetBuffer().size());
        back.Serialize(in);
    } catch (const CObjectArchiveException&) {
        std::abort();
    }
    if (back.GetSize() != group.GetSize())
        std::abort();
    return 0;
}
