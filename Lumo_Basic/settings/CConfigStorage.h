#pragma once
// A named profile list: the user's named variants of one kind of settings
// (colour setups, mass-distribution profiles, export profiles, view setups,
// tool-dimension profiles), each kind held in one process-wide list.
//
// The list keeps its entries in order, exactly one of them current, names
// unique (exact comparison), and a modified flag that decides whether the
// list's settings section must be written. Used on the UI thread only.
//
// The record type T derives from SConfigProfile and provides:
//   - a default constructor: the entry made for an empty list;
//   - static constexpr uint32_t kNewEntryNameId: the string-table id of the
//     name a new entry is proposed under;
//   - bool operator==(const T&) const: whether an edit changed anything;
//   - void ReadNode(const CArchiveNode&) and void WriteNode(CArchiveNode&) const:
//     the record's keys in its node of the section file (profile blocks only).

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Basic/settings/SConfigProfile.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Basic/util/FormatText.h"
#include "Lumo_Basic/util/IdCounter.h"
#include "Lumo_Basic/util/UniqueName.h"

template <class T>
class CConfigStorage {
public:
    size_t GetCount() const { return m_entries.size(); }
    bool IsEmpty() const { return m_entries.empty(); }
    T& operator[](size_t index) { return m_entries[index]; }
    const T& operator[](size_t index) const { return m_entries[index]; }
    const std::vector<T>& GetEntries() const { return m_entries; }

    bool IsModified() const { return m_modified; }
    // Pages that edit an entry in place mark the list with this.
    void SetModified(bool modified = true) { m_modified = modified; }

