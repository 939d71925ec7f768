#include "Lumo_Interface/step/CP21Parser.h"

#include "Lumo_Interface/step/CP21Pool.h"
#include "Lumo_Interface/step/CP21Scanner.h"
#include "Lumo_Interface/step/CSTEPException.h"
#include "Lumo_Interface/step/P21Prefault.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

CP21Parser::CP21Parser(CP21Scanner& scanner, std::string path)
    : m_scanner(scanner), m_path(std::move(path)), m_scratch(MaxDepth + 2)
{
}

void CP21Parser::Fail(int sourceLine, const SP21Token& at, const std::string& detail) const
{
    throw CSTEPException(sourceLine, CSTEPException::SourceP21, m_path, at.line, at.column, detail);
}

void CP21Parser::Expect(P21TokenKind kind)
{
    const SP21Token& token = m_scanner.PeekToken();
    if (token.kind != kind)
        Fail(__LINE__, token, fmt::format("Expected token of type {}.", P21TokenKindName(kind)));
    m_scanner.SkipToken();
}

void CP21Parser::Parse(SP21Sections& sections)
{
    m_pool = std::make_shared<CP21Pool>();
    const SP21Token& first = m_scanner.PeekToken();
    if (first.kind != P21TokenKind::Keyword || first.text != "ISO-10303-21")
        Fail(__LINE__, first, "Expected keyword ISO-10303-21.");
    m_scanner.SkipToken();
    Expect(P21TokenKind::Semicolon);
    for (;;) {
        const SP21Token& token = m_scanner.PeekToken();
        if (token.kind == P21TokenKind::EndOfFile)
            return; // a file may end without END-ISO-10303-21
        if (token.kind != P21TokenKind::Keyword)
            Fail(__LINE__, token, fmt::format("Expected token of type {}.", P21TokenKindName(P21TokenKind::Keyword)));
        const SP21Token keyword = m_scanner.NextToken();
        Expect(P21TokenKind::Semicolon);
        if (keyword.text == "HEADER") {
            ParseSection(sections.header);
        } else if (keyword.text == "DATA") {
            // Room for the records a file of this size holds (real files
            // average 60 to 100 bytes a record), so the list is not moved
            // while it grows: a move touches a second block as large, which
            // costs time and raises the peak. Room that is never filled is
            // never touched and takes no memory. The estimate comes from the
            // file's size, never from a number in it.
            if (sections.data.empty())
                sections.data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(m_scanner.GetLength() / 48, 1u << 24)));
            ParseSection(sections.data);
        }
        else if (keyword.text == "END-ISO-10303-21")
            return;
        else
            Fail(__LINE__, keyword, "Unexpected keyword.");
    }
}

void CP21Parser::ParseSection(std::vector<SP21Record>& records)
{
    // The reserved room of the list takes huge pages and is mapped a run of
    // records at a time before they are written (see PrefaultForWrite).
    constexpr std::size_t kPrefaultRecords = (2u << 20) / sizeof(SP21Record);
    std::size_t prefaulted = records.size();
    AdviseHugePages(records.data() + records.size(), (records.capacity() - records.size()) * sizeof(SP21Record));
    for (;;) {
        if (records.size() == prefaulted && records.capacity() - records.size() >= kPrefaultRecords) {
            PrefaultForWrite(records.data() + records.size(), kPrefaultRecords * sizeof(SP21Record));
            prefaulted += kPrefaultRecords;
        }
        const SP21Token& token = m_scanner.PeekToken();
        if (token.kind == P21TokenKind::EndOfFile)
            Fail(__LINE__, token, "Unexpected end of file.");
        if (token.kind == P21TokenKind::Keyword && token.text == "ENDSEC") {
            m_scanner.SkipToken();
            Expect(P21TokenKind::Semicolon);
            return;
        }
        ParseEntity(records.emplace_back());
    }
}

