#include "Lumo_Interface/step/SP21Value.h"

#include <cstring>
#include <optional>
#include <utility>
#include <variant>

static_assert(sizeof(SP21Value) == 32, "values come by the million: keep them at 32 bytes");

struct SP21Value::SExtra {
    std::vector<std::uint64_t> dependents;
    std::vector<SP21MergePair> mergePairs;
    // The payload of a built value: the value's pointers lead here.
    bool owns = false;
    std::string text; // String, Enumeration; the name of a Typed value
    std::vector<SP21Value> elements;
    std::optional<SP21Typed> typed;
};

namespace {

[[noreturn]] void WrongKind()
{
    throw std::bad_variant_access();
}

} // namespace

SP21Value::SP21Value(std::uint64_t reference) : kind(P21ValueKind::Reference)
{
    m_reference = reference;
}

SP21Value::SP21Value(int integer) : kind(P21ValueKind::Integer)
{
    m_integer = integer;
}

SP21Value::SP21Value(double real) : kind(P21ValueKind::Real)
{
    m_real = real;
}

SP21Value::SP21Value(std::vector<SP21Value> list) : kind(P21ValueKind::List)
{
    Extra().elements = std::move(list);
    m_extra->owns = true;
    AdoptOwned();
}

SP21Value::SP21Value(std::string name, std::vector<SP21Value> parameters) : kind(P21ValueKind::Typed)
{
    Extra().text = std::move(name);
    m_extra->elements = std::move(parameters);
    m_extra->owns = true;
    AdoptOwned();
}

SP21Value SP21Value::MakeUnset()
{
    return SP21Value();
}

SP21Value SP21Value::MakeDerived()
{
    SP21Value v;
    v.kind = P21ValueKind::Derived;
    return v;
}

SP21Value SP21Value::MakeString(std::string text)
{
    SP21Value v;
    v.kind = P21ValueKind::String;
    v.Extra().text = std::move(text);
    v.m_extra->owns = true;
    v.AdoptOwned();
    return v;
}

SP21Value SP21Value::MakeEnumeration(std::string text)
{
    SP21Value v = MakeString(std::move(text));
    v.kind = P21ValueKind::Enumeration;
    return v;
}

SP21Value SP21Value::MakeComplex(std::vector<SP21Value> parts)
{
    SP21Value v(std::move(parts));
    v.kind = P21ValueKind::Complex;
    return v;
}

SP21Value::SExtra& SP21Value::Extra()
{
    if (!m_extra)
        m_extra = new SExtra();
    return *m_extra;
}

void SP21Value::AdoptOwned()
{
    switch (kind) {
    case P21ValueKind::String:
    case P21ValueKind::Enumeration:
        m_text = &m_extra->text;
        break;
    case P21ValueKind::List:
    case P21ValueKind::Complex:
        m_elements = m_extra->elements.data();
        elementCount = static_cast<std::uint32_t>(m_extra->elements.size());
        break;
    case P21ValueKind::Typed:
        m_extra->typed.emplace(m_extra->text, std::span<SP21Value>(m_extra->elements));
        m_typed = &*m_extra->typed;
        break;
    default:
        break;
    }
}

void SP21Value::Release() noexcept
{
    delete m_extra;
    m_extra = nullptr;
}

SP21Value::SP21Value(const SP21Value& other)
    : line(other.line),
      column(other.column),
      contextInstance(other.contextInstance),
      elementCount(other.elementCount),
      kind(other.kind)
{
    // A copy owns what it holds, so that it outlives the pool of a parsed
    // value and changes to it (the link pass) stay its own.
    m_reference = other.m_reference; // the whole payload word
    bool payload = false;
    switch (kind) {
    case P21ValueKind::String:
    case P21ValueKind::Enumeration:
    case P21ValueKind::Typed:
        payload = other.m_reference != 0;
        break;
    case P21ValueKind::List:
    case P21ValueKind::Complex:
        payload = true;
        break;
    default:
        break;
    }
    if (!other.m_extra && !payload)
        return;
    m_extra = new SExtra();
    if (other.m_extra) {
        m_extra->dependents = other.m_extra->dependents;
        m_extra->mergePairs = other.m_extra->mergePairs;
    }
    if (!payload)
        return;
    if (kind == P21ValueKind::String || kind == P21ValueKind::Enumeration) {
        m_extra->text = *other.m_text;
    } else if (kind == P21ValueKind::Typed) {
        m_extra->text = other.m_typed->name;
        m_extra->elements.assign(other.m_typed->parameters.begin(), other.m_typed->parameters.end());
    } else {
        const std::span<SP21Value> elements = other.Elements();
        m_extra->elements.assign(elements.begin(), elements.end());
    }
    m_extra->owns = true;
    AdoptOwned();
}

