/*
 * Looks up and stores the entries of one archive node, and through its child map the whole tree.
 * Reads go through the typed getters, which find the value by name, test its stored type and fall
 * back to the caller's default. Writes build a typed value and end in SetValue, which inserts or
 * overwrites. Lookups never allocate a map or create an entry; only AddChild and the setters do.
 */
#include "Lumo_Basic/serialize/CArchiveNode.h"

#include <utility>

CArchiveNode::CArchiveNode() = default;
// Copies the whole subtree: each child is copied with its own maps, so the two trees share no
// entries.
CArchiveNode::CArchiveNode(const CArchiveNode&) = default;
// Moving hands over the two map pointers, so entries keep their addresses and the source node is
// left empty.
CArchiveNode::CArchiveNode(CArchiveNode&&) noexcept = default;
CArchiveNode& CArchiveNode::operator=(const CArchiveNode&) = default;
CArchiveNode& CArchiveNode::operator=(CArchiveNode&&) noexcept = default;
CArchiveNode::~CArchiveNode() = default;

const CArchiveValue* CArchiveNode::GetValue(std::string_view name) const
{
    auto it = m_values.find(name);
    // The pointer leads into the map entry. Adding other names leaves it valid; erasing the entry
    // or clearing the map does not.
    return it == m_values.end() ? nullptr : &it->second;
}

CArchiveValue* CArchiveNode::GetValue(std::string_view name)
{
    auto it = m_values.find(name);
    return it == m_values.end() ? nullptr : &it->second;
}

std::string CArchiveNode::GetString(std::string_view name, std::string_view def) const
{
    const CArchiveValue* v = GetValue(name);
    if (const std::string* s = v ? v->GetString() : nullptr)
        return *s;
    return std::string(def);
}

bool CArchiveNode::GetBool(std::string_view name, bool def) const
{
    const CArchiveValue* v = GetValue(name);
    return v && v->GetType() == AVT_BOOL ? v->GetBool() : def;
}

std::int32_t CArchiveNode::GetInt(std::string_view name, std::int32_t def) const
{
    const CArchiveValue* v = GetValue(name);
    return v && v->GetType() == AVT_INT ? v->GetInt() : def;
}

std::uint32_t CArchiveNode::GetDword(std::string_view name, std::uint32_t def) const
{
    const CArchiveValue* v = GetValue(name);
    // AVT_INT and AVT_DWORD stay distinct: after SetInt("n", 5), GetDword("n", 7) returns 7.
    return v && v->GetType() == AVT_DWORD ? v->GetDword() : def;
}

double CArchiveNode::GetDouble(std::string_view name, double def) const
{
    const CArchiveValue* v = GetValue(name);
    return v && v->GetType() == AVT_DOUBLE ? v->GetDouble() : def;
}

std::int64_t CArchiveNode::GetTime(std::string_view name, std::int64_t def) const
{
    const CArchiveValue* v = GetValue(name);
    return v && v->GetType() == AVT_TIME ? v->GetTime() : def;
}

const CArchiveValueArray* CArchiveNode::GetArray(std::string_view name) const
{
    const CArchiveValue* v = GetValue(name);
    return v ? v->GetArray() : nullptr;
}

const CArchiveNodeArray* CArchiveNode::GetNodeArray(std::string_view name) const
{
    const CArchiveValue* v = GetValue(name);
    return v ? v->GetNodeArray() : nullptr;
}

const CArchiveNode* CArchiveNode::GetChild(std::string_view name) const
{
    auto it = m_children.find(name);
    return it == m_children.end() ? nullptr : &it->second;
}

CArchiveNode* CArchiveNode::GetChild(std::string_view name)
{
    auto it = m_children.find(name);
    return it == m_children.end() ? nullptr : &it->second;
}

CArchiveNode& CArchiveNode::AddChild(std::string_view name)
{
    // The lower bound is either the match or the place to insert. With children "a" and "c",
    // adding "b" stops at "c" and inserts before it.
    auto it = m_children.lower_bound(name);
    if (it == m_children.end() || it->first != name)
        it = m_children.emplace_hint(it, std::string(name), CArchiveNode());
    return it->second;
}

CArchiveValue& CArchiveNode::SetValue(std::string_view name, CArchiveValue value)
{
    auto it = m_values.lower_bound(name);
    // The key string is built only for a new name; an existing entry keeps its address and has its
    // value replaced, type included.
    if (it == m_values.end() || it->first != name)
        it = m_values.emplace_hint(it, std::string(name), std::move(value));
    else
        it->second = std::move(value);
    return it->second;
}

void CArchiveNode::SetString(std::string_view name, std::string_view text)
{
    SetValue(name, CArchiveValue(text));
}

void CArchiveNode::SetBool(std::string_view name, bool v)
{
    SetValue(name, CArchiveValue::Bool(v));
}

void CArchiveNode::SetInt(std::string_view name, std::int32_t v)
{
    SetValue(name, CArchiveValue::Int(v));
}

void CArchiveNode::SetDword(std::string_view name, std::uint32_t v)
{
    SetValue(name, CArchiveValue::Dword(v));
}

void CArchiveNode::SetDouble(std::string_view name, double v)
{
    SetValue(name, CArchiveValue::Double(v));
}

void CArchiveNode::SetTime(std::string_view name, std::int64_t v)
{
    SetValue(name, CArchiveValue::Time(v));
}