void CP21Parser::ParseEntity(SP21Record& record)
{
    record.pool = m_pool;
    const SP21Token& token = m_scanner.PeekToken();
    if (token.kind == P21TokenKind::Keyword) {
        record.kind = SP21Record::HeaderEntity;
        record.keyword = m_scanner.TakeText();
        if (m_scanner.PeekToken().kind == P21TokenKind::OpenParen) {
            const SP21Values parameters = ParseList(true, 1);
            record.parameters.assign(parameters.begin(), parameters.end());
        }
    } else if (token.kind == P21TokenKind::InstanceName) {
        record.kind = SP21Record::Instance;
        record.number = token.number;
        m_scanner.SkipToken();
        Expect(P21TokenKind::Equals);
        ParseValueInto(record.value, true, 0);
    } else {
        Fail(__LINE__, token, "Expected keyword or pointer.");
    }
    Expect(P21TokenKind::Semicolon);
}

void CP21Parser::ParseValueInto(SP21Value& value, bool topLevel, int depth)
{
    const SP21Token& token = m_scanner.PeekToken();
    if (depth > MaxDepth)
        Fail(__LINE__, token, "Nesting too deep.");
    value.line = static_cast<std::uint32_t>(std::min<std::uint64_t>(token.line, UINT32_MAX));
    value.column = static_cast<std::uint32_t>(std::min<std::uint64_t>(token.column, UINT32_MAX));
    switch (token.kind) {
    case P21TokenKind::Keyword: {
        const std::string& name = m_pool->Intern(token.text);
        m_scanner.SkipToken();
        SP21Values parameters;
        if (m_scanner.NextCharIs('(') || m_scanner.PeekToken().kind == P21TokenKind::OpenParen)
            parameters = ParseList(true, depth + 1);
        value.SetPooledTyped(m_pool->NewTyped(name, parameters));
        break;
    }
    case P21TokenKind::InstanceName:
        value.SetReference(token.number);
        m_scanner.SkipToken();
        break;
    case P21TokenKind::String:
    case P21TokenKind::Enumeration:
        value.SetPooledText(token.kind == P21TokenKind::String ? P21ValueKind::String : P21ValueKind::Enumeration,
                            m_pool->Intern(token.text));
        m_scanner.SkipToken();
        break;
    case P21TokenKind::Real:
        value.SetPooledReal(token.real);
        m_scanner.SkipToken();
        break;
    case P21TokenKind::Integer:
        value.SetPooledInteger(token.integer);
        m_scanner.SkipToken();
        break;
    case P21TokenKind::Dollar:
        value.kind = P21ValueKind::Unset;
        m_scanner.SkipToken();
        break;
    case P21TokenKind::Asterisk:
        value.kind = P21ValueKind::Derived;
        m_scanner.SkipToken();
        break;
    case P21TokenKind::OpenParen:
        // At the top of an instance parentheses hold the parts of a complex
        // instance, side by side without commas.
        value.SetPooledElements(topLevel ? P21ValueKind::Complex : P21ValueKind::List, ParseList(!topLevel, depth + 1));
        break;
    default:
        Fail(__LINE__, token, "Expected pointer, string, number or named constant");
    }
}

std::span<SP21Value> CP21Parser::ParseList(bool commas, int depth)
{
    if (depth > MaxDepth)
        Fail(__LINE__, m_scanner.PeekToken(), "Nesting too deep.");
    if (!m_scanner.SkipChar('('))
        Expect(P21TokenKind::OpenParen);
    std::vector<SP21Value>& elements = m_scratch[static_cast<std::size_t>(depth)];
    elements.clear();
    // Commas and the closing parenthesis straight after a value are read as
    // bytes (most are); anything else goes through the tokens.
    for (;;) {
        if (m_scanner.SkipChar(')'))
            break;
        if (m_scanner.PeekToken().kind == P21TokenKind::CloseParen) {
            m_scanner.SkipToken();
            break;
        }
        if (elements.size() == SP21Value::MaxElements)
            Fail(__LINE__, m_scanner.PeekToken(), "Too many elements in a list.");
        // Filled in place: the nested lists of the element use the scratch
        // lists of deeper levels, never this one.
        ParseValueInto(elements.emplace_back(), false, depth);
        if (m_scanner.SkipChar(')'))
            break;
        if (commas && m_scanner.SkipChar(','))
            continue;
        if (m_scanner.PeekToken().kind == P21TokenKind::CloseParen) {
            m_scanner.SkipToken();
            break;
        }
        if (commas)
            Expect(P21TokenKind::Comma);
    }
    const std::span<SP21Value> list = m_pool->TakeValues(elements);
    elements.clear();
    return list;
}
