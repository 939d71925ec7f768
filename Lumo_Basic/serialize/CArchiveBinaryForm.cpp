#include "Lumo_Basic/serialize/CArchiveBinaryForm.h"

#include "Lumo_Basic/serialize/CArchiveNode.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Fewest bytes one payload of a type takes in a file; used to refuse counts
// that the rest of the file cannot hold before anything is allocated.
std::size_t MinPayloadSize(std::uint32_t type)
{
    switch (type) {
    case AVT_BOOL:
        return 1;
    case AVT_STRING:
    case AVT_RAW:
    case AVT_NODE_ARRAY:
        return 4;
    default: // int, double, dword, time; array: count + element type
        return 8;
    }
}

// Elements of an array or node array reserved before they are read; more
// grow with the data.
constexpr std::size_t kUpFrontElements = 1024;

// Finds or inserts a map entry, in constant time when names arrive in order
// (as every writer sends them).
template <class Map>
typename Map::mapped_type& FindOrInsert(Map& map, std::string&& name)
{
    if (map.empty() || std::prev(map.end())->first < name)
        return map.emplace_hint(map.end(), std::move(name), typename Map::mapped_type())->second;
    return map.try_emplace(std::move(name)).first->second;
}

// A time's seconds as read. A time after the year 9999 is refused: the
// text form cannot write it, so a project holding one would open and then
// fail every save as text (the text reader refuses it likewise).
std::int64_t ReadableTime(std::uint64_t raw)
{
    const std::int64_t t = std::int64_t(raw);
    if (IsArchiveTimeAfterYear9999(t))
        ThrowArchiveInvalidContent(__LINE__);
    return t;
}

} // namespace

// ---- writer ----

void CArchiveBinaryWriter::U32(std::uint32_t v)
{
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    m_out.Put(b, 4);
}

void CArchiveBinaryWriter::U64(std::uint64_t v)
{
    U32(std::uint32_t(v));
    U32(std::uint32_t(v >> 32));
}

void CArchiveBinaryWriter::WriteCount(std::size_t n)
{
    // A count the format cannot hold would silently cut the file short.
    if (n > std::numeric_limits<std::uint32_t>::max())
        ThrowArchiveInvalidContent(__LINE__);
    U32(std::uint32_t(n));
}

void CArchiveBinaryWriter::WriteString(const std::string& s)
{
    WriteCount(s.size());
    m_out.Put(s);
}

void CArchiveBinaryWriter::Write(const CArchiveNode& root)
{
    U32(kArchiveMagic);
    U32(kArchiveVersion);
    WriteNode(root, 0);
}

void CArchiveBinaryWriter::WriteNode(const CArchiveNode& node, int depth)
{
    if (depth > kArchiveMaxDepth)
        ThrowArchiveInvalidContent(__LINE__);
    WriteCount(node.m_values.size());
    for (const auto& [name, value] : node.m_values) {
        const std::uint32_t type = value.GetType();
        if (!IsStorableArchiveType(type))
            ThrowArchiveInvalidType(__LINE__);
        WriteString(name);
        U32(type);
        WritePayload(value, type, depth);
    }
    WriteCount(node.m_children.size());
    for (const auto& [name, child] : node.m_children) {
        WriteString(name);
        WriteNode(child, depth + 1);
    }
}

