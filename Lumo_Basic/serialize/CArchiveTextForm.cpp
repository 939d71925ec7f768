#include "Lumo_Basic/serialize/CArchiveTextForm.h"

#include "Lumo_Basic/serialize/Base64.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <utility>

namespace {

bool IsNameChar(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Characters of a number's text after its sign (CollectNumber for doubles).
bool IsDoubleTextChar(char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

bool IsBareName(std::string_view name)
{
    for (unsigned char c : name)
        if (!IsNameChar(c))
            return false;
    return true;
}

const char* ScalarTypeName(std::uint32_t type)
{
    switch (type) {
    case AVT_INT:
        return "int";
    case AVT_DOUBLE:
        return "double";
    case AVT_BOOL:
        return "bool";
    case AVT_STRING:
        return "string";
    case AVT_DWORD:
        return "dword";
    case AVT_RAW:
        return "raw";
    case AVT_NODE_ARRAY:
        return "node_array";
    case AVT_TIME:
        return "time";
    default:
        return "unset";
    }
}

// The type name the text form gives a value: an array names the type of its first element.
void AppendTypeName(const CArchiveValue& v, std::string& out, int depth)
{
    if (depth > kArchiveMaxDepth)
        ThrowArchiveInvalidContent(__LINE__);
    const CArchiveValueArray* a = v.GetArray();
    if (!a) {
        out += ScalarTypeName(v.GetType());
        return;
    }
    out += "array<";
    if (a->empty())
        out += "unset";
    else
        AppendTypeName((*a)[0], out, depth + 1);
    out += '>';
}

// Whether an element of an array reads back as written beside the array's first element.
bool IsWritableArrayElement(const CArchiveValue& element, const CArchiveValue& first, int depth)
{
    // An element that writes no text reads back as no element at all: an
    // unset value (a legacy kind loads as one) or empty raw bytes.
    if (element.GetType() == AVT_UNSET)
        return false;
    if (const CByteArray* raw = element.GetRaw())
        return !raw->empty();
    if (const CArchiveNodeArray* nodes = element.GetNodeArray())
        return !nodes->empty();
    const CArchiveValueArray* a = element.GetArray();
    if (!a)
        return true;
    if (a->empty())
        return false;
    std::string mine, theirs;
    AppendTypeName(element, mine, depth);
    AppendTypeName(first, theirs, depth);
    return mine == theirs;
}

template <class Map>
typename Map::mapped_type& FindOrInsert(Map& map, std::string&& name)
{
    if (map.empty() || std::prev(map.end())->first < name)
        return map.emplace_hint(map.end(), std::move(name), typename Map::mapped_type())->second;
    return map.try_emplace(std::move(name)).first->second;
}

// strtol/strtoul with base 0 over a collected token: optional sign, then
// "0x" hexadecimal, a leading "0" octal, else decimal; the longest valid
// prefix counts. The magnitude saturates just above 32 bits, which is all
// the callers need to clamp. False when no digit could be used.
bool ParseBase0(std::string_view s, bool& negative, std::uint64_t& magnitude)
{
    std::size_t i = 0;
    negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    int base = 10;
    if (i + 2 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
        base = 16;
        i += 2;
    } else if (i < s.size() && s[i] == '0') {
        base = 8;
    }
    constexpr std::uint64_t kCap = std::uint64_t(1) << 33;
    magnitude = 0;
    bool any = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        if (d >= base)
            break;
        any = true;
        magnitude = std::min(kCap, magnitude * std::uint64_t(base) + std::uint64_t(d));
    }
    return any;
}

// strtod in the C locale: the process locale may use a decimal comma.
double StrtodC(const std::string& s, char** end)
{
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(s.c_str(), end, cLocale);
}

} // namespace

// ---- writer ----

void CArchiveTextWriter::FormatDouble(double v, std::string& out)
{
    char buf[64];
    // to_chars with a precision is specified as printf's %.13g, without the locale.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 13);
    for (char* p = buf; p != r.ptr; ++p) {
        if (*p >= 'a' && *p <= 'z')
            *p = char(*p - 'a' + 'A'); // %G: "1E-05", "INF", "NAN"
        else if (*p == ',')
            *p = '.';
    }
    out.append(buf, r.ptr);
}

bool CArchiveTextWriter::FormatTime(std::int64_t t, std::string& out)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    // The reader takes no year before 1970, and its digits stop counting
    // far below the years a binary file's seconds can reach: the file's
    // years have four digits.
    if (!localtime_r(&tt, &tm) || tm.tm_year < 70 || tm.tm_year > 9999 - 1900)
        return false;
    int hour12 = tm.tm_hour % 12;
    if (hour12 == 0)
        hour12 = 12;
    fmt::format_to(std::back_inserter(out), "{}/{:02}/{:02} {:02}:{:02} {}", tm.tm_year + 1900L, tm.tm_mon + 1,
                   tm.tm_mday, hour12, tm.tm_min, tm.tm_hour < 12 ? "AM" : "PM");
    return true;
}

