#include "Lumo_Interface/step/SP21Value.h"

#include <cstring>
#include <utility>

SP21Value::SP21Value(std::uint64_t reference) : payload(reference), kind(P21ValueKind::Reference) {}

SP21Value::SP21Value(int integer) : payload(integer), kind(P21ValueKind::Integer) {}

SP21Value::SP21Value(double real) : payload(real), kind(P21ValueKind::Real) {}

SP21Value::SP21Value(std::vector<SP21Value> list) : payload(std::move(list)), kind(P21ValueKind::List) {}

SP21Value::SP21Value(std::string name, std::vector<SP21Value> parameters)
    : payload(SP21Typed{std::move(name), std::move(parameters)}), kind(P21ValueKind::Typed)
{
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
    v.payload = std::move(text);
    return v;
}

SP21Value SP21Value::MakeEnumeration(std::string text)
{
    SP21Value v;
    v.kind = P21ValueKind::Enumeration;
    v.payload = std::move(text);
    return v;
}

SP21Value SP21Value::MakeComplex(std::vector<SP21Value> parts)
{
    SP21Value v(std::move(parts));
    v.kind = P21ValueKind::Complex;
    return v;
}

SP21Value::SP21Value(const SP21Value& other)
    : payload(other.payload),
      line(other.line),
      column(other.column),
      contextInstance(other.contextInstance),
      kind(other.kind),
      m_links(other.m_links ? std::make_unique<SLinks>(*other.m_links) : nullptr)
{
}

SP21Value& SP21Value::operator=(const SP21Value& other)
{
    if (this != &other) {
        SP21Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

SP21Value::~SP21Value() = default;

bool SP21Value::IsTyped(const char* name) const
{
    const SP21Typed* typed = std::get_if<SP21Typed>(&payload);
    return kind == P21ValueKind::Typed && typed && typed->name == name;
}

const std::vector<std::uint64_t>& SP21Value::Dependents() const
{
    static const std::vector<std::uint64_t> kNone;
    return m_links ? m_links->dependents : kNone;
}

void SP21Value::AddDependent(std::uint64_t instance)
{
    if (!m_links)
        m_links = std::make_unique<SLinks>();
    m_links->dependents.push_back(instance);
}

const std::vector<SP21MergePair>& SP21Value::MergePairs() const
{
    static const std::vector<SP21MergePair> kNone;
    return m_links ? m_links->mergePairs : kNone;
}

void SP21Value::AddMergePair(std::uint64_t instance, int flag, std::uint64_t via)
{
    if (!m_links)
        m_links = std::make_unique<SLinks>();
    m_links->mergePairs.push_back({instance, flag, via});
}

namespace {

bool SameElements(const std::vector<SP21Value>& a, const std::vector<SP21Value>& b)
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
    if (kind != other.kind || payload.index() != other.payload.index())
        return false;
    if (const auto* list = std::get_if<std::vector<SP21Value>>(&payload))
        return SameElements(*list, std::get<std::vector<SP21Value>>(other.payload));
    if (const auto* typed = std::get_if<SP21Typed>(&payload)) {
        const SP21Typed& o = std::get<SP21Typed>(other.payload);
        return typed->name == o.name && SameElements(typed->parameters, o.parameters);
    }
    if (const auto* real = std::get_if<double>(&payload)) {
        // Bitwise, so that -0. and 0. differ and a round trip must be exact.
        const double o = std::get<double>(other.payload);
        return std::memcmp(real, &o, sizeof o) == 0;
    }
    if (const auto* number = std::get_if<std::uint64_t>(&payload))
        return *number == std::get<std::uint64_t>(other.payload);
    if (const auto* text = std::get_if<std::string>(&payload))
        return *text == std::get<std::string>(other.payload);
    if (const auto* integer = std::get_if<int>(&payload))
        return *integer == std::get<int>(other.payload);
    return true; // no payload
}
