/*
 * Each thread points at its innermost capture, which remembers the one before it. Captures must
 * therefore end on the thread that started them, in reverse order, and the line list must outlive
 * its capture.
 */
#include "Lumo_Basic/log/CLogCapture.h"

#include "Lumo_Basic/log/Log.h"

namespace {

thread_local CLogCapture* t_active = nullptr;

} // namespace

CLogCapture::CLogCapture(std::vector<SLine>& lines) : m_lines(lines), m_outer(t_active)
{
    t_active = this;
}

CLogCapture::~CLogCapture()
{
    t_active = m_outer;
}

void CLogCapture::Replay(const std::vector<SLine>& lines)
{
    for (const SLine& line : lines)
        WriteLog(line.level, line.text);
}

bool CLogCapture::Take(int level, const std::string& text)
{
    if (!t_active)
        return false;
    t_active->m_lines.push_back(SLine{level, text});
    return true;
}