void CArchiveTextWriter::Write(const CArchiveNode& root, std::time_t now)
{
    m_out.Put("# TALMO Archive Text File\r\n# Time of creation: ");
    std::tm tm{};
    if (gmtime_r(&now, &tm)) {
        // The date-and-time representation of the C runtime the files first came from.
        m_out.Put(fmt::format("{:02}/{:02}/{:02} {:02}:{:02}:{:02}", tm.tm_mon + 1, tm.tm_mday,
                              (tm.tm_year + 1900) % 100, tm.tm_hour, tm.tm_min, tm.tm_sec));
        m_out.Put(" GMT");
    }
    NewLine();
    WriteNode(root, 0, 0);
}

void CArchiveTextWriter::Indent(int n)
{
    static const std::string blanks(512, ' ');
    while (n > 0) {
        const int k = std::min<int>(n, int(blanks.size()));
        m_out.Put(std::string_view(blanks.data(), std::size_t(k)));
        n -= k;
    }
}

void CArchiveTextWriter::WriteQuoted(std::string_view text)
{
    m_out.Put('"');
    for (char c : text) {
        // A zero byte in the file reads as its end, so it goes out as "\0":
        // every string the binary form holds can be saved as text too.
        if (c == '\0') {
            m_out.Put("\\0");
            continue;
        }
        if (c == '\\' || c == '"')
            m_out.Put('\\');
        if (c == '\n')
            m_out.Put('\r'); // the file is text: every line feed goes out as CR LF
        m_out.Put(c);
    }
    m_out.Put('"');
}

void CArchiveTextWriter::WriteName(std::string_view name)
{
    if (IsBareName(name))
        m_out.Put(name);
    else
        WriteQuoted(name);
}

void CArchiveTextWriter::WriteNode(const CArchiveNode& node, int indent, int depth)
{
    if (depth > kArchiveMaxDepth)
        ThrowArchiveInvalidContent(__LINE__);
    m_out.Put('{');
    NewLine();
    for (const auto& [name, value] : node.m_values) {
        Indent(indent + 2);
        WriteName(name);
        m_out.Put(" = ");
        WriteTypeName(value, depth);
        m_out.Put('(');
        WriteValueText(value, indent, depth);
        m_out.Put(')');
        NewLine();
    }
    for (const auto& [name, child] : node.m_children) {
        Indent(indent + 2);
        WriteName(name);
        m_out.Put(" = ");
        WriteNode(child, indent + 2, depth + 1);
        NewLine();
    }
    Indent(indent);
    m_out.Put('}');
}

void CArchiveTextWriter::WriteTypeName(const CArchiveValue& v, int depth)
{
    if (v.GetType() != AVT_ARRAY) {
        m_out.Put(ScalarTypeName(v.GetType()));
        return;
    }
    if (depth + 1 > kArchiveMaxDepth)
        ThrowArchiveInvalidContent(__LINE__);
    m_out.Put("array<");
    const CArchiveValueArray* a = v.GetArray();
    if (a && !a->empty())
        WriteTypeName((*a)[0], depth + 1);
    else
        m_out.Put("unset");
    m_out.Put('>');
}

