#pragma once
// One value of a STEP exchange file as the parser reads it and the writer
// builds it.
//
// Values come by the million, and every byte of them is fresh memory the
// parse writes first, so a value is 24 bytes and holds no heap block of its
// own when the parser made it: its list elements, its typed parameters and
// its texts lie in the parse's pool (CP21Pool), which the records (and the
// instance table that takes them over) keep alive. A value built in code
// (the writer, tests) owns what it holds, and so does every copy (a deep
// one): a copy outlives the pool and is changed on its own. Moves keep the
// payload where it is. The link data the evaluator's link pass adds lies in
// the instance table, beside the values.
//
// Reading the payload as another kind than the value holds throws
// std::bad_variant_access (the evaluator relies on that to tell a malformed
// instance from a read error).

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

enum class P21ValueKind : std::uint8_t {
    Unset = 0,       // "$"
    Derived = 1,     // "*"
    Reference = 2,   // "#n"
    String = 3,      // 'text'
    Real = 4,
    Integer = 5,
    Enumeration = 6, // .TEXT.
    List = 7,        // (a,b,...)
    Complex = 8,     // (A(...)B(...)): the parts of a complex instance
    Typed = 9,       // NAME(parameters)
};

struct SP21Value;

// The elements of a list or the parameters of a typed value: a view of what
// the value holds; at() checks the index as a vector's does.
class SP21Values : public std::span<SP21Value> {
public:
    using std::span<SP21Value>::span;
    SP21Values(std::span<SP21Value> values) : std::span<SP21Value>(values) {}

    SP21Value& at(std::size_t index) const; // below, once SP21Value is complete
};

// A typed value's name and parameters, as the value gives them out: a view
// of what the value holds.
struct SP21Typed {
    SP21Typed(const std::string& entityName, SP21Values values); // below, once SP21Value is complete

    const std::string& name;
    SP21Values parameters;
};

// A link request: flag 1 merges the geometry of both instances, flag 0 copies
// the named instance's evaluated value into the owner, flag 2 adds to the
// owner's geometry a copy of the named instance's, moved by the transform
// that the instance `via` evaluated to (a component placed in an assembly),
// flag 3 the same moved by the inverse of that transform.
struct SP21MergePair {
    std::uint64_t instance = 0;
    int flag = 0;
    std::uint64_t via = 0;
    friend bool operator==(const SP21MergePair&, const SP21MergePair&) = default;
};

struct SP21Value {
    // Most elements a list (or parameters a typed value) may have.
    static constexpr std::uint32_t MaxElements = (1u << 27) - 1;

    // First token of the value in the file (0 when built); beyond 2^32 - 1
    // a position is held as 2^32 - 1.
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    // The representation context whose units apply to this value; 0 for
    // none. Instance numbers are below 2^31.
    std::uint32_t contextInstance = 0;
    // Elements of a List or Complex, parameters of a Typed value; read
    // through Elements() and Typed().
    std::uint32_t elementCount : 27 = 0;

private:
    // Whether the payload's text, elements or typed value is this value's
    // own (a built value, a copy), freed with it.
    std::uint32_t m_owns : 1 = 0;

public:
    P21ValueKind kind : 4 = P21ValueKind::Unset;

    SP21Value() = default;
    explicit SP21Value(std::uint64_t reference);
    explicit SP21Value(int integer);
    explicit SP21Value(double real);
    explicit SP21Value(std::vector<SP21Value> list);
    SP21Value(std::string name, std::vector<SP21Value> parameters);

    static SP21Value MakeUnset();
    static SP21Value MakeDerived();
    static SP21Value MakeString(std::string text);
    static SP21Value MakeEnumeration(std::string text);
    static SP21Value MakeComplex(std::vector<SP21Value> parts);

