/*
 * Manages the heap storage behind a typed value: copying, moving, freeing, and the factories and
 * setters that fill it. Type code, payload and owns flag have to change together, because
 * FreeStorage chooses what to delete from the type and, for all but strings, from the flag. The
 * storage setters build the new payload first, then call Clear and install it. The factories,
 * apart from the Ref ones, start from an unset value and go through those setters.
 */
#include "Lumo_Basic/serialize/CArchiveValue.h"

#include "Lumo_Basic/serialize/CArchiveNode.h"

#include <utility>

CArchiveValue::CArchiveValue(std::string_view text)
    : m_type(AVT_STRING), m_owns(true)
{
    m_payload.s = new std::string(text);
}

CArchiveValue::CArchiveValue(const CArchiveValue& other)
{
    CopyFrom(other);
}

// Takes over the pointer without allocating, which is what lets it be noexcept. The source is left
// unset, so its destructor frees nothing.
CArchiveValue::CArchiveValue(CArchiveValue&& other) noexcept
    : m_type(other.m_type), m_owns(other.m_owns), m_payload(other.m_payload)
{
    other.m_type = AVT_UNSET;
    other.m_payload.t = 0;
    other.m_owns = false;
}

CArchiveValue& CArchiveValue::operator=(const CArchiveValue& other)
{
    // The copy is made while this value is still untouched, so a failed allocation leaves the old
    // content in place.
    if (this != &other) {
        // Copy first: other may live inside storage this value owns.
        CArchiveValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CArchiveValue& CArchiveValue::operator=(CArchiveValue&& other) noexcept
{
    if (this != &other) {
        // Take other's payload before freeing ours: other may live inside it.
        const std::uint32_t type = other.m_type;
        const Payload payload = other.m_payload;
        const bool owns = other.m_owns;
        other.m_type = AVT_UNSET;
        other.m_payload.t = 0;
        other.m_owns = false;
        // For v = std::move((*v.GetArray())[0]), the element's payload is already in the locals
        // and the element is unset, so destroying the array here does not free what v is about to
        // hold.
        Clear();
        m_type = type;
        m_payload = payload;
        m_owns = owns;
    }
    return *this;
}

// Overwrites the payload without freeing it, so it may only run on a value that holds nothing, as
// in the copy constructor. If an allocation throws there, no destructor runs for the half-made
// object, and the pointer still shared with other is not deleted.
void CArchiveValue::CopyFrom(const CArchiveValue& other)
{
    m_type = other.m_type;
    m_owns = other.m_owns;
    m_payload = other.m_payload;
    // Strings are always owned; other pointer payloads are copied deeply only
    // when owned, otherwise the copy shares the storage like the original.
    switch (m_type) {
    case AVT_STRING:
        // A null string pointer is copied as an empty string, so the copy has storage of its own
        // in either case.
        m_payload.s = new std::string(other.m_payload.s ? *other.m_payload.s : std::string());
        m_owns = true;
        break;
    case AVT_ARRAY:
        if (m_owns)
            m_payload.arr = new CArchiveValueArray(*other.m_payload.arr);
        break;
    case AVT_RAW:
        if (m_owns)
            m_payload.raw = new CByteArray(*other.m_payload.raw);
        break;
    case AVT_NODE_ARRAY:
        if (m_owns)
            m_payload.nodes = new CArchiveNodeArray(*other.m_payload.nodes);
        break;
    default:
        break;
    }
}

// Leaves type and pointer as they were; Clear resets them right after the call. Deleting an array
// or node array runs the destructors of its elements, so nested values are freed recursively.
void CArchiveValue::FreeStorage()
{
    switch (m_type) {
    case AVT_STRING:
        delete m_payload.s;
        break;
    case AVT_ARRAY:
        if (m_owns)
            delete m_payload.arr;
        break;
    case AVT_RAW:
        if (m_owns)
            delete m_payload.raw;
        break;
    case AVT_NODE_ARRAY:
        if (m_owns)
            delete m_payload.nodes;
        break;
    default:
        break;
    }
}

CArchiveValue CArchiveValue::Int(std::int32_t v)
{
    CArchiveValue r;
    r.SetInt(v);
    return r;
}

CArchiveValue CArchiveValue::Double(double v)
{
    CArchiveValue r;
    r.SetDouble(v);
    return r;
}

CArchiveValue CArchiveValue::Bool(bool v)
{
    CArchiveValue r;
    r.SetBool(v);
    return r;
}

CArchiveValue CArchiveValue::Dword(std::uint32_t v)
{
    CArchiveValue r;
    r.SetDword(v);
    return r;
}

CArchiveValue CArchiveValue::Time(std::int64_t secondsSince1970)
{
    CArchiveValue r;
    r.SetTime(secondsSince1970);
    return r;
}

CArchiveValue CArchiveValue::Array()
{
    return Array(CArchiveValueArray());
}

CArchiveValue CArchiveValue::Raw()
{
    return Raw(CByteArray());
}

CArchiveValue CArchiveValue::NodeArray()
{
    return NodeArray(CArchiveNodeArray());
}

CArchiveValueArray& CArchiveValue::SetArray()
{
    return SetArray(CArchiveValueArray());
}

CByteArray& CArchiveValue::SetRaw()
{
    return SetRaw(CByteArray());
}

CArchiveNodeArray& CArchiveValue::SetNodeArray()
{
    return SetNodeArray(CArchiveNodeArray());
}

CArchiveValue CArchiveValue::Array(CArchiveValueArray elements)
{
    CArchiveValue r;
    r.SetArray(std::move(elements));
    return r;
}

CArchiveValue CArchiveValue::Raw(CByteArray bytes)
{
    CArchiveValue r;
    r.SetRaw(std::move(bytes));
    return r;
}

CArchiveValue CArchiveValue::NodeArray(CArchiveNodeArray nodes)
{
    CArchiveValue r;
    r.SetNodeArray(std::move(nodes));
    return r;
}

// The owns flag keeps its default of false, so Clear never deletes the storage. The caller has to
// keep it alive as long as this value or a copy of it is in use.
CArchiveValue CArchiveValue::ArrayRef(CArchiveValueArray* elements)
{
    CArchiveValue r;
    r.m_type = AVT_ARRAY;
    r.m_payload.arr = elements;
    return r;
}

CArchiveValue CArchiveValue::RawRef(CByteArray* bytes)
{
    CArchiveValue r;
    r.m_type = AVT_RAW;
    r.m_payload.raw = bytes;
    return r;
}

CArchiveValue CArchiveValue::NodeArrayRef(CArchiveNodeArray* nodes)
{
    CArchiveValue r;
    r.m_type = AVT_NODE_ARRAY;
    r.m_payload.nodes = nodes;
    return r;
}

void CArchiveValue::SetString(std::string_view v)
{
    auto* s = new std::string(v); // before Clear: v may point into our own string
    Clear();
    m_type = AVT_STRING;
    m_payload.s = s;
    m_owns = true;
}

// The array is allocated before Clear, so a failed allocation keeps the old content. The returned
// reference is valid until the storage is freed by Clear, another setter, an assignment or the
// destructor.
CArchiveValueArray& CArchiveValue::SetArray(CArchiveValueArray elements)
{
    auto* p = new CArchiveValueArray(std::move(elements));
    Clear();
    m_type = AVT_ARRAY;
    m_payload.arr = p;
    m_owns = true;
    return *p;
}

CByteArray& CArchiveValue::SetRaw(CByteArray bytes)
{
    auto* p = new CByteArray(std::move(bytes));
    Clear();
    m_type = AVT_RAW;
    m_payload.raw = p;
    m_owns = true;
    return *p;
}

CArchiveNodeArray& CArchiveValue::SetNodeArray(CArchiveNodeArray nodes)
{
    auto* p = new CArchiveNodeArray(std::move(nodes));
    Clear();
    m_type = AVT_NODE_ARRAY;
    m_payload.nodes = p;
    m_owns = true;
    return *p;
}
