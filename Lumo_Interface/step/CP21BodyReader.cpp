#include "Lumo_Interface/step/CP21BodyReader.h"

#include "Lumo_Interface/step/CP21Parser.h"
#include "Lumo_Interface/step/CP21Pool.h"
#include "Lumo_Interface/step/P21Numbers.h"

#include <algorithm>
#include <climits>
#include <span>
#include <string_view>
#include <utility>

bool CP21BodyReader::Read(CP21Pool& pool, const SBody& body, SP21Value& value)
{
    m_pool = &pool;
    m_bytes = body.bytes;
    m_at = body.bytes + body.begin;
    m_end = body.bytes + body.end;
    m_line = body.line;
    m_lineStart = static_cast<std::int64_t>(body.begin) - static_cast<std::int64_t>(body.column);
    m_stack.clear();
    m_stack.emplace_back();
    if (!SkipBlanks() || !ReadValue(0, true, 0) || !SkipBlanks() || *m_at != ';' || m_at + 1 != m_end)
        return false;
    value = std::move(m_stack.front());
    return true;
}

inline bool CP21BodyReader::SkipBlanks()
{
    for (; m_at < m_end; ++m_at) {
        const char c = *m_at;
        if (c == '\n') {
            ++m_line;
            m_lineStart = (m_at - m_bytes) + 1;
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
    const auto column = static_cast<std::uint64_t>((m_at - m_bytes) - m_lineStart + 1);
    value.line = static_cast<std::uint32_t>(std::min<std::uint64_t>(m_line, UINT32_MAX));
    value.column = static_cast<std::uint32_t>(std::min<std::uint64_t>(column, UINT32_MAX));
}

bool CP21BodyReader::ReadValue(std::size_t slot, bool topLevel, int depth)
{
    if (depth > CP21Parser::MaxDepth)
        return false;
    // Valid until a nested list grows the stack.
    SP21Value& value = m_stack[slot];
    SetPosition(value);
    const char c = *m_at;
    switch (c) {
    case '#': {
        // Up to nine digits, followed by a byte that cannot continue them.
        const char* const digits = ++m_at;
        std::uint64_t number = 0;
        for (; m_at < m_end && m_at - digits < 9 && static_cast<unsigned>(*m_at - '0') <= 9; ++m_at)
            number = number * 10 + static_cast<unsigned>(*m_at - '0');
        if (m_at == digits || m_at >= m_end || HasP21Class(*m_at, kIntegerChar))
            return false;
        value.SetPooledReference(number);
        return true;
    }
    case '\'': {
        // Without escapes, line breaks or doubled apostrophes the text is
        // the bytes as they stand.
        const char* const text = ++m_at;
        for (;; ++m_at) {
            if (m_at >= m_end)
                return false;
            const char b = *m_at;
            if (b == '\'')
                break;
            if (b == '\\' || b == '\n' || b == '\r' || b == 0)
                return false;
        }
        if (m_at + 1 < m_end && m_at[1] == '\'')
            return false;
        value.SetPooledText(P21ValueKind::String,
                            m_pool->Intern(std::string_view(text, static_cast<std::size_t>(m_at - text))));
        ++m_at;
        return true;
    }
    case '.': {
        const char* const text = ++m_at;
        for (;; ++m_at) {
            if (m_at >= m_end || *m_at == '\n' || *m_at == 0)
                return false;
            if (*m_at == '.')
                break;
        }
        value.SetPooledText(P21ValueKind::Enumeration,
                            m_pool->Intern(std::string_view(text, static_cast<std::size_t>(m_at - text))));
        ++m_at;
        return true;
    }
    case '$':
        ++m_at;
        return true; // a default value is unset
    case '*':
        value.kind = P21ValueKind::Derived;
        ++m_at;
        return true;
    case '(': {
        // At the top of an instance parentheses hold the parts of a complex
        // instance, side by side without commas.
        std::span<SP21Value> elements;
        if (!ReadList(elements, !topLevel, depth + 1))
            return false;
        m_stack[slot].SetPooledElements(topLevel ? P21ValueKind::Complex : P21ValueKind::List, elements);
        return true;
    }
    default:
        break;
    }
    if ((c >= '0' && c <= '9') || c == '+' || c == '-') {
        SP21Number number;
        const char* const stop = ReadP21Number(m_at, m_end, number);
        if (!stop)
            return false;
        if (number.real)
            value.SetPooledReal(number.value);
        else
            value.SetPooledInteger(number.integer);
        m_at = stop;
        return true;
    }
    if ((c >= 'A' && c <= 'Z') || c == '_') {
        const char* const name = m_at;
        for (++m_at; m_at < m_end && HasP21Class(*m_at, kKeywordChar); ++m_at)
            if (*m_at >= 'a' && *m_at <= 'z')
                return false; // the tokens upper-case it
        const std::string& keyword =
            m_pool->Intern(std::string_view(name, static_cast<std::size_t>(m_at - name)));
        if (!SkipBlanks())
            return false;
        std::span<SP21Value> parameters;
        if (*m_at == '(' && !ReadList(parameters, true, depth + 1))
            return false;
        m_stack[slot].SetPooledTyped(m_pool->NewTyped(keyword, parameters));
        return true;
    }
    return false;
}

bool CP21BodyReader::ReadList(std::span<SP21Value>& elements, bool commas, int depth)
{
    if (depth > CP21Parser::MaxDepth)
        return false;
    ++m_at; // the "("
    const std::size_t base = m_stack.size();
    for (;;) {
        if (!SkipBlanks())
            return false;
        if (*m_at == ')') {
            ++m_at;
            break;
        }
        if (m_stack.size() - base == SP21Value::MaxElements)
            return false;
        const std::size_t slot = m_stack.size();
        m_stack.emplace_back();
        if (!ReadValue(slot, false, depth))
            return false;
        if (!SkipBlanks())
            return false;
        if (*m_at == ')') {
            ++m_at;
            break;
        }
        if (commas) {
            if (*m_at != ',')
                return false;
            ++m_at;
        }
    }
    elements = m_pool->TakeValues(std::span<SP21Value>(m_stack.data() + base, m_stack.size() - base));
    m_stack.erase(m_stack.begin() + static_cast<std::ptrdiff_t>(base), m_stack.end());
    return true;
}
