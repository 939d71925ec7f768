/*
 * Converts a name to UTF-16 and lays it out byte by byte, so the record is the same on any host
 * byte order.
 */
#include "Lumo_Basic/util/FlatString.h"

#include <cstring>

#include "Lumo_Basic/util/Utf16.h"

namespace {

void PutLE64(unsigned char* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

} // namespace

uint64_t WriteFlatString(std::string_view text, uint64_t bufferSize, void* buffer)
{
    const std::u16string units = Utf8ToUtf16(text);
    const uint64_t size = 16 + 2 * static_cast<uint64_t>(units.size());
    // Passing a null buffer first yields the size to allocate: "AB" needs 16 + 2 x 2 = 20 bytes.
    if (!buffer || bufferSize < size)
        return size;
    auto* out = static_cast<unsigned char*>(buffer);
    PutLE64(out, units.size());
    PutLE64(out + 8, 2);
    unsigned char* p = out + 16;
    for (char16_t u : units) {
        *p++ = static_cast<unsigned char>(u & 0xFF);
        *p++ = static_cast<unsigned char>(u >> 8);
    }
    return size;
}
