#pragma once
// Binary object archive: the little-endian byte stream behind the
// Serialize operations of the geometry and point-container classes.
//
// An archive either stores (writes into its own growing buffer) or loads
// (reads from a byte range it copies at construction). Loading treats the
// bytes as hostile: every read is bounds-checked and throws
// CObjectArchiveException instead of reading past the end, and element
// counts are checked against the bytes left before anything is allocated.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class CObjectArchiveException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CObjectArchive {
public:
    // A storing archive with an empty buffer.
    CObjectArchive();
    // A loading archive over a copy of the bytes.
    CObjectArchive(const void* data, std::size_t size);

    bool IsStoring() const { return m_storing; }
    bool IsLoading() const { return !m_storing; }

    // Bytes written so far (storing) or the bytes being read (loading).
    const std::vector<std::uint8_t>& GetBuffer() const { return m_buffer; }
    // Bytes not yet read (loading); 0 for a storing archive.
    std::size_t Remaining() const { return m_storing ? 0 : m_buffer.size() - m_pos; }

    void Write(const void* data, std::size_t size);
    // Throws when fewer than size bytes are left.
    void Read(void* data, std::size_t size);

    CObjectArchive& operator<<(bool v);
    CObjectArchive& operator<<(std::uint8_t v);
    CObjectArchive& operator<<(std::int16_t v);
    CObjectArchive& operator<<(std::uint16_t v);
    CObjectArchive& operator<<(std::int32_t v);
    CObjectArchive& operator<<(std::uint32_t v);
    CObjectArchive& operator<<(std::int64_t v);
    CObjectArchive& operator<<(std::uint64_t v);
    CObjectArchive& operator<<(float v);
    CObjectArchive& operator<<(double v);
    // UTF-8 text: 32-bit byte count, then the bytes.
    CObjectArchive& operator<<(const std::string& v);

    CObjectArchive& operator>>(bool& v);
    CObjectArchive& operator>>(std::uint8_t& v);
    CObjectArchive& operator>>(std::int16_t& v);
    CObjectArchive& operator>>(std::uint16_t& v);
    CObjectArchive& operator>>(std::int32_t& v);
    CObjectArchive& operator>>(std::uint32_t& v);
    CObjectArchive& operator>>(std::int64_t& v);
    CObjectArchive& operator>>(std::uint64_t& v);
    CObjectArchive& operator>>(float& v);
    CObjectArchive& operator>>(double& v);
    CObjectArchive& operator>>(std::string& v);

    // Element counts: written as unsigned 32-bit. Reading checks that
    // count * elementSize bytes can still follow (elementSize 0 skips the
    // check) and throws otherwise, so a hostile count never allocates.
    void WriteCount(std::size_t count);
    std::uint32_t ReadCount(std::size_t elementSize);

private:
    template <class T>
    void PutLE(T v);
    template <class T>
    T GetLE();

    std::vector<std::uint8_t> m_buffer;
    std::size_t m_pos = 0;
    bool m_storing = true;
};
