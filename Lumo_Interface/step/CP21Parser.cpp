#include "Lumo_Interface/step/CP21Parser.h"

#include "Lumo_Interface/step/CP21Pool.h"
#include "Lumo_Interface/step/CP21Scanner.h"
#include "Lumo_Interface/step/CSTEPException.h"
#include "geometry/core/ParallelOnDemand.h"
#include "geometry/core/ScratchBuffer.h"

#include <fmt/format.h>

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <numeric>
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
    m_spans = {};
    ParseFile(sections, false);
}

void CP21Parser::Split(SP21Sections& sections)
{
    m_spans.clear();
    m_bytes = nullptr;
    bool read = false;
    try {
        read = ParseFile(sections, true);
    } catch (const CSTEPException&) {
        if (m_spans.empty())
            throw;
        // An error after instances that were split off: one of their
        // bodies may hold an earlier one, which the file's reader must see.
    }
    if (!read)
        ReadAgain(sections);
}

void CP21Parser::ReadAgain(SP21Sections& sections)
{
    sections = SP21Sections();
    m_spans = {};
    m_scanner.Rewind();
    ParseFile(sections, false);
}

void CP21Parser::SkipByteOrderMark()
{
    // Files saved by text tools on some systems begin with the UTF-8 byte
    // order mark; it is no part of the exchange structure. (A start of the
    // mark cut short goes as well: the keyword must follow either way.)
    static constexpr unsigned char kMark[] = {0xEF, 0xBB, 0xBF};
    for (unsigned char byte : kMark) {
        if (m_scanner.PeekChar() != byte)
            return;
        m_scanner.ConsumeChar();
    }
}

bool CP21Parser::ParseFile(SP21Sections& sections, bool split)
{
    m_pool = CP21PoolRef::MakeNew();
    m_splitting = split;
    SkipByteOrderMark();
    const SP21Token& first = m_scanner.PeekToken();
    if (first.kind != P21TokenKind::Keyword || first.text != "ISO-10303-21")
        Fail(__LINE__, first, "Expected keyword ISO-10303-21.");
    m_scanner.SkipToken();
    Expect(P21TokenKind::Semicolon);
    for (;;) {
        const SP21Token& token = m_scanner.PeekToken();
        if (token.kind == P21TokenKind::EndOfFile)
            return true; // a file may end without END-ISO-10303-21
        if (token.kind != P21TokenKind::Keyword)
            Fail(__LINE__, token, fmt::format("Expected token of type {}.", P21TokenKindName(P21TokenKind::Keyword)));
        const SP21Token keyword = m_scanner.NextToken();
        Expect(P21TokenKind::Semicolon);
        if (keyword.text == "HEADER") {
            ParseSection(sections.header, false);
        } else if (keyword.text == "DATA") {
            if (!ParseSection(sections.data, true))
                return false;
        }
        else if (keyword.text == "END-ISO-10303-21")
            return true;
        else
            Fail(__LINE__, keyword, "Unexpected keyword.");
    }
}

bool CP21Parser::ParseSection(std::vector<SP21Record>& records, bool data)
{
    if (data && m_splitting) {
        if (const std::string_view whole = m_scanner.WholeInput(); !whole.empty()) {
            m_bytes = whole.data();
            if (SplitSection())
                return true;
            if (!m_spans.empty())
                return false;
        }
        // Nothing split off: the rest of the file is read by its tokens.
        m_splitting = false;
    }
    if (data && records.empty()) {
        // Room for the records a file of this size holds (real files
        // average 60 to 100 bytes a record), so the list is not moved
        // while it grows: a move touches a second block as large, which
        // costs time and raises the peak. Room that is never filled is
        // never touched and takes no memory. The estimate comes from the
        // file's size, never from a number in it.
        records.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(m_scanner.GetLength() / 48, 1u << 24)));
    }
    // The reserved room of the list takes huge pages and is mapped a run of
    // records at a time before they are written (see kest::PrefaultForWrite).
    constexpr std::size_t kPrefaultRecords = (2u << 20) / sizeof(SP21Record);
    std::size_t prefaulted = records.size();
    kest::AdviseHugePages(records.data() + records.size(), (records.capacity() - records.size()) * sizeof(SP21Record));
    for (;;) {
        if (records.size() == prefaulted && records.capacity() - records.size() >= kPrefaultRecords) {
            kest::PrefaultForWrite(records.data() + records.size(), kPrefaultRecords * sizeof(SP21Record));
            prefaulted += kPrefaultRecords;
        }
        // Before any token is scanned ahead: the split takes only bytes.
        if (data && ReadSplitRecord(records))
            continue;
        const SP21Token& token = m_scanner.PeekToken();
        if (token.kind == P21TokenKind::EndOfFile)
            Fail(__LINE__, token, "Unexpected end of file.");
        if (token.kind == P21TokenKind::Keyword && token.text == "ENDSEC") {
            m_scanner.SkipToken();
            Expect(P21TokenKind::Semicolon);
            return true;
        }
        ParseEntity(records.emplace_back());
    }
}

