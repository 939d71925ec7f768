/*
 * Collects output lines into one list per tab and tells a listener about each new one. Events
 * received through AttachToEvents end in Append, which can also be called directly. The methods
 * that touch the lines or the listener take m_mutex, and the listener runs only after it is
 * released.
 */
#include "app/shell/COutputModel.h"

#include "Lumo_Basic/events/CCADEvent.h"

int COutputModel::TabOfChannel(OutputChannel channel)
{
    switch (channel) {
    case OUTPUT_APPLICATION:
        return kApplicationTab;
    case OUTPUT_PROJECT:
        return kProjectTab;
    default:
        return -1;
    }
}

void COutputModel::AttachToEvents()
{
    // The handler holds this. m_registration is declared last, so it is destroyed before the lines
    // and the mutex the handler uses.
    m_registration = CEventManager::GetInstance().AddScopedHandler<COutputEvent>(
        [this](COutputEvent* event) { Append(event->m_channel, event->m_text); });
}

void COutputModel::SetListener(Listener listener)
{
    std::lock_guard lock(m_mutex);
    m_listener = std::move(listener);
}

bool COutputModel::Append(OutputChannel channel, const std::string& text)
{
    const int tab = TabOfChannel(channel);
    if (tab < 0)
        return false;
    Listener listener;
    {
        std::lock_guard lock(m_mutex);
        m_lines[tab].push_back(text);
        // A copy, so that SetListener on another thread cannot replace the function during the
        // call.
        listener = m_listener;
    }
    // Outside the lock: the listener reads the model back.
    if (listener)
        listener(static_cast<ETab>(tab));
    return true;
}

void COutputModel::Clear(ETab tab)
{
    std::lock_guard lock(m_mutex);
    m_lines[tab].clear();
}

size_t COutputModel::GetLineCount(ETab tab) const
{
    std::lock_guard lock(m_mutex);
    return m_lines[tab].size();
}

std::string COutputModel::GetLine(ETab tab, size_t index) const
{
    std::lock_guard lock(m_mutex);
    // The tab may have been cleared since the caller asked for its line count.
    return index < m_lines[tab].size() ? m_lines[tab][index] : std::string();
}

std::string COutputModel::GetCopyText(ETab tab) const
{
    std::lock_guard lock(m_mutex);
    size_t size = 0;
    // Two more bytes per line for "\r\n": "ab" and "c" reserve 4 + 3 = 7.
    for (const std::string& line : m_lines[tab])
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& line : m_lines[tab]) {
        text += line;
        text += "\r\n";
    }
    return text;
}
