#include "Lumo_Interface/step/CSTEPInstanceTable.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace {

// Pushes the records directly below a record (elements and parameters) and,
// for a reference, the referenced instance when `enter` allows it.
template <class Enter>
void PushChildren(SP21Value& record, std::vector<SP21Value*>& pending, CSTEPInstanceTable& instances, Enter&& enter)
{
    switch (record.kind) {
    case P21ValueKind::Reference:
        if (SP21Value* target = instances.Find(record.Reference()); target && enter(record.Reference(), *target))
            pending.push_back(target);
        break;
    case P21ValueKind::List:
    case P21ValueKind::Complex:
        for (SP21Value& element : record.Elements())
            pending.push_back(&element);
        break;
    case P21ValueKind::Typed: {
        // A representation map hands its mapped representation to a mapped
        // item, as an assembly its component: that representation's items
        // carry its own context, never the assembly's.
        SP21Values parameters = record.Typed().parameters;
        const std::size_t followed = record.IsTyped("REPRESENTATION_MAP") ? std::min<std::size_t>(1, parameters.size())
                                                                          : parameters.size();
        for (std::size_t k = 0; k < followed; ++k)
            pending.push_back(&parameters[k]);
        break;
    }
    default:
        break;
    }
}

// The instances the context itself is made of (units, uncertainties), the
// context included.
std::unordered_set<std::uint64_t> ContextParts(std::uint64_t context, CSTEPInstanceTable& instances)
{
    std::unordered_set<std::uint64_t> parts{context};
    SP21Value* start = instances.Find(context);
    if (!start)
        return parts;
    std::vector<SP21Value*> pending{start};
    while (!pending.empty()) {
        SP21Value* record = pending.back();
        pending.pop_back();
        PushChildren(*record, pending, instances,
                     [&](std::uint64_t number, const SP21Value&) { return parts.insert(number).second; });
    }
    return parts;
}

// Sets the context on every record reachable from the start record (an
// item reference) through references, lists, complex parts and typed
// parameters.
//  - An instance that already carries a context is not entered: a later
//    request stamped it and everything below it (and a reference cycle
//    ends there).
//  - The context's own parts are never stamped: a unit reached from an item
//    (a measure item's derived unit) would otherwise depend on the context
//    that is built from it.
// The walk keeps its own stack, so long reference chains cannot exhaust the
// call stack.
void StampContext(SP21Value& start, std::uint64_t context, const std::unordered_set<std::uint64_t>& contextParts,
                  CSTEPInstanceTable& instances)
{
    if (start.contextInstance != 0 || contextParts.count(start.Reference()))
        return;
    std::vector<SP21Value*> pending{&start};
    while (!pending.empty()) {
        SP21Value* record = pending.back();
        pending.pop_back();
        record->contextInstance = static_cast<std::uint32_t>(context); // parsed numbers are below 2^31
        PushChildren(*record, pending, instances, [&](std::uint64_t number, const SP21Value& target) {
            return target.contextInstance == 0 && !contextParts.count(number);
        });
    }
}

} // namespace

void CSTEPInstanceTable::Build(std::vector<SP21Record>& records)
{
    // Record indices sorted by number, the last record of a number winning.
    std::vector<std::size_t> order;
    order.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].kind == SP21Record::Instance && records[i].number != 0)
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return records[a].number < records[b].number; });
    m_numbers.clear();
    m_values.clear();
    m_direct.clear();
    m_links.clear();
    m_numbers.reserve(order.size());
    m_values.reserve(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        SP21Record& record = records[order[k]];
        if (k + 1 < order.size() && records[order[k + 1]].number == record.number)
            continue; // replaced by a later record of the same number
        m_numbers.push_back(record.number);
        m_values.push_back(std::move(record.value));
        if (record.pool && (m_pools.empty() || m_pools.back() != record.pool) &&
            std::find(m_pools.begin(), m_pools.end(), record.pool) == m_pools.end())
            m_pools.push_back(record.pool);
    }
    // A direct index when it costs no more than a few entries per instance.
    if (!m_numbers.empty() && m_numbers.back() <= 4 * m_numbers.size() + 1024 &&
        m_numbers.size() < std::numeric_limits<std::uint32_t>::max()) {
        m_direct.assign(static_cast<std::size_t>(m_numbers.back()) + 1, 0);
        for (std::size_t slot = 0; slot < m_numbers.size(); ++slot)
            m_direct[static_cast<std::size_t>(m_numbers[slot])] = static_cast<std::uint32_t>(slot + 1);
    }
}

