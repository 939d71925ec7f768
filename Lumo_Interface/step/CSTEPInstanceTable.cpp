#include "Lumo_Interface/step/CSTEPInstanceTable.h"

#include <algorithm>
#include <numeric>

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
    m_numbers.reserve(order.size());
    m_values.reserve(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        SP21Record& record = records[order[k]];
        if (k + 1 < order.size() && records[order[k + 1]].number == record.number)
            continue; // replaced by a later record of the same number
        m_numbers.push_back(record.number);
        m_values.push_back(std::move(record.value));
    }
    // A direct index when it costs no more than a few entries per instance.
    if (!m_numbers.empty() && m_numbers.back() <= 4 * m_numbers.size() + 1024 &&
        m_numbers.size() < std::numeric_limits<std::uint32_t>::max()) {
        m_direct.assign(static_cast<std::size_t>(m_numbers.back()) + 1, 0);
        for (std::size_t slot = 0; slot < m_numbers.size(); ++slot)
            m_direct[static_cast<std::size_t>(m_numbers[slot])] = static_cast<std::uint32_t>(slot + 1);
    }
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
