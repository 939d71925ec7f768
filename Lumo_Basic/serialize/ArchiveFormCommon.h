#pragma once
// Pieces shared by the binary and the text form of the tree archive.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// First two words of a binary archive (little-endian on disk).
inline constexpr std::uint32_t kArchiveMagic = 0x0020A1E4;
inline constexpr std::uint32_t kArchiveVersion = 0x00010000;

// Deepest nesting of nodes, arrays and node arrays that either form reads or
// writes. Readers recurse, so a hostile file must not choose the stack depth;
// writers refuse the same trees so that nothing saved becomes unreadable.
inline constexpr int kArchiveMaxDepth = 256;

// Whether a time (seconds since 1970) falls after the year 9999 in local
// time, as the text form writes it: the text form's years have four digits,
// so neither form takes such a time, lest a file that opens cannot be saved
// as text. A time with no calendar date at all counts as after.
bool IsArchiveTimeAfterYear9999(std::int64_t t);

// Diagnostics the archive sends to the debugger output: the log at level D,
// or the sink installed here instead (tests watch the lines this way).
using ArchiveDebugOutputFn = void (*)(std::string_view text);
void SetArchiveDebugOutput(ArchiveDebugOutputFn fn);
void ArchiveDebugOutput(std::string_view text);

// Throwers for the archive's error kinds; line is the caller's __LINE__.
[[noreturn]] void ThrowArchiveUnexpectedEnd(int line);  // kind 1, with its debugger line
[[noreturn]] void ThrowArchiveInvalidType(int line);    // kind 1, with its debugger line
[[noreturn]] void ThrowArchiveInvalidContent(int line); // kind 1
[[noreturn]] void ThrowArchiveIOError(int line);        // kind 2
[[noreturn]] void ThrowArchiveEncodeError(int line);    // kind 3

// What a reader may allocate for the tree it builds from one file: about ten
// times the file's size (and 1 MiB for any file), so that no byte sequence
// makes a tree out of proportion to it. Charges are the sizes of the objects
// made; going over the limit is kind 1, with its debugger line.
class CArchiveMemoryBudget {
public:
    explicit CArchiveMemoryBudget(std::size_t fileSize);

    void Charge(std::size_t bytes)
    {
        if (bytes > m_left)
            Exceeded();
        m_left -= bytes;
    }
    // A map entry of a value or a child; the first one of a map allocates the map.
    void ChargeValueEntry(const std::string& name, bool firstOfMap);
    void ChargeChildEntry(const std::string& name, bool firstOfMap);
    // The string object of a string value, with its text.
    void ChargeString(const std::string& text);
    // One element of an array or of a node array.
    void ChargeValueElement();
    void ChargeNodeElement();
    // The storage object of an array, raw bytes or node array, and its payload bytes.
    void ChargeStorage(std::size_t payloadBytes);

private:
    [[noreturn]] static void Exceeded();

    std::size_t m_left;
};

// Collects the bytes of a file form. With a file it writes through in large
// chunks (a write failure is kind 2); without one it keeps everything in Buffer().
class CArchiveOutput {
public:
    // A file's buffer is one chunk. A save into memory starts at 64 KiB,
    // enough for a settings section, and doubles from there (see Grow): a
    // chunk reserved for every small save costs more than it saves.
    explicit CArchiveOutput(std::FILE* file = nullptr) : m_file(file)
    {
        m_buf.reserve(file ? kChunk + 4096 : kMemoryStart);
    }

    void Put(char c)
    {
        if (m_buf.size() == m_buf.capacity())
            Grow(1);
        m_buf.push_back(c);
        if (m_buf.size() >= kChunk)
            Drain();
    }
    void Put(std::string_view s)
    {
        if (s.size() > m_buf.capacity() - m_buf.size())
            Grow(s.size());
        m_buf.append(s);
        if (m_buf.size() >= kChunk)
            Drain();
    }
    void Put(const void* data, std::size_t n) { Put(std::string_view(static_cast<const char*>(data), n)); }

    // Writes what is buffered to the file (no-op without a file).
    void Flush();
    std::string& Buffer() { return m_buf; }

private:
    void Drain()
    {
        if (m_file)
            Flush();
    }
    // Makes room for `extra` more bytes: doubles the buffer, in large
    // pages where the system offers them. Touching fresh memory page by
    // page is what makes a save into memory slower than a file save.
    void Grow(std::size_t extra);

    static constexpr std::size_t kChunk = 1 << 20;
    static constexpr std::size_t kMemoryStart = 1 << 16;
    std::FILE* m_file;
    std::string m_buf;
};