bool CSTEPInstanceTable::AddDependent(std::uint64_t owner, std::uint64_t instance)
{
    const std::size_t slot = SlotOf(owner);
    if (slot == npos)
        return false;
    m_links[slot].dependents.push_back(instance);
    return true;
}

bool CSTEPInstanceTable::AddMergePair(std::uint64_t owner, std::uint64_t instance, int flag, std::uint64_t via)
{
    const std::size_t slot = SlotOf(owner);
    if (slot == npos)
        return false;
    m_links[slot].mergePairs.push_back({instance, flag, via});
    return true;
}

bool CSTEPInstanceTable::RemoveMergePair(std::uint64_t owner, const SP21MergePair& pair)
{
    const auto found = m_links.find(SlotOf(owner));
    if (found == m_links.end())
        return false;
    std::vector<SP21MergePair>& pairs = found->second.mergePairs;
    const auto it = std::find(pairs.begin(), pairs.end(), pair);
    if (it == pairs.end())
        return false;
    pairs.erase(it);
    return true;
}

const std::vector<std::uint64_t>& CSTEPInstanceTable::DependentsAt(std::size_t slot) const
{
    static const std::vector<std::uint64_t> kNone;
    const auto found = m_links.find(slot);
    return found == m_links.end() ? kNone : found->second.dependents;
}

const std::vector<SP21MergePair>& CSTEPInstanceTable::MergePairsAt(std::size_t slot) const
{
    static const std::vector<SP21MergePair> kNone;
    const auto found = m_links.find(slot);
    return found == m_links.end() ? kNone : found->second.mergePairs;
}

void CSTEPInstanceTable::AddContextStamp(std::uint64_t context, SP21Value& items)
{
    // A context that is no instance (a reference to a missing one reads as
    // 0) has nothing to stamp; stamping 0 would also leave every instance
    // looking unvisited, and the walk would take every path of a shared tree.
    if (context != 0 && items.kind == P21ValueKind::List)
        m_contextStamps.push_back({context, &items});
}

void CSTEPInstanceTable::ApplyContextStamps()
{
    std::unordered_map<std::uint64_t, std::unordered_set<std::uint64_t>> parts; // by context
    for (auto request = m_contextStamps.rbegin(); request != m_contextStamps.rend(); ++request) {
        auto known = parts.find(request->context);
        if (known == parts.end())
            known = parts.emplace(request->context, ContextParts(request->context, *this)).first;
        for (SP21Value& item : request->items->Elements())
            if (item.kind == P21ValueKind::Reference)
                StampContext(item, request->context, known->second, *this);
    }
    m_contextStamps.clear();
}

std::size_t CSTEPInstanceTable::SlotOf(std::uint64_t number) const
{
    if (!m_direct.empty()) {
        if (number >= m_direct.size())
            return npos;
        const std::uint32_t entry = m_direct[static_cast<std::size_t>(number)];
        return entry == 0 ? npos : entry - 1;
    }
    const auto it = std::lower_bound(m_numbers.begin(), m_numbers.end(), number);
    if (it == m_numbers.end() || *it != number)
        return npos;
    return static_cast<std::size_t>(it - m_numbers.begin());
}

SP21Value* CSTEPInstanceTable::Find(std::uint64_t number)
{
    const std::size_t slot = SlotOf(number);
    return slot == npos ? nullptr : &m_values[slot];
}

const SP21Value* CSTEPInstanceTable::Find(std::uint64_t number) const
{
    const std::size_t slot = SlotOf(number);
    return slot == npos ? nullptr : &m_values[slot];
}