    SP21Value(const SP21Value& other);
    SP21Value& operator=(const SP21Value& other);
    // Moves and the destruction of values that own nothing (every parsed
    // one) stay inline: the parser moves each value once.
    SP21Value(SP21Value&& other) noexcept
        : line(other.line),
          column(other.column),
          contextInstance(other.contextInstance),
          elementCount(other.elementCount),
          m_owns(other.m_owns),
          kind(other.kind),
          m_reference(other.m_reference)
    {
        if (m_owns)
            other.Forget();
    }
    SP21Value& operator=(SP21Value&& other) noexcept;
    ~SP21Value()
    {
        if (m_owns)
            Release();
    }

    // Payload by kind; the wrong kind throws std::bad_variant_access.
    std::uint64_t Reference() const;
    const std::string& Text() const; // String, Enumeration
    double Real() const;
    int Integer() const;
    SP21Values Elements() const; // List, Complex
    SP21Typed Typed() const;
    // Whether this is a Typed value of that name.
    bool IsTyped(const char* name) const;

    // Sets the payload (and the kind) to the reference.
    void SetReference(std::uint64_t reference);

    // The parser's setters: the payload lies in storage the caller keeps
    // alive as long as the value and its copies are read (the parse's pool).
    // Inline: the parser sets millions of values.
    void SetPooledReal(double real)
    {
        kind = P21ValueKind::Real;
        m_real = real;
    }
    void SetPooledInteger(int integer)
    {
        kind = P21ValueKind::Integer;
        m_reference = 0;
        m_integer = integer;
    }
    void SetPooledText(P21ValueKind textKind, const std::string& text)
    {
        kind = textKind;
        m_text = &text;
    }
    void SetPooledElements(P21ValueKind listKind, std::span<SP21Value> elements)
    {
        kind = listKind;
        m_elements = elements.data();
        elementCount = static_cast<std::uint32_t>(elements.size());
    }
    // head as CP21Pool::TakeTyped gives it.
    void SetPooledTyped(void* head, std::size_t parameterCount)
    {
        kind = P21ValueKind::Typed;
        m_typed = static_cast<STypedHead*>(head);
        elementCount = static_cast<std::uint32_t>(parameterCount);
    }
    // A reference of a value that owns nothing (as the parser makes them).
    void SetPooledReference(std::uint64_t reference)
    {
        kind = P21ValueKind::Reference;
        m_reference = reference;
    }

    // Same kind and payload at every depth; positions and link data are not compared.
    bool SameContent(const SP21Value& other) const;

    // A typed value's block: the name, the parameters right after it. One
    // pointer instead of a name and a list: values come by the million.
    struct STypedHead {
        const std::string* name;
        SP21Value* Parameters() { return reinterpret_cast<SP21Value*>(this + 1); }
    };
    static constexpr std::size_t TypedBytes(std::size_t parameterCount)
    {
        return sizeof(STypedHead) + parameterCount * sizeof(SP21Value);
    }

private:

    // Frees what the value owns and leaves it owning nothing.
    void Release() noexcept;
    // Leaves a value whose owned payload went to another as Unset.
    void Forget() noexcept
    {
        kind = P21ValueKind::Unset;
        elementCount = 0;
        m_owns = 0;
        m_reference = 0;
    }
    // Takes the text, elements or typed value as the value's own.
    void OwnText(std::string text);
    void OwnElements(std::vector<SP21Value> elements);
    void OwnTyped(std::string name, std::vector<SP21Value> parameters);

    union {
        std::uint64_t m_reference = 0;
        double m_real;
        int m_integer;
        const std::string* m_text; // String, Enumeration
        SP21Value* m_elements;     // List, Complex
        STypedHead* m_typed;       // Typed
    };
};

inline SP21Value& SP21Values::at(std::size_t index) const
{
    if (index >= size())
        throw std::out_of_range("SP21Values::at");
    return (*this)[index];
}

// Defined where SP21Value is complete: copying the view considers the span's
// constructor from a range, whose check needs the element type.
inline SP21Typed::SP21Typed(const std::string& entityName, SP21Values values) : name(entityName), parameters(values)
{
}
