#pragma once
// The name-ordered map of a tree archive node (its values or its children).
//
// Most nodes of a loaded tree hold no children, many no values at all, so the
// map is allocated on the first insertion: an empty map is one pointer. It
// offers the parts of std::map that the archive and its callers use; an
// unallocated map iterates like an empty one.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

// Byte-wise name order; transparent so lookups by string_view allocate nothing.
struct ArchiveNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a < b; }
};

template <class V>
class CArchiveNameMap {
public:
    using Map = std::map<std::string, V, ArchiveNameLess>;
    using key_type = typename Map::key_type;
    using mapped_type = V;
    using value_type = typename Map::value_type;
    using iterator = typename Map::iterator;
    using const_iterator = typename Map::const_iterator;

    CArchiveNameMap() = default;
    CArchiveNameMap(const CArchiveNameMap& other)
        : m_map(other.m_map && !other.m_map->empty() ? std::make_unique<Map>(*other.m_map) : nullptr)
    {
    }
    CArchiveNameMap(CArchiveNameMap&&) noexcept = default;
    CArchiveNameMap& operator=(const CArchiveNameMap& other)
    {
        if (this != &other)
            *this = CArchiveNameMap(other);
        return *this;
    }
    CArchiveNameMap& operator=(CArchiveNameMap&&) noexcept = default;
    ~CArchiveNameMap() = default;

    std::size_t size() const { return m_map ? m_map->size() : 0; }
    bool empty() const { return !m_map || m_map->empty(); }
    void clear() { m_map.reset(); }

    iterator begin() { return Storage().begin(); }
    iterator end() { return Storage().end(); }
    const_iterator begin() const { return Storage().begin(); }
    const_iterator end() const { return Storage().end(); }

    iterator find(std::string_view name) { return Storage().find(name); }
    const_iterator find(std::string_view name) const { return Storage().find(name); }
    iterator lower_bound(std::string_view name) { return Storage().lower_bound(name); }
    const_iterator lower_bound(std::string_view name) const { return Storage().lower_bound(name); }
    std::size_t count(std::string_view name) const { return m_map ? m_map->count(name) : 0; }

    // A hint taken before the first insertion belongs to no map; it is dropped.
    template <class... Args>
    iterator emplace_hint(const_iterator hint, Args&&... args)
    {
        if (!m_map) {
            m_map = std::make_unique<Map>();
            return m_map->emplace(std::forward<Args>(args)...).first;
        }
        return m_map->emplace_hint(hint, std::forward<Args>(args)...);
    }
    template <class... Args>
    std::pair<iterator, bool> emplace(Args&&... args)
    {
        return Allocated().emplace(std::forward<Args>(args)...);
    }
    template <class... Args>
    std::pair<iterator, bool> try_emplace(std::string&& name, Args&&... args)
    {
        return Allocated().try_emplace(std::move(name), std::forward<Args>(args)...);
    }
    V& operator[](const std::string& name) { return Allocated()[name]; }

    iterator erase(const_iterator it) { return m_map->erase(it); }
    std::size_t erase(std::string_view name)
    {
        if (!m_map)
            return 0;
        auto it = m_map->find(name);
        if (it == m_map->end())
            return 0;
        m_map->erase(it);
        return 1;
    }

private:
    // The shared empty map stands in for an unallocated one; it is only read.
    static Map& EmptyMap()
    {
        static Map empty;
        return empty;
    }
    Map& Storage() { return m_map ? *m_map : EmptyMap(); }
    const Map& Storage() const { return m_map ? *m_map : EmptyMap(); }
    Map& Allocated()
    {
        if (!m_map)
            m_map = std::make_unique<Map>();
        return *m_map;
    }

    std::unique_ptr<Map> m_map;
};