void CArchiveTextWriter::WriteValueText(const CArchiveValue& v, int indent, int depth)
{
    switch (v.GetType()) {
    case AVT_INT: {
        char buf[16];
        auto r = std::to_chars(buf, buf + sizeof buf, v.GetInt());
        m_out.Put(std::string_view(buf, std::size_t(r.ptr - buf)));
        break;
    }
    case AVT_DOUBLE:
        m_scratch.clear();
        FormatDouble(v.GetDouble(), m_scratch);
        m_out.Put(m_scratch);
        break;
    case AVT_BOOL:
        m_out.Put(v.GetBool() ? "true" : "false");
        break;
    case AVT_STRING:
        WriteQuoted(*v.GetString());
        break;
    case AVT_ARRAY: {
        const CArchiveValueArray* a = v.GetArray();
        const std::size_t n = a ? a->size() : 0;
        // The type name is taken from the first element and every element is
        // read back as that type: an array of mixed types would not load again.
        for (std::size_t i = 0; i < n; ++i) {
            if ((*a)[i].GetType() != (*a)[0].GetType())
                ThrowArchiveInvalidType(__LINE__);
            // Nor would an empty inner array or node array (its lone ";" ends
            // the outer array), or an inner array whose elements differ in type
            // from those of the first one.
            if (!IsWritableArrayElement((*a)[i], (*a)[0], depth + 1))
                ThrowArchiveInvalidType(__LINE__);
            if (i)
                m_out.Put(", ");
            WriteValueText((*a)[i], indent, depth + 1);
        }
        m_out.Put(';');
        break;
    }
    case AVT_DWORD:
        m_out.Put(fmt::format("0x{:08X}", v.GetDword()));
        break;
    case AVT_RAW: {
        const CByteArray* r = v.GetRaw();
        if (r && r->size() > std::numeric_limits<std::uint32_t>::max())
            ThrowArchiveEncodeError(__LINE__);
        m_scratch.clear();
        if (r)
            Base64Encode(r->data(), r->size(), m_scratch);
        m_out.Put(m_scratch);
        break;
    }
    case AVT_NODE_ARRAY: {
        const CArchiveNodeArray* nodes = v.GetNodeArray();
        const std::size_t n = nodes ? nodes->size() : 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (i)
                m_out.Put(',');
            WriteNode((*nodes)[i], indent + 2, depth + 1);
        }
        m_out.Put(';');
        break;
    }
    case AVT_TIME:
        m_scratch.clear();
        // A time with no calendar date here would be written as nothing and fail to load.
        if (!FormatTime(v.GetTime(), m_scratch))
            ThrowArchiveInvalidContent(__LINE__);
        m_out.Put(m_scratch);
        break;
    default:
        break; // unset and unknown types: no text
    }
}

// ---- reader ----

CArchiveTextReader::CArchiveTextReader(const char* data, std::size_t size) : m_p(data), m_end(data + size), m_budget(size)
{
    // The end of the file reads as character 0, so a zero byte ends the text.
    if (const void* nul = std::memchr(data, 0, size))
        m_end = static_cast<const char*>(nul);
}

void CArchiveTextReader::Fail(int line)
{
    ThrowArchiveInvalidContent(line);
}

int CArchiveTextReader::Get()
{
    if (m_pushback >= 0) {
        const int c = m_pushback;
        m_pushback = -1;
        if (c)
            ++m_taken;
        return c;
    }
    if (m_p == m_end)
        return 0;
    int c = static_cast<unsigned char>(*m_p++);
    // Text mode: CR LF reads as LF.
    if (c == '\r' && m_p != m_end && *m_p == '\n') {
        ++m_p;
        c = '\n';
    }
    ++m_taken;
    return c;
}

void CArchiveTextReader::Unget(int c)
{
    m_pushback = c;
    if (c)
        --m_taken;
}

void CArchiveTextReader::Skip()
{
    for (;;) {
        const int c = Get();
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        if (c == '#') {
            // A comment runs to the line end; a lone CR ends it too, for files with CR line ends.
            int d;
            do
                d = Get();
            while (d != 0 && d != '\n' && d != '\r');
            continue;
        }
        Unget(c);
        return;
    }
}

void CArchiveTextReader::Read(CArchiveNode& root)
{
    Skip();
    if (Get() != '{')
        Fail(__LINE__);
    ReadNodeBody(root, 0);
}

void CArchiveTextReader::ReadNodeBody(CArchiveNode& node, int depth)
{
    if (depth > kArchiveMaxDepth)
        Fail(__LINE__);
    for (;;) {
        Skip();
        int c = Get();
        if (c == '}')
            return;
        if (c == 0)
            Fail(__LINE__);
        Unget(c);
        std::string name = ReadName(false);
        Skip();
        if (Get() != '=')
            Fail(__LINE__);
        Skip();
        c = Get();
        if (c == 0)
            Fail(__LINE__);
        if (c == '{') {
            // A repeated child name reads into the same child: the two merge.
            m_budget.ChargeChildEntry(name, node.m_children.empty());
            ReadNodeBody(FindOrInsert(node.m_children, std::move(name)), depth + 1);
            continue;
        }
        Unget(c);
        const std::string typeName = ReadName(true);
        if (Get() != '(')
            Fail(__LINE__);
        CArchiveValue value;
        ReadValue(value, typeName, depth);
        if (Get() != ')')
            Fail(__LINE__);
        m_budget.ChargeValueEntry(name, node.m_values.empty());
        FindOrInsert(node.m_values, std::move(name)) = std::move(value);
    }
}