SP21Value& SP21Value::operator=(const SP21Value& other)
{
    if (this != &other) {
        SP21Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void SP21Value::MovedFrom(SP21Value& other) noexcept
{
    other.m_extra = nullptr;
    if (m_extra->owns) {
        // What the other value pointed at now belongs to this one.
        other.kind = P21ValueKind::Unset;
        other.elementCount = 0;
        other.m_reference = 0;
    }
}

SP21Value& SP21Value::operator=(SP21Value&& other) noexcept
{
    if (this != &other) {
        Release();
        line = other.line;
        column = other.column;
        contextInstance = other.contextInstance;
        elementCount = other.elementCount;
        kind = other.kind;
        m_reference = other.m_reference;
        m_extra = std::exchange(other.m_extra, nullptr);
        if (m_extra && m_extra->owns) {
            other.kind = P21ValueKind::Unset;
            other.elementCount = 0;
            other.m_reference = 0;
        }
    }
    return *this;
}


std::uint64_t SP21Value::Reference() const
{
    if (kind != P21ValueKind::Reference)
        WrongKind();
    return m_reference;
}

const std::string& SP21Value::Text() const
{
    if ((kind != P21ValueKind::String && kind != P21ValueKind::Enumeration) || !m_text)
        WrongKind();
    return *m_text;
}

double SP21Value::Real() const
{
    if (kind != P21ValueKind::Real)
        WrongKind();
    return m_real;
}

int SP21Value::Integer() const
{
    if (kind != P21ValueKind::Integer)
        WrongKind();
    return m_integer;
}

SP21Values SP21Value::Elements() const
{
    if (kind != P21ValueKind::List && kind != P21ValueKind::Complex)
        WrongKind();
    return {m_elements, elementCount};
}

SP21Typed& SP21Value::Typed()
{
    if (kind != P21ValueKind::Typed || !m_typed)
        WrongKind();
    return *m_typed;
}

const SP21Typed& SP21Value::Typed() const
{
    if (kind != P21ValueKind::Typed || !m_typed)
        WrongKind();
    return *m_typed;
}

bool SP21Value::IsTyped(const char* name) const
{
    return kind == P21ValueKind::Typed && m_typed && m_typed->name == name;
}

void SP21Value::SetReference(std::uint64_t reference)
{
    if (m_extra && m_extra->owns) {
        // The payload is replaced: what it owned goes.
        m_extra->owns = false;
        m_extra->text.clear();
        m_extra->elements.clear();
        m_extra->typed.reset();
    }
    kind = P21ValueKind::Reference;
    elementCount = 0;
    m_reference = reference;
}

const std::vector<std::uint64_t>& SP21Value::Dependents() const
{
    static const std::vector<std::uint64_t> kNone;
    return m_extra ? m_extra->dependents : kNone;
}

void SP21Value::AddDependent(std::uint64_t instance)
{
    Extra().dependents.push_back(instance);
}

const std::vector<SP21MergePair>& SP21Value::MergePairs() const
{
    static const std::vector<SP21MergePair> kNone;
    return m_extra ? m_extra->mergePairs : kNone;
}

void SP21Value::AddMergePair(std::uint64_t instance, int flag, std::uint64_t via)
{
    Extra().mergePairs.push_back({instance, flag, via});
}

namespace {

bool SameElements(std::span<const SP21Value> a, std::span<const SP21Value> b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!a[i].SameContent(b[i]))
            return false;
    return true;
}

} // namespace

bool SP21Value::SameContent(const SP21Value& other) const
{
    if (kind != other.kind)
        return false;
    switch (kind) {
    case P21ValueKind::List:
    case P21ValueKind::Complex:
        return SameElements(Elements(), other.Elements());
    case P21ValueKind::Typed:
        return Typed().name == other.Typed().name && SameElements(m_typed->parameters, other.m_typed->parameters);
    case P21ValueKind::Real:
        // Bitwise, so that -0. and 0. differ and a round trip must be exact.
        return std::memcmp(&m_real, &other.m_real, sizeof m_real) == 0;
    case P21ValueKind::Reference:
        return m_reference == other.m_reference;
    case P21ValueKind::String:
    case P21ValueKind::Enumeration:
        return Text() == other.Text();
    case P21ValueKind::Integer:
        return m_integer == other.m_integer;
    default:
        return true; // no payload
    }
}
