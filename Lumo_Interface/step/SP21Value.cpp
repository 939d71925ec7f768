/*
 * Builds, copies, frees and compares the 24-byte values. Texts, elements and typed values that are
 * built or copied pass through OwnText, OwnElements or OwnTyped, which put the payload on the heap
 * and set m_owns. Release undoes this by kind, and a value whose m_owns is 0 frees nothing. The
 * reading methods check the kind first, since the payload is a plain union that does not know its
 * active member.
 */
#include "Lumo_Interface/step/SP21Value.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <variant>

static_assert(sizeof(SP21Value) == 24, "values come by the million: keep them at 24 bytes");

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
    OwnElements(std::move(list));
}

SP21Value::SP21Value(std::string name, std::vector<SP21Value> parameters) : kind(P21ValueKind::Typed)
{
    OwnTyped(std::move(name), std::move(parameters));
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
    v.OwnText(std::move(text));
    return v;
}

SP21Value SP21Value::MakeEnumeration(std::string text)
{
    SP21Value v;
    v.kind = P21ValueKind::Enumeration;
    v.OwnText(std::move(text));
    return v;
}

SP21Value SP21Value::MakeComplex(std::vector<SP21Value> parts)
{
    // Starts as a List and is only relabelled: both kinds store their elements alike, so copying
    // and Release treat them the same.
    SP21Value v(std::move(parts));
    v.kind = P21ValueKind::Complex;
    return v;
}

void SP21Value::OwnText(std::string text)
{
    m_text = new std::string(std::move(text));
    // Set after the allocation, so if new throws, the destructor finds nothing to free.
    m_owns = 1;
}

void SP21Value::OwnElements(std::vector<SP21Value> elements)
{
    // elementCount has 27 bits: without the check, 2^27 elements would be stored as a count of 0.
    if (elements.size() > MaxElements)
        throw std::length_error("SP21Value: too many elements");
    elementCount = static_cast<std::uint32_t>(elements.size());
    if (elements.empty()) {
        m_elements = nullptr;
        return;
    }
    auto owned = std::make_unique<SP21Value[]>(elements.size());
    std::move(elements.begin(), elements.end(), owned.get());
    m_elements = owned.release();
    m_owns = 1;
}

void SP21Value::OwnTyped(std::string name, std::vector<SP21Value> parameters)
{
    if (parameters.size() > MaxElements)
        throw std::length_error("SP21Value: too many parameters");
    // The block as the pool lays it out, the name a string of its own.
    auto ownName = std::make_unique<std::string>(std::move(name));
    // One block holds the head and the parameters: with 8-byte pointers, two parameters take 8 + 2
    // * 24 = 56 bytes. ownName still holds the name here, so it is freed if this allocation
    // throws; nothing after it can throw.
    auto* head = static_cast<STypedHead*>(::operator new(TypedBytes(parameters.size())));
    head->name = ownName.release();
    std::uninitialized_move(parameters.begin(), parameters.end(), head->Parameters());
    m_typed = head;
    elementCount = static_cast<std::uint32_t>(parameters.size());
    m_owns = 1;
}

// Reads kind and elementCount to find what to free, so callers run it before they overwrite
// either.
void SP21Value::Release() noexcept
{
    switch (kind) {
    case P21ValueKind::String:
    case P21ValueKind::Enumeration:
        delete m_text;
        break;
    case P21ValueKind::List:
    case P21ValueKind::Complex:
        delete[] m_elements;
        break;
    case P21ValueKind::Typed:
        // The block came from raw operator new, so its parameters are destroyed by hand, each
        // freeing what it owns in turn. The name goes before the block, because its pointer lies
        // in the block.
        std::destroy_n(m_typed->Parameters(), elementCount);
        delete m_typed->name;
        ::operator delete(m_typed);
        break;
    default:
        break;
    }
    m_owns = 0;
    m_reference = 0;
}

SP21Value::SP21Value(const SP21Value& other)
    : line(other.line),
      column(other.column),
      contextInstance(other.contextInstance),
      elementCount(0),
      kind(other.kind)
{
    // A copy owns what it holds, so that it outlives the pool of a parsed
    // value and changes to it (the link pass) stay its own.
    m_reference = other.m_reference; // the whole payload word
    // Reference, Real and Integer are complete with the word copied above. The other payloads
    // still point at the source's storage until an Own call replaces the pointer; filling its
    // vector copies each element through this constructor, so nested lists become deep copies too.
    switch (kind) {
    case P21ValueKind::String:
    case P21ValueKind::Enumeration:
        if (other.m_text)
            OwnText(*other.m_text);
        break;
    case P21ValueKind::Typed:
        if (other.m_typed)
            OwnTyped(*other.m_typed->name,
                     {other.m_typed->Parameters(), other.m_typed->Parameters() + other.elementCount});
        break;
    case P21ValueKind::List:
    case P21ValueKind::Complex:
        if (other.elementCount != 0)
            OwnElements({other.m_elements, other.m_elements + other.elementCount});
        else
            m_elements = nullptr;
        break;
    default:
        break;
    }
}

SP21Value& SP21Value::operator=(const SP21Value& other)
{
    if (this != &other) {
        // The copy is finished before the old payload is freed, so a throwing copy leaves this
        // value unchanged, and a value can be assigned one of its own elements.
        SP21Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

SP21Value& SP21Value::operator=(SP21Value&& other) noexcept
{
    if (this != &other) {
        if (m_owns)
            Release();
        line = other.line;
        column = other.column;
        contextInstance = other.contextInstance;
        elementCount = other.elementCount;
        kind = other.kind;
        m_owns = other.m_owns;
        m_reference = other.m_reference;
        // Only an owning source is reset, or both would free the same block. A source that owns
        // nothing keeps its payload: after moving a pooled list, both values view the same
        // elements.
        if (m_owns)
            other.Forget();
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
    // A view, not a copy: writing through it changes the stored elements, although the method is
    // const.
    return {m_elements, elementCount};
}

SP21Typed SP21Value::Typed() const
{
    if (kind != P21ValueKind::Typed || !m_typed)
        WrongKind();
    return {*m_typed->name, SP21Values(m_typed->Parameters(), elementCount)};
}

bool SP21Value::IsTyped(const char* name) const
{
    // Answers false for another kind, where Typed() would throw. The name must match exactly, case
    // included.
    return kind == P21ValueKind::Typed && m_typed && *m_typed->name == name;
}

void SP21Value::SetReference(std::uint64_t reference)
{
    // The payload is replaced: what it owned goes.
    if (m_owns)
        Release();
    kind = P21ValueKind::Reference;
    elementCount = 0;
    m_reference = reference;
}

namespace {

// Order counts: (1,2) and (2,1) differ. The sizes are compared first, so b[i] stays in range.
// SameContent comes back here for nested lists.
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
    // Kinds are not converted: Integer 1 and Real 1. are different.
    if (kind != other.kind)
        return false;
    switch (kind) {
    case P21ValueKind::List:
    case P21ValueKind::Complex:
        return SameElements(Elements(), other.Elements());
    case P21ValueKind::Typed:
        return Typed().name == other.Typed().name && SameElements(Typed().parameters, other.Typed().parameters);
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
