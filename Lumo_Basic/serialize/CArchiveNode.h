#pragma once
// One node of a tree archive: named typed values and named child nodes.
//
// Both maps are ordered byte-wise (unsigned bytes, a prefix sorting first),
// which is the order both file forms write. A node may hold a value and a
// child of one name. Callers may reach the two maps directly. A node without
// entries is two null pointers: loaded trees hold many.

#include "Lumo_Basic/serialize/CArchiveNameMap.h"
#include "Lumo_Basic/serialize/CArchiveValue.h"

#include <cstdint>
#include <string>
#include <string_view>

class CArchiveNode {
public:
    using ChildMap = CArchiveNameMap<CArchiveNode>;
    using ValueMap = CArchiveNameMap<CArchiveValue>;

    CArchiveNode();
    CArchiveNode(const CArchiveNode&);
    CArchiveNode(CArchiveNode&&) noexcept;
    CArchiveNode& operator=(const CArchiveNode&);
    CArchiveNode& operator=(CArchiveNode&&) noexcept;
    ~CArchiveNode();

    // Typed getters: the value of that name when it has exactly that type,
    // else the caller's default. They never convert between types.
    std::string GetString(std::string_view name, std::string_view def = {}) const;
    bool GetBool(std::string_view name, bool def) const;
    std::int32_t GetInt(std::string_view name, std::int32_t def) const;
    std::uint32_t GetDword(std::string_view name, std::uint32_t def) const;
    double GetDouble(std::string_view name, double def) const;
    std::int64_t GetTime(std::string_view name, std::int64_t def) const;
    // The array or node array of that name, or null when missing or of another type.
    const CArchiveValueArray* GetArray(std::string_view name) const;
    const CArchiveNodeArray* GetNodeArray(std::string_view name) const;

    // The value of that name, or null.
    const CArchiveValue* GetValue(std::string_view name) const;
    CArchiveValue* GetValue(std::string_view name);

    // The child of that name, or null (a value of that name does not count).
    const CArchiveNode* GetChild(std::string_view name) const;
    CArchiveNode* GetChild(std::string_view name);
    // The child of that name, created empty when missing.
    CArchiveNode& AddChild(std::string_view name);

    // Setters create or replace the entry of that name.
    CArchiveValue& SetValue(std::string_view name, CArchiveValue value);
    void SetString(std::string_view name, std::string_view text);
    void SetBool(std::string_view name, bool v);
    void SetInt(std::string_view name, std::int32_t v);
    void SetDword(std::string_view name, std::uint32_t v);
    void SetDouble(std::string_view name, double v);
    void SetTime(std::string_view name, std::int64_t v);

    bool IsEmpty() const { return m_children.empty() && m_values.empty(); }

    ChildMap m_children;
    ValueMap m_values;
};
