// Fuzz entry point of the group record, which creates its members by class
// name: any class, nesting or member data the bytes name must load or fail
// with an archive exception, and a loaded group must answer its cheap
// queries and survive a store - load - store trip byte for byte, with
// members of the same kinds and validity.
#include "geometry/core/CGroupArray.h"
#include "platform/CObjectArchive.h"
#include "tests/fuzz/FuzzRoundTrip.h"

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

    fuzz::Bytes first;
    try {
        first = fuzz::Store(group);
    } catch (const CObjectArchiveException&) {
        return 0;  // a member that cannot be stored (an oversized patch count) is refused
    }
    CGroupArray back;
    fuzz::RequireSameStoreAfterReload(first, back);
    fuzz::Require(back.GetSize() == group.GetSize(), "the reloaded group has another member count");
    for (std::size_t i = 0; i < group.GetMembers().size(); ++i) {
        const CGeo* a = group.GetMembers()[i];
        const CGeo* b = back.GetMembers()[i];
        fuzz::Require((a == nullptr) == (b == nullptr), "a reloaded member is missing or new");
        if (a != nullptr)
            fuzz::Require(a->GetType() == b->GetType() && a->IsValid() == b->IsValid(),
                          "a reloaded member differs in kind or validity");
    }
    return 0;
}
