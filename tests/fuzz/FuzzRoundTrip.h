#pragma once
// Round-trip checks shared by the fuzz entry points of the object-archive
// records: whatever a reader accepted is stored, the stored record must load
// into a fresh object, consuming exactly its bytes, and storing that object
// must give the same bytes again. Bytes are compared, not values, so a NaN
// that survives the trip counts as kept. A broken trip is a wrong result and
// ends the run like a crash, with a line that says which check failed.

#include "platform/CObjectArchive.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzz {

using Bytes = std::vector<std::uint8_t>;

[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

inline void Require(bool condition, const char* what)
{
    if (!condition)
        Fail(what);
}

template <class T>
Bytes Store(T& object)
{
    CObjectArchive out;
    object.Serialize(out);
    return out.GetBuffer();
}

// Loads a record this program stored itself: it must load whole.
template <class T>
void LoadStored(T& object, const Bytes& bytes)
{
    CObjectArchive in(bytes.data(), bytes.size());
    try {
        object.Serialize(in);
    } catch (const CObjectArchiveException&) {
        Fail("a stored record does not load again");
    }
    Require(in.Remaining() == 0, "loading a stored record leaves bytes unread");
}

// Loads the first store into fresh and requires the second store to be the
// same bytes. Returns the second store for further checks.
template <class T>
Bytes RequireSameStoreAfterReload(const Bytes& first, T& fresh)
{
    LoadStored(fresh, first);
    Bytes second = Store(fresh);
    Require(second == first, "the reloaded record stores other bytes");
    return second;
}

} // namespace fuzz
