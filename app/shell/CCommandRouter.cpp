/*
 * Maps command ids to handlers by searching up to four tables in the order of the ECommandTarget
 * enumerators, and runs the first handler that matches.
 */
#include "app/shell/CCommandRouter.h"

void CCommandTable::Add(int first, int last, Handler handler)
{
    // Empty handlers are refused, so whatever Find returns can be called.
    if (first > last || !handler)
        return;
    m_entries.push_back({first, last, std::move(handler)});
}

const CCommandTable::Handler* CCommandTable::Find(int id) const
{
    // With 100..100 added before 100..199, id 100 gets the first handler and 150 the second.
    for (const SEntry& entry : m_entries)
        if (id >= entry.first && id <= entry.last)
            return &entry.handler;
    return nullptr;
}

void CCommandRouter::SetTarget(ECommandTarget target, const CCommandTable* table)
{
    m_tables[static_cast<size_t>(target)] = table;
}

const CCommandTable* CCommandRouter::GetTarget(ECommandTarget target) const
{
    return m_tables[static_cast<size_t>(target)];
}

std::optional<ECommandTarget> CCommandRouter::FindTarget(int id) const
{
    // The index is the enumerator's value, so reordering the enum would change the routing.
    for (size_t i = 0; i < m_tables.size(); ++i)
        if (m_tables[i] && m_tables[i]->Handles(id))
            return static_cast<ECommandTarget>(i);
    return std::nullopt;
}

std::optional<ECommandTarget> CCommandRouter::Route(int id) const
{
    const std::optional<ECommandTarget> target = FindTarget(id);
    // Find cannot return null here: FindTarget has just matched the same table.
    if (target) {
        // Copied: a handler may change the tables (close its own view).
        const CCommandTable::Handler handler = *m_tables[static_cast<size_t>(*target)]->Find(id);
        handler(id);
    }
    return target;
}