    // Index of the current entry. An empty list first gets one default entry;
    // a list without a current entry makes entry 0 current. Neither repair
    // touches the modified flag.
    int GetCurrentIndex()
    {
        if (m_entries.empty()) {
            m_entries.emplace_back();
            m_entries.back().current = true;
        }
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].current)
                return static_cast<int>(i);
        m_entries.front().current = true;
        return 0;
    }

    T& GetCurrent() { return m_entries[static_cast<size_t>(GetCurrentIndex())]; }

    // Makes the entry the only current one. False when the index is out of
    // range or the entry is current already.
    bool SetCurrent(int index)
    {
        const auto i = static_cast<size_t>(index);
        if (index < 0 || i >= m_entries.size() || m_entries[i].current)
            return false;
        for (T& e : m_entries)
            e.current = false;
        m_entries[i].current = true;
        m_modified = true;
        return true;
    }

    // Appends a new default entry (source -1, or any negative index) or a copy
    // of the entry at source, under a unique name; the new entry is not current
    // and is an ordinary entry (identifier 1). False when source is not below
    // the count.
    bool Add(int source)
    {
        if (source >= static_cast<int>(m_entries.size()))
            return false;
        std::string proposed;
        if (source < 0) {
            m_entries.emplace_back();
            proposed = LoadResourceString(T::kNewEntryNameId);
        } else {
            T copy = m_entries[static_cast<size_t>(source)];
            copy.id = DrawGlobalId();
            proposed = FormatText(LoadResourceString(30083), copy.name);
            m_entries.push_back(std::move(copy));
        }
        // The new entry already takes part in the comparison under the name it
        // came with.
        const std::string name = UniqueName(proposed);
        T& added = m_entries.back();
        added.current = false;
        added.name = name;
        added.identifier = 1;
        m_modified = true;
        return true;
    }

    bool AddCopyById(int32_t id) { return Add(IndexOfId(id)); }

    // Removes the entry; never the current one. False when the index is out of
    // range or names the current entry.
    bool RemoveAt(int index)
    {
        if (index < 0 || static_cast<size_t>(index) >= m_entries.size() || index == GetCurrentIndex())
            return false;
        m_entries.erase(m_entries.begin() + index);
        m_modified = true;
        return true;
    }

    bool RemoveById(int32_t id) { return RemoveAt(IndexOfId(id)); }

    // Overwrites the entry, header included, with the changed copy. False when
    // the index is out of range or nothing changed.
    bool Update(int index, const T& changed)
    {
        if (index < 0 || static_cast<size_t>(index) >= m_entries.size())
            return false;
        T& entry = m_entries[static_cast<size_t>(index)];
        if (entry == changed)
            return false;
        entry = changed;
        m_modified = true;
        return true;
    }

    bool UpdateById(int32_t id, const T& changed)
    {
        const int index = IndexOfId(id);
        return index >= 0 && Update(index, changed);
    }

    // The entry with that id, or null.
    T* GetById(int32_t id)
    {
        const int index = IndexOfId(id);
        return index < 0 ? nullptr : &m_entries[static_cast<size_t>(index)];
    }
    const T* GetById(int32_t id) const { return const_cast<CConfigStorage*>(this)->GetById(id); }

    bool ContainsId(int32_t id) const { return IndexOfId(id) >= 0; }

    int IndexOfId(int32_t id) const
    {
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].id == id)
                return static_cast<int>(i);
        return -1;
    }

    int IndexOfName(const std::string& name) const
    {
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].name == name)
                return static_cast<int>(i);
        return -1;
    }

    // The name itself when no entry has exactly that name, else the first
    // "name (n)" that no entry has.
    std::string UniqueName(const std::string& proposed) const
    {
        return MakeUniqueName(proposed, [this](const std::string& n) { return IndexOfName(n) >= 0; });
    }

    // Merges the profile block of a section file into the list: the child
    // "profiles" holds one node per entry, named by the entry's name; an entry
    // of that name takes the node's values in place (keeping its id and
    // position), a new name is appended as a new entry. Entries not in the
    // file stay. Then the entry at "current" becomes current (entry 0 when the
    // index is out of range) and the modified flag is cleared.
    void ReadProfiles(const CArchiveNode& root)
    {
        if (const CArchiveNode* profiles = root.GetChild("profiles")) {
            // The names are looked up in an index rather than by scans: a
            // file may hold any number of entries, and scanning the list for
            // each of them would take quadratic time.
            NameIndex byName;
            for (size_t i = 0; i < m_entries.size(); ++i)
                byName.try_emplace(m_entries[i].name, i);
            const std::string proposed = LoadResourceString(T::kNewEntryNameId);
            long long firstUntried = 1;
            for (const auto& [name, node] : profiles->m_children) {
                auto found = byName.find(name);
                const bool isNew = found == byName.end();
                const size_t index = isNew ? AppendNewEntry(proposed, byName, firstUntried) : found->second;
                T& entry = m_entries[index];
                entry.ReadNode(node);
                entry.name = name;
                if (isNew)
                    byName.try_emplace(name, index);
            }
        }
        int current = root.GetInt("current", 0);
        if (current < 0 || static_cast<size_t>(current) >= m_entries.size())
            current = 0;
        // Only an out-of-range index falls back to entry 0: an entry that is
        // current already stays current.
        SetCurrent(current);
        m_modified = false;
    }

    // Fills the root with the list's profile block and "current". False, and
    // nothing added, when the list is unchanged since it was read or written.
    bool WriteProfiles(CArchiveNode& root)
    {
        if (!m_modified)
            return false;
        CArchiveNode& profiles = root.AddChild("profiles");
        for (const T& entry : m_entries)
            entry.WriteNode(profiles.AddChild(entry.name));
        root.SetInt("current", GetCurrentIndex());
        return true;
    }

private:
    // First entry of each name.
    using NameIndex = std::unordered_map<std::string, size_t>;

    // Add(-1) for the block reader, with the names of the list in byName.
    // The new entry takes part in the comparison under its constructor's
    // name, as in Add. While a file is read the list only gains names (a new
    // entry's provisional name is replaced by its file name, which was
    // free), so numbered forms found taken once stay taken: the search goes
    // on from firstUntried. Returns the index of the new entry.
    size_t AppendNewEntry(const std::string& proposed, const NameIndex& byName, long long& firstUntried)
    {
        m_entries.emplace_back();
        T& added = m_entries.back();
        std::string name = proposed;
        if (name == added.name || byName.count(name) != 0) {
            for (long long n = firstUntried;; ++n) {
                name = NumberedName(proposed, n);
                if (byName.count(name) != 0) {
                    if (n == firstUntried)
                        ++firstUntried;
                    continue;
                }
                if (name != added.name)
                    break;
            }
        }
        added.current = false;
        added.name = name;
        added.identifier = 1;
        m_modified = true;
        return m_entries.size() - 1;
    }

    std::vector<T> m_entries;
    bool m_modified = false;
};