bool CP21Parser::ReadSplitRecord(std::vector<SP21Record>& records)
{
    SP21RecordSpan span;
    if (m_tokensOnly || !m_scanner.SplitRecordInBlock(span))
        return false;
    SP21Record& record = records.emplace_back();
    record.pool = m_pool;
    record.kind = SP21Record::Instance;
    record.number = span.number;
    if (m_bodyReader.Read(*m_pool, {m_scanner.BlockBytes(), span.begin, span.End(), span.line, span.column},
                          record.value))
        return true;
    // Anything but the usual forms: the tokens read it (and tell its error).
    records.pop_back();
    m_scanner.UndoSplit();
    return false;
}

bool CP21Parser::SplitSection()
{
    if (m_spans.empty()) {
        // As for the records: room by the file's size, mapped ahead in runs.
        m_spans.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(m_scanner.GetLength() / 48, 1u << 24)));
        kest::AdviseHugePages(m_spans.data(), m_spans.capacity() * sizeof(SP21RecordSpan));
    }
    constexpr std::size_t kPrefaultSpans = (2u << 20) / sizeof(SP21RecordSpan);
    std::size_t mapped = m_spans.size();
    // Split in runs: the scanner keeps its place in registers through a run.
    SP21RecordSpan run[256];
    for (;;) {
        if (m_spans.size() >= mapped) {
            if (m_spans.capacity() - m_spans.size() >= kPrefaultSpans)
                kest::PrefaultForWrite(m_spans.data() + m_spans.size(), kPrefaultSpans * sizeof(SP21RecordSpan));
            mapped = m_spans.size() + kPrefaultSpans;
        }
        const std::size_t count = m_scanner.SplitRecords(run, std::size(run));
        m_spans.insert(m_spans.end(), run, run + count);
        if (count < std::size(run))
            break;
    }
    const SP21Token& token = m_scanner.PeekToken();
    if (token.kind != P21TokenKind::Keyword || token.text != "ENDSEC")
        return false;
    m_scanner.SkipToken();
    Expect(P21TokenKind::Semicolon);
    return true;
}

void CP21Parser::Decode(SP21Sections& sections, int threads)
{
    if (m_spans.empty())
        return;
    const std::size_t base = sections.data.size();
    const std::size_t count = m_spans.size();
    if (threads <= 0)
        threads = omp_get_max_threads();
    // The records' room takes huge pages, mapped by the threads side by side
    // before the records are set up in it (see kest::PrefaultForWrite).
    sections.data.reserve(base + count);
    {
        std::byte* const room = reinterpret_cast<std::byte*>(sections.data.data() + base);
        const std::size_t bytes = count * sizeof(SP21Record);
        kest::AdviseHugePages(room, bytes);
        constexpr std::size_t kStretch = std::size_t{8} << 20;
        const long stretches = static_cast<long>((bytes + kStretch - 1) / kStretch);
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (stretches > 1)
        for (long k = 0; k < stretches; ++k) {
            const std::size_t from = static_cast<std::size_t>(k) * kStretch;
            kest::PrefaultForWrite(room + from, std::min(kStretch, bytes - from));
        }
    }
    // Runs of records taken by the threads in turn, about four for each
    // thread, so that a thread the machine holds back leaves its share to
    // the others; each thread reads with a scanner and a pool of its own.
    // One thread reads all in one run.
    const std::size_t run =
        threads == 1 ? count : std::clamp<std::size_t>(count / (static_cast<std::size_t>(threads) * 4), 1024, 8192);
    const long runs = static_cast<long>((count + run - 1) / run);
    if (runs == 1) {
        DecodeInOrder(sections);
        return;
    }
    sections.data.resize(base + count);
    SP21Record* const records = sections.data.data() + base;
    std::atomic<bool> failed{false};
    // Each run is read with a scanner and a pool of a reader that no other
    // run holds meanwhile; no more runs are read at once than there are
    // threads, so as many readers do. The runs go to helper threads as they come free
    // (ShareOutIndices), not to a team whose end waited for its late threads.
    struct SRunReader {
        std::unique_ptr<CP21Scanner> scanner;
        std::unique_ptr<CP21Parser> part;
    };
    std::vector<SRunReader> readers(static_cast<std::size_t>(threads));
    std::vector<std::size_t> idle(readers.size());
    std::iota(idle.begin(), idle.end(), std::size_t{0});
    std::mutex idleLock;
    auto readRun = [&](long r) {
        std::size_t own = 0;
        {
            const std::lock_guard<std::mutex> guard(idleLock);
            own = idle.back();
            idle.pop_back();
        }
        SRunReader& reader = readers[own];
        try {
            if (!reader.part) {
                reader.scanner = std::make_unique<CP21Scanner>();
                reader.part = std::make_unique<CP21Parser>(*reader.scanner, m_path);
                reader.part->m_pool = CP21PoolRef::MakeNew();
                reader.part->m_tokensOnly = m_tokensOnly;
            }
        } catch (...) {
            reader.part.reset();
            failed = true;
        }
        const std::size_t first = static_cast<std::size_t>(r) * run;
        const std::size_t last = std::min(count, first + run);
        for (std::size_t i = first; i < last && !failed.load(std::memory_order_relaxed); ++i) {
            try {
                if (!reader.part || !reader.part->DecodeSpan(m_bytes, m_spans[i], records[i]))
                    failed = true;
            } catch (...) {
                failed = true;
            }
        }
        const std::lock_guard<std::mutex> guard(idleLock);
        idle.push_back(own);
    };
    ShareOutIndices(0, runs, [](void* context, long r) { (*static_cast<decltype(readRun)*>(context))(r); }, &readRun,
                    threads);
    if (failed)
        ReadAgain(sections);
    m_spans = {};
}

