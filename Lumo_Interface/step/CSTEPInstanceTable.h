#pragma once
// The instances of a STEP file by instance number.
//
// Instance numbers come from the file and may be sparse or huge, so the
// table is never sized by them: instances sit in a list sorted by number,
// found through a direct index when the numbers are dense and by binary
// search otherwise. The set of instances is fixed once built, so references
// to values in the table stay valid while link hooks change them.

#include "Lumo_Interface/step/SP21Record.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

class CP21Pool;

class CSTEPInstanceTable {
public:
    static constexpr std::size_t npos = std::numeric_limits<std::size_t>::max();

    // Takes the instance bodies of the data records over (they are moved
    // out), and the pools they lie in. A later record with the same number replaces the earlier one;
    // number 0 names no instance and is skipped, as are header entities.
    void Build(std::vector<SP21Record>& records);

    std::size_t Size() const { return m_numbers.size(); }
    // Instances by slot, in ascending number order.
    std::uint64_t NumberAt(std::size_t slot) const { return m_numbers[slot]; }
    SP21Value& ValueAt(std::size_t slot) { return m_values[slot]; }
    const SP21Value& ValueAt(std::size_t slot) const { return m_values[slot]; }

    // Slot of an instance number, npos when there is none.
    std::size_t SlotOf(std::uint64_t number) const;
    SP21Value* Find(std::uint64_t number);
    const SP21Value* Find(std::uint64_t number) const;

    // Link data of the link pass, by instance; adding to a number that names
    // no instance does nothing (false).
    // Instances evaluated after the owner although the root does not reach them.
    bool AddDependent(std::uint64_t owner, std::uint64_t instance);
    bool AddMergePair(std::uint64_t owner, std::uint64_t instance, int flag, std::uint64_t via = 0);
    // Removes the owner's first pair equal to the given one; false when it has none.
    bool RemoveMergePair(std::uint64_t owner, const SP21MergePair& pair);
    const std::vector<std::uint64_t>& DependentsAt(std::size_t slot) const;
    const std::vector<SP21MergePair>& MergePairsAt(std::size_t slot) const;

    // A representation's request, made in the link pass, to stamp its context
    // on everything its items reach. `items` is the representation's item
    // list, a value inside this table.
    void AddContextStamp(std::uint64_t context, SP21Value& items);
    // Applies the requests once every instance is linked. The request made
    // last decides for a record that several reach, so they are applied last
    // first and none enters an instance that a later one stamped: every
    // instance is entered once, however many representations share it.
    void ApplyContextStamps();

private:
    struct SContextStamp {
        std::uint64_t context;
        SP21Value* items;
    };

    std::vector<std::uint64_t> m_numbers;
    std::vector<SP21Value> m_values;
    std::vector<std::uint32_t> m_direct; // number -> slot + 1 (0 none), only for dense numbers
    std::vector<SContextStamp> m_contextStamps;
    // Few instances get link data: kept apart, so that a value stays small.
    struct SLinks {
        std::vector<std::uint64_t> dependents;
        std::vector<SP21MergePair> mergePairs;
    };
    std::unordered_map<std::size_t, SLinks> m_links; // by slot
    std::vector<CP21PoolRef> m_pools; // holding the values' elements
};
