#include "Lumo_Interface/step/CP21BodyReader.h"

#include "Lumo_Interface/step/CP21Parser.h"
#include "Lumo_Interface/step/CP21Pool.h"
#include "Lumo_Interface/step/P21Numbers.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <new>
#include <span>
#include <string_view>
#include <system_error>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The first byte from p on that cannot continue an upper-case keyword
// (A-Z 0-9 - _); a byte before end stops it (the closing ";").
inline const char* UpperKeywordEnd(const char* p, const char* end)
{
#ifdef __SSE2__
    // Sixteen at a time: entity names run to twenty bytes and more.
    while (end - p >= 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8('A' - 1)),
                                            _mm_cmplt_epi8(b, _mm_set1_epi8('Z' + 1)));
        const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8('0' - 1)),
                                            _mm_cmplt_epi8(b, _mm_set1_epi8('9' + 1)));
        const __m128i sign =
            _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('_')), _mm_cmpeq_epi8(b, _mm_set1_epi8('-')));
        const unsigned in =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(upper, digit), sign)));
        if (in != 0xFFFFu)
            return p + std::countr_one(in);
        p += 16;
    }
#endif
    while (HasP21Class(*p, kUpperKeywordChar))
        ++p;
    return p;
}

} // namespace

bool CP21BodyReader::Read(CP21Pool& pool, const SBody& body, SP21Value& value)
{
    // The closing ";" ends every run of digits or name characters, so that
    // those are read without looking for the end of the bytes.
    if (body.end <= body.begin || body.bytes[body.end - 1] != ';')
        return false;
    m_pool = &pool;
    m_at = body.bytes + body.begin;
    m_end = body.bytes + body.end;
    m_lineWide = body.line;
    m_line = static_cast<std::uint32_t>(std::min<std::uint64_t>(body.line, UINT32_MAX));
    m_columnOrigin = reinterpret_cast<std::uintptr_t>(m_at) - body.column - 1;
    m_used = 0;
    m_top = &value;
    if (!SkipBlanks())
        return false;
    SetPosition(value);
    return ReadValue(value, kTop, true, 0) && SkipBlanks() && *m_at == ';' && m_at + 1 == m_end;
}

inline bool CP21BodyReader::SkipBlanks()
{
    // Most values follow the byte before them directly.
    if (static_cast<unsigned char>(*m_at) > ' ')
        return *m_at != '/';
    for (; m_at < m_end; ++m_at) {
        const char c = *m_at;
        if (c == '\n') {
            m_line = static_cast<std::uint32_t>(std::min<std::uint64_t>(++m_lineWide, UINT32_MAX));
            m_columnOrigin = reinterpret_cast<std::uintptr_t>(m_at);
        } else if (c != ' ' && c != '\t' && c != '\r') {
            return c != '/';
        }
    }
    return false;
}

inline void CP21BodyReader::SetPosition(SP21Value& value) const
{
    // As the scanner counts them: the column of a token's first character
    // is the count of the line's characters up to and including it.
    const std::uint64_t column = reinterpret_cast<std::uintptr_t>(m_at) - m_columnOrigin;
    value.line = m_line;
    value.column = static_cast<std::uint32_t>(std::min<std::uint64_t>(column, UINT32_MAX));
}

inline CP21BodyReader::EScalar CP21BodyReader::ReadScalar(SP21Value& value)
{
    switch (*m_at) {
    case '#': {
        // Up to nine digits, followed by a byte that cannot continue them.
        const char* const digits = ++m_at;
        std::uint64_t number = 0;
        int count = 0;
        if constexpr (std::endian::native == std::endian::little)
            if (m_end - m_at >= 8)
                count = LeadingDigits(m_at, number);
        if (count > 0 && count < 8) {
            m_at += count;
        } else {
            number = 0;
            for (; m_at - digits < 9 && static_cast<unsigned>(*m_at - '0') <= 9; ++m_at)
                number = number * 10 + static_cast<unsigned>(*m_at - '0');
        }
        if (m_at == digits || HasP21Class(*m_at, kIntegerChar))
            return EScalar::Refused;
        value.SetPooledReference(number);
        return EScalar::Read;
    }
    case '\'': {
        // Most texts of a file are empty (the names of geometry).
        if (m_at[1] == '\'') {
            // Not the end of the body: the ";" follows.
            if (m_at[2] == '\'')
                return EScalar::Refused; // a doubled apostrophe
            value.SetPooledText(P21ValueKind::String, m_pool->EmptyText());
            m_at += 2;
            return EScalar::Read;
        }
        // Without escapes, line breaks or doubled apostrophes the text is
        // the bytes as they stand.
        const char* const text = ++m_at;
        for (;; ++m_at) {
            if (m_at >= m_end)
                return EScalar::Refused;
            const char b = *m_at;
            if (b == '\'')
                break;
            if (b == '\\' || b == '\n' || b == '\r' || b == 0)
                return EScalar::Refused;
        }
        if (m_at + 1 < m_end && m_at[1] == '\'')
            return EScalar::Refused;
        value.SetPooledText(P21ValueKind::String,
                            m_pool->Intern(std::string_view(text, static_cast<std::size_t>(m_at - text))));
        ++m_at;
        return EScalar::Read;
    }
    case '.': {
        const char* const text = ++m_at;
        for (;; ++m_at) {
            if (m_at >= m_end || *m_at == '\n' || *m_at == 0)
                return EScalar::Refused;
            if (*m_at == '.')
                break;
        }
        value.SetPooledText(P21ValueKind::Enumeration,
                            m_pool->Intern(std::string_view(text, static_cast<std::size_t>(m_at - text))));
        ++m_at;
        return EScalar::Read;
    }
    case '$':
        ++m_at;
        return EScalar::Read; // a default value is unset
    case '*':
        value.kind = P21ValueKind::Derived;
        ++m_at;
        return EScalar::Read;
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
    case '+': case '-': {
        SP21Number number;
        const char* const stop = ReadP21Number(m_at, m_end, number);
        if (!stop)
            return ReadGeneralReal(value) ? EScalar::Read : EScalar::Refused;
        if (number.real)
            value.SetPooledReal(number.value);
        else
            value.SetPooledInteger(number.integer);
        m_at = stop;
        return EScalar::Read;
    }
    case '(':
        return EScalar::Compound;
    default:
        if ((*m_at >= 'A' && *m_at <= 'Z') || *m_at == '_')
            return EScalar::Compound;
        return EScalar::Refused;
    }
}