void CArchiveBinaryWriter::WritePayload(const CArchiveValue& v, std::uint32_t type, int depth)
{
    // An array element must have the array's element type: the file stores the
    // type once, so a stray element would be read back as garbage.
    if (v.GetType() != type)
        ThrowArchiveInvalidType(__LINE__);
    switch (type) {
    case AVT_INT:
        U64(std::uint64_t(std::int64_t(v.GetInt())));
        break;
    case AVT_DOUBLE:
        U64(std::bit_cast<std::uint64_t>(v.GetDouble()));
        break;
    case AVT_BOOL:
        m_out.Put(v.GetBool() ? '\1' : '\0');
        break;
    case AVT_STRING:
        WriteString(*v.GetString());
        break;
    case AVT_ARRAY: {
        if (depth + 1 > kArchiveMaxDepth)
            ThrowArchiveInvalidContent(__LINE__);
        const CArchiveValueArray* a = v.GetArray();
        const std::size_t n = a ? a->size() : 0;
        const std::uint32_t elemType = n ? (*a)[0].GetType() : AVT_UNSET;
        if (n && !IsStorableArchiveType(elemType))
            ThrowArchiveInvalidType(__LINE__);
        WriteCount(n);
        U32(elemType);
        for (std::size_t i = 0; i < n; ++i)
            WritePayload((*a)[i], elemType, depth + 1);
        break;
    }
    case AVT_DWORD:
        U64(v.GetDword());
        break;
    case AVT_RAW: {
        const CByteArray* r = v.GetRaw();
        const std::size_t n = r ? r->size() : 0;
        WriteCount(n);
        if (n)
            m_out.Put(r->data(), n);
        break;
    }
    case AVT_NODE_ARRAY: {
        const CArchiveNodeArray* nodes = v.GetNodeArray();
        const std::size_t n = nodes ? nodes->size() : 0;
        WriteCount(n);
        for (std::size_t i = 0; i < n; ++i)
            WriteNode((*nodes)[i], depth + 1);
        break;
    }
    case AVT_TIME:
        // What the reader refuses is not written.
        if (IsArchiveTimeAfterYear9999(v.GetTime()))
            ThrowArchiveInvalidContent(__LINE__);
        U64(std::uint64_t(v.GetTime()));
        break;
    default:
        ThrowArchiveInvalidType(__LINE__);
    }
}

// ---- reader ----

void CArchiveBinaryReader::Need(std::size_t n)
{
    if (Remaining() < n)
        ThrowArchiveUnexpectedEnd(__LINE__);
}

std::uint32_t CArchiveBinaryReader::U32()
{
    Need(4);
    const std::uint32_t v =
        std::uint32_t(m_p[0]) | (std::uint32_t(m_p[1]) << 8) | (std::uint32_t(m_p[2]) << 16) | (std::uint32_t(m_p[3]) << 24);
    m_p += 4;
    return v;
}

std::uint64_t CArchiveBinaryReader::U64()
{
    Need(8);
    const std::uint64_t lo = U32();
    const std::uint64_t hi = U32();
    return lo | (hi << 32);
}

std::string CArchiveBinaryReader::ReadString()
{
    const std::uint32_t n = U32();
    Need(n); // before allocating: a hostile length must not choose the allocation
    std::string s(reinterpret_cast<const char*>(m_p), n);
    m_p += n;
    return s;
}

void CArchiveBinaryReader::Read(CArchiveNode& root, std::uint32_t& version)
{
    if (U32() != kArchiveMagic)
        ThrowArchiveInvalidContent(__LINE__);
    version = U32();
    ReadNode(root, 0);
}

void CArchiveBinaryReader::ReadNode(CArchiveNode& node, int depth)
{
    if (depth > kArchiveMaxDepth)
        ThrowArchiveInvalidContent(__LINE__);
    // Counts need no check here: nothing is reserved for them and every entry
    // consumes bytes, so the loops end with the data.
    const std::uint32_t nValues = U32();
    for (std::uint32_t i = 0; i < nValues; ++i) {
        std::string name = ReadString();
        const std::uint32_t type = U32();
        if (!IsStorableArchiveType(type))
            ThrowArchiveInvalidType(__LINE__);
        // Read into a fresh value so that a failure leaves the node's entry as it was.
        CArchiveValue value;
        ReadPayload(value, type, depth);
        m_budget.ChargeValueEntry(name, node.m_values.empty());
        FindOrInsert(node.m_values, std::move(name)) = std::move(value);
    }
    const std::uint32_t nChildren = U32();
    for (std::uint32_t i = 0; i < nChildren; ++i) {
        std::string name = ReadString();
        m_budget.ChargeChildEntry(name, node.m_children.empty());
        ReadNode(FindOrInsert(node.m_children, std::move(name)), depth + 1);
    }
}

