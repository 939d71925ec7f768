#pragma once
// One value of a STEP exchange file as the parser reads it and the writer
// builds it, with the link data that the evaluator's link pass fills.
//
// The payload is a tagged union; reading it as another alternative than the
// one it holds throws std::bad_variant_access (the evaluator relies on that to
// tell a malformed instance from a read error).

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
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

struct SP21Typed {
    std::string name;
    std::vector<SP21Value> parameters;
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
    using Payload = std::variant<std::monostate,             // Unset, Derived
                                 std::uint64_t,              // Reference
                                 std::string,                // String, Enumeration
                                 double,                     // Real
                                 int,                        // Integer
                                 std::vector<SP21Value>,     // List, Complex
                                 SP21Typed>;                 // Typed

    // Values come by the million: the fields are laid out without gaps.
    Payload payload;
    // First token of the value in the file (0 when built); beyond 2^32 - 1
    // a position is held as 2^32 - 1.
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    // The representation context whose units apply to this value; 0 for
    // none. Instance numbers are below 2^31.
    std::uint32_t contextInstance = 0;
    P21ValueKind kind = P21ValueKind::Unset;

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
    SP21Value(SP21Value&&) noexcept = default;
    SP21Value& operator=(SP21Value&&) noexcept = default;
    ~SP21Value();

    // Payload by kind; the wrong alternative throws std::bad_variant_access.
    std::uint64_t Reference() const { return std::get<std::uint64_t>(payload); }
    const std::string& Text() const { return std::get<std::string>(payload); } // String, Enumeration
    double Real() const { return std::get<double>(payload); }
    int Integer() const { return std::get<int>(payload); }
    std::vector<SP21Value>& Elements() { return std::get<std::vector<SP21Value>>(payload); } // List, Complex
    const std::vector<SP21Value>& Elements() const { return std::get<std::vector<SP21Value>>(payload); }
    SP21Typed& Typed() { return std::get<SP21Typed>(payload); }
    const SP21Typed& Typed() const { return std::get<SP21Typed>(payload); }
    // Whether this is a Typed value of that name.
    bool IsTyped(const char* name) const;

    // Instances evaluated after this one although the root does not reach them.
    const std::vector<std::uint64_t>& Dependents() const;
    void AddDependent(std::uint64_t instance);
    const std::vector<SP21MergePair>& MergePairs() const;
    void AddMergePair(std::uint64_t instance, int flag, std::uint64_t via = 0);

    // Same kind and payload at every depth; positions and link data are not compared.
    bool SameContent(const SP21Value& other) const;

private:
    // Kept out of line: almost no value gets link data, and values come by the million.
    struct SLinks {
        std::vector<std::uint64_t> dependents;
        std::vector<SP21MergePair> mergePairs;
    };
    std::unique_ptr<SLinks> m_links;
};
