#include "Lumo_Basic/serialize/ArchiveFormCommon.h"

#include "Lumo_Basic/exception/CArchive2Exception.h"
#include "Lumo_Basic/log/Log.h"

#include <atomic>

namespace {
std::atomic<ArchiveDebugOutputFn> g_debugOutput{nullptr};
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
    throw CArchive2Exception("", line, CArchive2Exception::kIOError);
}

void ThrowArchiveEncodeError(int line)
{
    throw CArchive2Exception("", line, CArchive2Exception::kEncodeError);
}

void CArchiveOutput::Flush()
{
    if (!m_file || m_buf.empty())
        return;
    if (std::fwrite(m_buf.data(), 1, m_buf.size(), m_file) != m_buf.size())
        ThrowArchiveIOError(__LINE__);
    m_buf.clear();
}
