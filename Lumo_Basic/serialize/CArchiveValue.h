#pragma once
// One typed value of a tree archive node.
//
// The payload is eight bytes: a scalar, or a pointer to heap storage for
// strings, arrays, raw bytes and node arrays. A string is always owned; the
// other pointer payloads are owned only when the owns flag is set, so a value
// can also refer to storage kept elsewhere (copies of such a value share it).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CArchiveNode;
class CArchiveValue;

using CByteArray = std::vector<std::uint8_t>;
using CArchiveValueArray = std::vector<CArchiveValue>;
using CArchiveNodeArray = std::vector<CArchiveNode>;

// Type codes; they are stored in both file forms. Code 8 is not a type.
enum ArchiveValueType : std::uint32_t {
    AVT_UNSET = 0,
    AVT_INT = 1,
    AVT_DOUBLE = 2,
    AVT_BOOL = 3,
    AVT_STRING = 4,
    AVT_ARRAY = 5,
    AVT_DWORD = 6,
    AVT_RAW = 7,
    AVT_NODE_ARRAY = 9,
    AVT_TIME = 10,
};

// True for the codes a file may store (1 to 7, 9, 10).
constexpr bool IsStorableArchiveType(std::uint32_t type)
{
    return (type >= AVT_INT && type <= AVT_RAW) || type == AVT_NODE_ARRAY || type == AVT_TIME;
}

class CArchiveValue {
public:
    CArchiveValue() = default;
    // A string value (UTF-8 text).
    explicit CArchiveValue(std::string_view text);
    explicit CArchiveValue(const char* text) : CArchiveValue(std::string_view(text ? text : "")) {}
    CArchiveValue(const CArchiveValue& other);
    CArchiveValue(CArchiveValue&& other) noexcept;
    CArchiveValue& operator=(const CArchiveValue& other);
    CArchiveValue& operator=(CArchiveValue&& other) noexcept;
    ~CArchiveValue() { Clear(); }

    // Typed constructors; arrays, raw bytes and node arrays made here own their storage.
    static CArchiveValue Int(std::int32_t v);
    static CArchiveValue Double(double v);
    static CArchiveValue Bool(bool v);
    static CArchiveValue String(std::string_view v) { return CArchiveValue(v); }
    static CArchiveValue Dword(std::uint32_t v);
    static CArchiveValue Time(std::int64_t secondsSince1970);
    // (Overloads rather than default arguments: CArchiveNode is incomplete here.)
    static CArchiveValue Array();
    static CArchiveValue Array(CArchiveValueArray elements);
    static CArchiveValue Raw();
    static CArchiveValue Raw(CByteArray bytes);
    static CArchiveValue NodeArray();
    static CArchiveValue NodeArray(CArchiveNodeArray nodes);
    // Values referring to storage owned elsewhere (owns false); copies share it.
    static CArchiveValue ArrayRef(CArchiveValueArray* elements);
    static CArchiveValue RawRef(CByteArray* bytes);
    static CArchiveValue NodeArrayRef(CArchiveNodeArray* nodes);

    // Frees what the value owns, then leaves it unset and not owning. Inline
    // for the scalars, which loads and tree teardown clear by the million.
    void Clear()
    {
        if (HoldsStorage())
            FreeStorage();
        m_type = AVT_UNSET;
        m_payload.t = 0;
        m_owns = false;
    }

    std::uint32_t GetType() const { return m_type; }
    bool IsOwner() const { return m_owns; }

    // Payload access. The caller checks the type first; a scalar getter of a
    // value of another type answers a zero, a pointer getter null.
    std::int32_t GetInt() const { return m_type == AVT_INT ? m_payload.i : 0; }
    double GetDouble() const { return m_type == AVT_DOUBLE ? m_payload.d : 0.0; }
    bool GetBool() const { return m_type == AVT_BOOL && m_payload.b != 0; }
    std::uint32_t GetDword() const { return m_type == AVT_DWORD ? m_payload.dw : 0u; }
    std::int64_t GetTime() const { return m_type == AVT_TIME ? m_payload.t : 0; }
    const std::string* GetString() const { return m_type == AVT_STRING ? m_payload.s : nullptr; }
    CArchiveValueArray* GetArray() const { return m_type == AVT_ARRAY ? m_payload.arr : nullptr; }
    CByteArray* GetRaw() const { return m_type == AVT_RAW ? m_payload.raw : nullptr; }
    CArchiveNodeArray* GetNodeArray() const { return m_type == AVT_NODE_ARRAY ? m_payload.nodes : nullptr; }

    // Setters replace whatever the value held.
    void SetInt(std::int32_t v)
    {
        Clear();
        m_type = AVT_INT;
        m_payload.i = v;
    }
    void SetDouble(double v)
    {
        Clear();
        m_type = AVT_DOUBLE;
        m_payload.d = v;
    }
    void SetBool(bool v)
    {
        Clear();
        m_type = AVT_BOOL;
        m_payload.b = v ? 1 : 0;
    }
    void SetString(std::string_view v);
    void SetDword(std::uint32_t v)
    {
        Clear();
        m_type = AVT_DWORD;
        m_payload.dw = v;
    }
    void SetTime(std::int64_t v)
    {
        Clear();
        m_type = AVT_TIME;
        m_payload.t = v;
    }
    // Takes ownership of new storage and answers it for filling.
    CArchiveValueArray& SetArray();
    CArchiveValueArray& SetArray(CArchiveValueArray elements);
    CByteArray& SetRaw();
    CByteArray& SetRaw(CByteArray bytes);
    CArchiveNodeArray& SetNodeArray();
    CArchiveNodeArray& SetNodeArray(CArchiveNodeArray nodes);

private:
    union Payload {
        std::int32_t i;
        double d;
        std::uint8_t b;
        std::uint32_t dw;
        std::int64_t t;
        std::string* s;
        CArchiveValueArray* arr;
        CByteArray* raw;
        CArchiveNodeArray* nodes;
    };

    void CopyFrom(const CArchiveValue& other);
    bool HoldsStorage() const
    {
        return m_type == AVT_STRING || m_type == AVT_ARRAY || m_type == AVT_RAW || m_type == AVT_NODE_ARRAY;
    }
    void FreeStorage();

    // The flag beside the type word keeps the value at two words.
    std::uint32_t m_type = AVT_UNSET;
    bool m_owns = false;
    Payload m_payload{.t = 0};
};