bool CArchiveBinaryReader::ReadScalarElements(CArchiveValueArray& a, std::uint32_t elemType, std::uint32_t n)
{
    if (elemType != AVT_INT && elemType != AVT_DOUBLE && elemType != AVT_DWORD && elemType != AVT_TIME)
        return false;
    // The caller saw n eight-byte payloads in the file, so the array can be
    // sized at once: it is charged first, as its elements would be one by one.
    m_budget.Charge(std::size_t(n) * sizeof(CArchiveValue));
    a.resize(n);
    for (CArchiveValue& v : a) {
        std::uint64_t raw = 0;
        for (int k = 7; k >= 0; --k)
            raw = (raw << 8) | m_p[k];
        m_p += 8;
        switch (elemType) {
        case AVT_INT:
            v.SetInt(std::int32_t(std::uint32_t(raw)));
            break;
        case AVT_DOUBLE:
            v.SetDouble(std::bit_cast<double>(raw));
            break;
        case AVT_DWORD:
            v.SetDword(std::uint32_t(raw));
            break;
        default:
            v.SetTime(ReadableTime(raw));
            break;
        }
    }
    return true;
}

void CArchiveBinaryReader::ReadPayload(CArchiveValue& v, std::uint32_t type, int depth)
{
    switch (type) {
    case AVT_INT:
        v.SetInt(std::int32_t(std::uint32_t(U64())));
        break;
    case AVT_DOUBLE:
        v.SetDouble(std::bit_cast<double>(U64()));
        break;
    case AVT_BOOL:
        Need(1);
        v.SetBool(*m_p++ != 0);
        break;
    case AVT_STRING: {
        std::string text = ReadString();
        m_budget.ChargeString(text);
        v.SetString(text);
        break;
    }
    case AVT_ARRAY: {
        if (depth + 1 > kArchiveMaxDepth)
            ThrowArchiveInvalidContent(__LINE__);
        const std::uint32_t n = U32();
        const std::uint32_t elemType = U32();
        m_budget.ChargeStorage(0);
        CArchiveValueArray& a = v.SetArray();
        if (n == 0)
            break; // the element type of an empty array is not looked at
        if (!IsStorableArchiveType(elemType))
            ThrowArchiveInvalidType(__LINE__);
        if (Remaining() / MinPayloadSize(elemType) < n)
            ThrowArchiveUnexpectedEnd(__LINE__);
        if (ReadScalarElements(a, elemType, n))
            break;
        // Grow with what is read: nested arrays each claim the same rest of
        // the file, so sizing every level up front would multiply it.
        a.reserve(std::min<std::size_t>(n, kUpFrontElements));
        for (std::uint32_t i = 0; i < n; ++i) {
            m_budget.ChargeValueElement();
            ReadPayload(a.emplace_back(), elemType, depth + 1);
        }
        break;
    }
    case AVT_DWORD:
        v.SetDword(std::uint32_t(U64()));
        break;
    case AVT_RAW: {
        const std::uint32_t n = U32();
        Need(n);
        m_budget.ChargeStorage(n);
        v.SetRaw(CByteArray(m_p, m_p + n));
        m_p += n;
        break;
    }
    case AVT_NODE_ARRAY: {
        const std::uint32_t n = U32();
        m_budget.ChargeStorage(0);
        CArchiveNodeArray& nodes = v.SetNodeArray();
        if (Remaining() / 8 < n) // a node is at least its two counts
            ThrowArchiveUnexpectedEnd(__LINE__);
        nodes.reserve(std::min<std::size_t>(n, kUpFrontElements)); // as for arrays
        for (std::uint32_t i = 0; i < n; ++i) {
            m_budget.ChargeNodeElement();
            ReadNode(nodes.emplace_back(), depth + 1);
        }
        break;
    }
    case AVT_TIME:
        v.SetTime(ReadableTime(U64()));
        break;
    default:
        ThrowArchiveInvalidType(__LINE__);
    }
}
