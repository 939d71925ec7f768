/*
 * Stores values in a byte buffer and reads them back in the same order, in a layout that does not
 * depend on the host's byte order. An archive either stores or loads, and using it the other way
 * throws. The operators turn numbers into little-endian bytes that pass through Write and Read,
 * where the mode and the end of the data are checked. Nothing in the stream tells types apart, so
 * a reader must extract exactly the types that were written.
 */
#include "platform/CObjectArchive.h"

#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

CObjectArchive::CObjectArchive() = default;

// Copies the bytes, so the caller's memory may go away afterwards.
CObjectArchive::CObjectArchive(const void* data, std::size_t size) : m_storing(false)
{
    if (size > 0) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        m_buffer.assign(p, p + size);
    }
}

void CObjectArchive::Write(const void* data, std::size_t size)
{
    if (!m_storing)
        throw CObjectArchiveException("object archive: write to a loading archive");
    const auto* p = static_cast<const std::uint8_t*>(data);
    m_buffer.insert(m_buffer.end(), p, p + size);
}

void CObjectArchive::Read(void* data, std::size_t size)
{
    if (m_storing)
        throw CObjectArchiveException("object archive: read from a storing archive");
    // Compares with the bytes left instead of adding size to m_pos, which could overflow for a
    // huge size. A failed read leaves the position and the target untouched.
    if (size > m_buffer.size() - m_pos)
        throw CObjectArchiveException("object archive: unexpected end of data at byte " + std::to_string(m_pos));
    // memcpy must not be given null pointers even for zero bytes, and an empty buffer may have
    // one.
    if (size > 0)
        std::memcpy(data, m_buffer.data() + m_pos, size);
    m_pos += size;
}

// Shifting an unsigned copy of the bits yields the low byte first on any host: the 16-bit value
// 0x0102 is written as 02 01. Floating-point values keep their exact bits.
template <class T>
void CObjectArchive::PutLE(T v)
{
    std::uint8_t bytes[sizeof(T)];
    using U = std::conditional_t<sizeof(T) == 8, std::uint64_t,
                                 std::conditional_t<sizeof(T) == 4, std::uint32_t,
                                                    std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint8_t>>>;
    U u = std::bit_cast<U>(v);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        bytes[i] = static_cast<std::uint8_t>(u & 0xFF);
        u = static_cast<U>(u >> 8);
    }
    Write(bytes, sizeof(T));
}

template <class T>
T CObjectArchive::GetLE()
{
    std::uint8_t bytes[sizeof(T)];
    Read(bytes, sizeof(T));
    using U = std::conditional_t<sizeof(T) == 8, std::uint64_t,
                                 std::conditional_t<sizeof(T) == 4, std::uint32_t,
                                                    std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint8_t>>>;
    U u = 0;
    // Starts from the last byte, the most significant one, to undo PutLE's order.
    for (std::size_t i = sizeof(T); i-- > 0;)
        u = static_cast<U>((u << 8) | bytes[i]);
    return std::bit_cast<T>(u);
}

CObjectArchive& CObjectArchive::operator<<(bool v) { PutLE<std::uint8_t>(v ? 1 : 0); return *this; }
CObjectArchive& CObjectArchive::operator<<(std::uint8_t v) { PutLE(v); return *this; }
CObjectArchive& CObjectArchive::operator<<(std::int16_t v) { PutLE(v); return *this; }
CObjectArchive& CObjectArchive::operator<<(std::uint16_t v) { PutLE(v); return *this; }
CObjectArchive& CObjectArchive::operator<<(std::int32_t v) { PutLE(v); return *this; }
CObjectArchive& CObjectArchive::operator<<(std::uint32_t v) { PutLE(v); return *this; }
CObjectArchive& CObjectArchive::operator<<(std::int64_t v) { PutLE(v); return *this; }
CObjectArchive& CObjectArchive::operator<<(std::uint64_t v) { PutLE(v); return *this; }
CObjectArchive& CObjectArchive::operator<<(float v) { PutLE(v); return *this; }
CObjectArchive& CObjectArchive::operator<<(double v) { PutLE(v); return *this; }

// A 32-bit byte count, then the bytes without a terminator, so embedded zeros survive.
CObjectArchive& CObjectArchive::operator<<(const std::string& v)
{
    WriteCount(v.size());
    Write(v.data(), v.size());
    return *this;
}

CObjectArchive& CObjectArchive::operator>>(bool& v) { v = GetLE<std::uint8_t>() != 0; return *this; }
CObjectArchive& CObjectArchive::operator>>(std::uint8_t& v) { v = GetLE<std::uint8_t>(); return *this; }
CObjectArchive& CObjectArchive::operator>>(std::int16_t& v) { v = GetLE<std::int16_t>(); return *this; }
CObjectArchive& CObjectArchive::operator>>(std::uint16_t& v) { v = GetLE<std::uint16_t>(); return *this; }
CObjectArchive& CObjectArchive::operator>>(std::int32_t& v) { v = GetLE<std::int32_t>(); return *this; }
CObjectArchive& CObjectArchive::operator>>(std::uint32_t& v) { v = GetLE<std::uint32_t>(); return *this; }
CObjectArchive& CObjectArchive::operator>>(std::int64_t& v) { v = GetLE<std::int64_t>(); return *this; }
CObjectArchive& CObjectArchive::operator>>(std::uint64_t& v) { v = GetLE<std::uint64_t>(); return *this; }
CObjectArchive& CObjectArchive::operator>>(float& v) { v = GetLE<float>(); return *this; }
CObjectArchive& CObjectArchive::operator>>(double& v) { v = GetLE<double>(); return *this; }

CObjectArchive& CObjectArchive::operator>>(std::string& v)
{
    // The count is checked against the data left before memory is allocated for it. The target
    // changes only once the whole string has been read.
    const std::uint32_t n = ReadCount(1);
    std::string s(n, '\0');
    Read(s.data(), n);
    v = std::move(s);
    return *this;
}

void CObjectArchive::WriteCount(std::size_t count)
{
    if (count > std::numeric_limits<std::uint32_t>::max())
        throw CObjectArchiveException("object archive: count too large to store");
    PutLE(static_cast<std::uint32_t>(count));
}

// elementSize is the least number of bytes an element takes; 0 skips the check. Dividing avoids
// the overflow a product could have: with 20 bytes left and 8 per element, 2 passes and 3 throws.
std::uint32_t CObjectArchive::ReadCount(std::size_t elementSize)
{
    const std::uint32_t n = GetLE<std::uint32_t>();
    if (elementSize > 0 && n > Remaining() / elementSize)
        throw CObjectArchiveException("object archive: count " + std::to_string(n) + " exceeds the data left");
    return n;
}