std::string CArchiveTextReader::ReadName(bool typeName)
{
    std::string out;
    int c = Get();
    if (c == '"') {
        ReadQuoted(out);
        return out;
    }
    while (IsNameChar(c) || (typeName && (c == '<' || c == '>'))) {
        out.push_back(char(c));
        c = Get();
    }
    if (c == 0)
        Fail(__LINE__);
    Unget(c);
    return out;
}

void CArchiveTextReader::ReadQuoted(std::string& out)
{
    for (;;) {
        int c = Get();
        if (c == 0)
            Fail(__LINE__);
        if (c == '"')
            return;
        if (c == '\\') {
            c = Get();
            if (c == 0)
                Fail(__LINE__);
            if (c == 'n')
                c = '\n';
            else if (c == '0')
                c = '\0';
        }
        out.push_back(char(c));
    }
}

std::string CArchiveTextReader::CollectNumber(bool integer)
{
    std::string s;
    int c = Get();
    if (!integer && (c == '+' || c == '-')) {
        // Besides the characters of a number, take the words INF and NAN: the
        // writer produces them for doubles that are not finite.
        s.push_back(char(c));
        c = Get();
    }
    if (!integer && (c == 'I' || c == 'i' || c == 'N' || c == 'n')) {
        while ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            s.push_back(char(c));
            c = Get();
        }
    } else {
        for (;;) {
            const bool take = (c >= '0' && c <= '9') || c == '+' || c == '-' ||
                              (integer ? ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == 'x' || c == 'X')
                                       : (c == '.' || c == 'E' || c == 'e'));
            if (!take)
                break;
            s.push_back(char(c));
            c = Get();
        }
    }
    if (c == 0 || s.empty())
        Fail(__LINE__);
    Unget(c);
    return s;
}

// The text of a double straight from the buffer, as CollectNumber would
// take it: most numbers need neither the put-back character nor a copy. False,
// having read nothing, where the slow path must decide (a character put
// back, the words INF and NAN, no number, or the end of the text).
bool CArchiveTextReader::ReadDoubleInPlace(double& d)
{
    if (m_pushback >= 0)
        return false;
    const char* q = m_p;
    if (q != m_end && (*q == '+' || *q == '-'))
        ++q;
    if (q != m_end && (*q == 'I' || *q == 'i' || *q == 'N' || *q == 'n'))
        return false;
    while (q != m_end && IsDoubleTextChar(*q))
        ++q;
    if (q == m_p || q == m_end)
        return false;
    const char* first = m_p;
    // from_chars takes no plus sign, strtod does.
    if (*first == '+' && (q - first) > 1 && first[1] != '-' && first[1] != '+')
        ++first;
    auto r = std::from_chars(first, q, d, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument)
        Fail(__LINE__);
    if (r.ec == std::errc::result_out_of_range) {
        char* end = nullptr;
        d = StrtodC(std::string(m_p, q), &end);
    }
    m_taken += std::uint64_t(q - m_p);
    m_p = q;
    return true;
}

double CArchiveTextReader::ReadDouble()
{
    double fast = 0;
    if (ReadDoubleInPlace(fast))
        return fast;
    const std::string s = CollectNumber(false);
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // from_chars takes no plus sign, strtod does.
    if (first != last && *first == '+' && (last - first) > 1 && first[1] != '-' && first[1] != '+')
        ++first;
    double d = 0;
    auto r = std::from_chars(first, last, d, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument)
        Fail(__LINE__);
    if (r.ec == std::errc::result_out_of_range) {
        // strtod's answer: HUGE_VAL or the nearest small value, with the sign.
        char* end = nullptr;
        d = StrtodC(s, &end);
    }
    return d;
}

std::uint64_t CArchiveTextReader::ReadDigits()
{
    std::uint64_t v = 0;
    bool any = false;
    int c = Get();
    while (c >= '0' && c <= '9') {
        any = true;
        v = std::min<std::uint64_t>(v * 10 + std::uint64_t(c - '0'), 1000000000);
        c = Get();
    }
    Unget(c);
    if (!any)
        Fail(__LINE__);
    return v;
}