inline bool CP21BodyReader::ReadValue(SP21Value& value, std::size_t slot, bool topLevel, int depth)
{
    switch (ReadScalar(value)) {
    case EScalar::Read:
        return true;
    case EScalar::Compound:
        return ReadCompound(slot, topLevel, depth);
    case EScalar::Refused:
        break;
    }
    return false;
}

bool CP21BodyReader::ReadGeneralReal(SP21Value& value)
{
    // The run of number bytes, as the tokens take it: all of it must be the
    // real.
    const char* end = m_at;
    bool dot = false;
    for (; end < m_end && HasP21Class(*end, kNumberChar); ++end)
        dot |= *end == '.';
    const char* begin = m_at;
    if (*begin == '+')
        ++begin; // the file's plus sign is not the conversion's
    if (!dot || end >= m_end || begin == end || *begin == '+' || (*begin == '-' && begin != m_at))
        return false;
    double real = 0.0;
    const auto result = std::from_chars(begin, end, real);
    if (result.ec != std::errc() || result.ptr != end)
        return false; // out of range or no number: the tokens tell which
    value.SetPooledReal(real);
    m_at = end;
    return true;
}

bool CP21BodyReader::ReadCompound(std::size_t slot, bool topLevel, int depth)
{
    if (depth > CP21Parser::MaxDepth)
        return false;
    if (*m_at == '(') {
        // At the top of an instance parentheses hold the parts of a complex
        // instance, side by side without commas.
        std::size_t base = 0;
        if (!ReadList(base, !topLevel, depth + 1))
            return false;
        At(slot).SetPooledElements(topLevel ? P21ValueKind::Complex : P21ValueKind::List,
                                   m_pool->TakeValues(StackFrom(base)));
        m_used = base;
        return true;
    }
    const char* const name = m_at;
    m_at = UpperKeywordEnd(m_at + 1, m_end);
    if (*m_at >= 'a' && *m_at <= 'z')
        return false; // the tokens upper-case it
    const std::string& keyword = m_pool->Intern(std::string_view(name, static_cast<std::size_t>(m_at - name)));
    if (!SkipBlanks())
        return false;
    std::size_t base = m_used;
    if (*m_at == '(' && !ReadList(base, true, depth + 1))
        return false;
    const std::span<SP21Value> parameters = StackFrom(base);
    At(slot).SetPooledTyped(m_pool->TakeTyped(keyword, parameters), parameters.size());
    m_used = base;
    return true;
}

void CP21BodyReader::Grow()
{
    // The values on the stack own nothing: moving them copies them.
    m_stack.resize(std::max<std::size_t>(64, m_stack.size() * 2));
    m_stackSize = m_stack.size();
}

bool CP21BodyReader::ReadList(std::size_t& base, bool commas, int depth)
{
    if (depth > CP21Parser::MaxDepth)
        return false;
    ++m_at; // the "("
    base = m_used;
    const std::size_t full = base + SP21Value::MaxElements;
    for (;;) {
        if (!SkipBlanks())
            return false;
        if (*m_at == ')') {
            ++m_at;
            return true;
        }
        if (m_used == full)
            return false;
        if (m_used == m_stackSize)
            Grow();
        const std::size_t slot = m_used++;
        // A fresh value where one of an earlier list lay: the old one owns
        // nothing and needs no destruction.
        SP21Value& value = *new (m_stack.data() + slot) SP21Value;
        SetPosition(value);
        if (!ReadValue(value, slot, false, depth))
            return false;
        if (!SkipBlanks())
            return false;
        if (*m_at == ')') {
            ++m_at;
            return true;
        }
        if (commas) {
            if (*m_at != ',')
                return false;
            ++m_at;
        }
    }
}