void CP21Parser::DecodeInOrder(SP21Sections& sections)
{
    // Each record is built where it is read: filling the room with empty
    // records first, as the threads need it, would write it twice.
    bool failed = false;
    try {
        CP21Scanner scanner;
        CP21Parser part(scanner, m_path);
        part.m_pool = CP21PoolRef::MakeNew();
        part.m_tokensOnly = m_tokensOnly;
        for (const SP21RecordSpan& span : m_spans)
            if (!part.DecodeSpan(m_bytes, span, sections.data.emplace_back())) {
                failed = true;
                break;
            }
    } catch (...) {
        failed = true;
    }
    if (failed)
        ReadAgain(sections);
    m_spans = {};
}

bool CP21Parser::DecodeSpan(const char* bytes, const SP21RecordSpan& span, SP21Record& record)
{
    record.pool = m_pool;
    record.kind = SP21Record::Instance;
    record.number = span.number;
    if (!m_tokensOnly &&
        m_bodyReader.Read(*m_pool, {bytes, span.begin, span.End(), span.line, span.column}, record.value))
        return true;
    // Anything but the usual forms: the tokens read it (and tell its error).
    record.value = SP21Value();
    m_scanner.StartSpan(bytes, span);
    ParseValueInto(record.value, true, 0);
    Expect(P21TokenKind::Semicolon);
    return m_scanner.GetPosition() == span.End();
}

void CP21Parser::ParseEntity(SP21Record& record)
{
    record.pool = m_pool;
    const SP21Token& token = m_scanner.PeekToken();
    if (token.kind == P21TokenKind::Keyword) {
        record.kind = SP21Record::HeaderEntity;
        record.value.line = static_cast<std::uint32_t>(std::min<std::uint64_t>(token.line, UINT32_MAX));
        record.value.column = static_cast<std::uint32_t>(std::min<std::uint64_t>(token.column, UINT32_MAX));
        const std::string& keyword = m_pool->Intern(m_scanner.TakeText());
        ParseTypedInto(record.value, keyword, m_scanner.PeekToken().kind == P21TokenKind::OpenParen, 1);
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
        ParseTypedInto(value, name,
                       m_scanner.NextCharIs('(') || m_scanner.PeekToken().kind == P21TokenKind::OpenParen, depth + 1);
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
    {
        std::vector<SP21Value>& elements = ParseList(!topLevel, depth + 1);
        value.SetPooledElements(topLevel ? P21ValueKind::Complex : P21ValueKind::List, m_pool->TakeValues(elements));
        elements.clear();
        break;
    }
    default:
        Fail(__LINE__, token, "Expected pointer, string, number or named constant");
    }
}

void CP21Parser::ParseTypedInto(SP21Value& value, const std::string& name, bool withParameters, int depth)
{
    if (!withParameters) {
        value.SetPooledTyped(m_pool->TakeTyped(name, {}), 0);
        return;
    }
    std::vector<SP21Value>& parameters = ParseList(true, depth);
    value.SetPooledTyped(m_pool->TakeTyped(name, parameters), parameters.size());
    parameters.clear();
}

std::vector<SP21Value>& CP21Parser::ParseList(bool commas, int depth)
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
    return elements;
}