void CArchiveTextReader::ReadValue(CArchiveValue& v, std::string_view typeName, int depth)
{
    if (typeName == "int") {
        bool neg;
        std::uint64_t mag;
        if (!ParseBase0(CollectNumber(true), neg, mag))
            Fail(__LINE__);
        std::int64_t x = neg ? -std::int64_t(mag) : std::int64_t(mag);
        x = std::clamp<std::int64_t>(x, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max());
        v.SetInt(std::int32_t(x));
    } else if (typeName == "dword") {
        bool neg;
        std::uint64_t mag;
        if (!ParseBase0(CollectNumber(true), neg, mag))
            Fail(__LINE__);
        std::uint32_t x;
        if (mag > std::numeric_limits<std::uint32_t>::max())
            x = std::numeric_limits<std::uint32_t>::max();
        else
            x = neg ? std::uint32_t(0u - std::uint32_t(mag)) : std::uint32_t(mag);
        v.SetDword(x);
    } else if (typeName == "double") {
        v.SetDouble(ReadDouble());
    } else if (typeName == "bool") {
        v.SetBool(ReadName(false) == "true");
    } else if (typeName == "string") {
        const std::string text = ReadName(false);
        m_budget.ChargeString(text);
        v.SetString(text);
    } else if (typeName == "time") {
        std::uint64_t parts[5];
        for (std::uint64_t& part : parts) {
            part = ReadDigits();
            Get(); // any separator
        }
        const std::string marker = ReadName(false);
        std::uint64_t hour = parts[3];
        if (marker == "PM") {
            if (hour >= 1 && hour <= 11)
                hour += 12;
        } else if (hour == 12) {
            hour = 0;
        }
        // Dates outside these ranges are never written; refuse them. A year
        // past 9999 would load but could never be saved as text again.
        if (parts[0] < 1970 || parts[0] > 9999 || parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31 || hour > 23 ||
            parts[4] > 59)
            Fail(__LINE__);
        std::tm tm{};
        tm.tm_year = int(parts[0] - 1900);
        tm.tm_mon = int(parts[1] - 1);
        tm.tm_mday = int(parts[2]);
        tm.tm_hour = int(hour);
        tm.tm_min = int(parts[4]);
        tm.tm_isdst = -1;
        const std::time_t t = std::mktime(&tm);
        if (t == std::time_t(-1))
            Fail(__LINE__);
        v.SetTime(std::int64_t(t));
    } else if (typeName == "raw") {
        std::string text;
        int c = Get();
        for (;; c = Get()) {
            if (IsBase64Char(c))
                text.push_back(char(c));
            else if (!(c == ' ' || c == '\t' || c == '\n' || c == '\r'))
                break;
        }
        if (c == 0)
            Fail(__LINE__);
        Unget(c);
        CByteArray bytes;
        if (!Base64Decode(text, bytes))
            Fail(__LINE__);
        m_budget.ChargeStorage(bytes.size());
        v.SetRaw(std::move(bytes));
    } else if (typeName.starts_with("array")) {
        if (depth + 1 > kArchiveMaxDepth)
            Fail(__LINE__);
        std::string_view elemType;
        if (typeName.starts_with("array<") && typeName.ends_with(">"))
            elemType = typeName.substr(6, typeName.size() - 7);
        m_budget.ChargeStorage(0);
        CArchiveValueArray& elements = v.SetArray();
        Skip();
        for (;;) {
            int c = Get();
            if (c == ')') {
                Unget(c);
                break;
            }
            if (c == ';')
                break;
            if (c == 0)
                Fail(__LINE__);
            Unget(c);
            const std::uint64_t before = m_taken;
            m_budget.ChargeValueElement();
            elements.emplace_back();
            ReadValue(elements.back(), elemType, depth + 1);
            Skip();
            if (Peek() == ',') {
                Get();
                Skip();
            }
            // An element of a type that reads nothing must not spin on the same text.
            if (m_taken == before)
                Fail(__LINE__);
        }
    } else if (typeName == "node_array") {
        m_budget.ChargeStorage(0);
        CArchiveNodeArray& nodes = v.SetNodeArray();
        Skip();
        for (;;) {
            const int c = Get();
            if (c == '}' || c == ';')
                break;
            if (c != '{')
                Fail(__LINE__);
            m_budget.ChargeNodeElement();
            nodes.emplace_back();
            ReadNodeBody(nodes.back(), depth + 1);
            Skip();
            if (Peek() == ',') {
                Get();
                Skip();
            }
        }
    } else if (typeName == "vertex") {
        // An old value kind: up to three numbers, read and dropped.
        ReadDouble();
        for (int i = 0; i < 2; ++i) {
            Skip();
            const int c = Peek();
            if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e'))
                break;
            ReadDouble();
        }
    }
    // Any other type name: nothing is read and the value stays unset.
}
