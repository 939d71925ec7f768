#pragma once
// Reads the body of an instance straight from the bytes of the file, without
// a token object per token: the usual forms only (references, numbers (the
// usual ones in one pass, reals of other forms by the general conversion as
// the tokens convert them), strings without escapes, enumerations, upper-
// case keywords, lists, blanks and line breaks between them). Anything else,
// including every error, makes it give up, and the caller reads the body
// again through the tokens, which give the values or the error with its
// place as they always did. The values it gives are those the tokens give,
// positions included.
//
// Nesting is bounded as the parser bounds it, so that no body recurses
// deeper than the parser would before refusing it.

#include "Lumo_Interface/step/SP21Value.h"

#include <cstdint>
#include <span>
#include <vector>

class CP21Pool;

class CP21BodyReader {
public:
    // The bytes of the body, [begin, end) within bytes, end just past the
    // closing ";". line and column are the scanner's before begin (column:
    // the characters of the line consumed so far).
    struct SBody {
        const char* bytes = nullptr;
        std::uint64_t begin = 0;
        std::uint64_t end = 0;
        std::uint64_t line = 0;
        std::uint64_t column = 0;
    };

    // Reads the body into value (as default-constructed), the lists and
    // typed values in the pool. False when the body is anything but the
    // usual forms or does not end with its ";" at end; value must then be
    // reset (the pool keeps what was placed in it).
    bool Read(CP21Pool& pool, const SBody& body, SP21Value& value);

private:
    // The slot of the body's own value, which is read in place.
    static constexpr std::size_t kTop = ~std::size_t{0};

    enum class EScalar { Read, Compound, Refused };

    // Reads the value at the read position into value (as constructed) when
    // it is neither a list nor a typed value: most values of a file, read
    // without a call of their own. Compound for a list or a typed value.
    EScalar ReadScalar(SP21Value& value);
    // Reads the value at the read position into value, which is the slot's
    // (kTop or one of the stack): a scalar in place, a list or typed value
    // through ReadCompound.
    bool ReadValue(SP21Value& value, std::size_t slot, bool topLevel, int depth);
    // Reads the real at the read position that the one-pass reading does not
    // take (more digits, a larger power of ten) by the general conversion,
    // as the tokens convert it; false for anything the tokens would read
    // otherwise or refuse.
    bool ReadGeneralReal(SP21Value& value);
    // Reads the list or typed value at the read position into the slot:
    // kTop or one of the stack.
    bool ReadCompound(std::size_t slot, bool topLevel, int depth);
    SP21Value& At(std::size_t slot) { return slot == kTop ? *m_top : m_stack[slot]; }
    // The elements of the list at the read position, left on the stack
    // from base on (the caller places them in the pool).
    bool ReadList(std::size_t& base, bool commas, int depth);
    std::span<SP21Value> StackFrom(std::size_t base) { return {m_stack.data() + base, m_used - base}; }
    // Room for one more element on the stack.
    void Grow();
    // Moves past blanks, counting lines; false at a comment or the end.
    bool SkipBlanks();
    void SetPosition(SP21Value& value) const;

    const char* m_at = nullptr;
    const char* m_end = nullptr;
    // The line of the read position, as a value holds it.
    std::uint32_t m_line = 0;
    std::uint64_t m_lineWide = 0;
    // The address one before the first byte of the current line, as a
    // number (the line may start before the bytes given): a column is the
    // distance of the read position from it.
    std::uintptr_t m_columnOrigin = 0;
    CP21Pool* m_pool = nullptr;
    SP21Value* m_top = nullptr;
    // The elements of the open lists, innermost last: the first m_used of
    // m_stack (the others are left from earlier bodies and own nothing).
    std::vector<SP21Value> m_stack;
    std::size_t m_stackSize = 0;
    std::size_t m_used = 0;
};
