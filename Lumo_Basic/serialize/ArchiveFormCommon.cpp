#include "Lumo_Basic/serialize/ArchiveFormCommon.h"

#include "Lumo_Basic/exception/CArchive2Exception.h"
#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <limits>
#include <string>
#include <system_error>

namespace {
std::atomic<ArchiveDebugOutputFn> g_debugOutput{nullptr};
}

bool IsArchiveTimeAfterYear9999(std::int64_t t)
{
    // Up to the last day of 9999 in UTC no clock setting reaches the year
    // 10000, so the calendar is asked only about the far end.
    constexpr std::int64_t kLastDayOf9999 = 253402214400; // 9999/12/31 00:00 UTC
    if (t < kLastDayOf9999)
        return false;
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    return !localtime_r(&tt, &tm) || tm.tm_year > 9999 - 1900;
}

void SetArchiveDebugOutput(ArchiveDebugOutputFn fn)
{
    g_debugOutput.store(fn);
}

void ArchiveDebugOutput(std::string_view text)
{
    if (ArchiveDebugOutputFn fn = g_debugOutput.load())
        fn(text);
    else
        WriteDebugOutput(std::string(text));
}

void ThrowArchiveUnexpectedEnd(int line)
{
    ArchiveDebugOutput("Unexpected end of stream while reading archive!\n");
    throw CArchive2Exception("", line, CArchive2Exception::kInvalidContent);
}

void ThrowArchiveInvalidType(int line)
{
    ArchiveDebugOutput("Invalid data type in archive!");
    throw CArchive2Exception("", line, CArchive2Exception::kInvalidContent);
}

void ThrowArchiveInvalidContent(int line)
{
    throw CArchive2Exception("", line, CArchive2Exception::kInvalidContent);
}

void ThrowArchiveIOError(int line)
{
    // The system's own reason (permission, missing folder, full disk) rides
    // along as the message, for the user who must act on it; the sentence of
    // the kind stays the same.
    const int error = errno;
    throw CArchive2Exception(error != 0 ? std::generic_category().message(error) : std::string(), line,
                             CArchive2Exception::kIOError);
}

void ThrowArchiveEncodeError(int line)
{
    throw CArchive2Exception("", line, CArchive2Exception::kEncodeError);
}

namespace {

// Asks for transparent huge pages over the whole 2 MiB pages inside a large
// buffer that is about to be written front to back; only a hint, so a
// refusal changes nothing.
void AdviseLargePages(char* data, std::size_t size)
{
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kLargePage - 1);
#ifdef MADV_HUGEPAGE
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)first;
    (void)last;
#endif
}

} // namespace

void CArchiveOutput::Grow(std::size_t extra)
{
    const std::size_t needed = m_buf.size() + extra;
    std::string larger;
    larger.reserve(std::max(needed, 2 * m_buf.capacity()));
    AdviseLargePages(larger.data(), larger.capacity());
    larger.append(m_buf);
    m_buf.swap(larger);
}

void CArchiveOutput::Flush()
{
    if (!m_file || m_buf.empty())
        return;
    if (std::fwrite(m_buf.data(), 1, m_buf.size(), m_file) != m_buf.size())
        ThrowArchiveIOError(__LINE__);
    m_buf.clear();
}

namespace {

constexpr std::size_t kMemoryFactor = 10;
constexpr std::size_t kMemoryFloor = std::size_t(1) << 20;
// A map entry: the tree node's links and colour besides the name and its value.
constexpr std::size_t kTreeNodeLinks = 32;

// Text of a string beyond the object itself (short texts live inside it).
std::size_t HeapBytes(const std::string& s)
{
    return s.size() > 15 ? s.size() + 1 : 0;
}

} // namespace

CArchiveMemoryBudget::CArchiveMemoryBudget(std::size_t fileSize)
    : m_left(fileSize > (std::numeric_limits<std::size_t>::max() - kMemoryFloor) / kMemoryFactor
                 ? std::numeric_limits<std::size_t>::max()
                 : fileSize * kMemoryFactor + kMemoryFloor)
{
}

void CArchiveMemoryBudget::Exceeded()
{
    ArchiveDebugOutput("Archive needs more memory than ten times its size!\n");
    throw CArchive2Exception("", __LINE__, CArchive2Exception::kInvalidContent);
}

void CArchiveMemoryBudget::ChargeValueEntry(const std::string& name, bool firstOfMap)
{
    Charge(kTreeNodeLinks + sizeof(CArchiveNode::ValueMap::value_type) + HeapBytes(name) +
           (firstOfMap ? sizeof(CArchiveNode::ValueMap::Map) : 0));
}

void CArchiveMemoryBudget::ChargeChildEntry(const std::string& name, bool firstOfMap)
{
    Charge(kTreeNodeLinks + sizeof(CArchiveNode::ChildMap::value_type) + HeapBytes(name) +
           (firstOfMap ? sizeof(CArchiveNode::ChildMap::Map) : 0));
}

void CArchiveMemoryBudget::ChargeString(const std::string& text)
{
    Charge(sizeof(std::string) + HeapBytes(text));
}

void CArchiveMemoryBudget::ChargeValueElement()
{
    Charge(sizeof(CArchiveValue));
}

void CArchiveMemoryBudget::ChargeNodeElement()
{
    Charge(sizeof(CArchiveNode));
}

void CArchiveMemoryBudget::ChargeStorage(std::size_t payloadBytes)
{
    Charge(sizeof(std::vector<char>) + payloadBytes);
}
