// EDX reader: a recursive descent over the brace structure of the text.
//
// Every element in braces is read whole or skipped whole, so a broken or
// unknown element costs only itself: its group keeps what came before and
// after it. Numbers are checked strictly (a run of digits and ".-+EeDd" must
// be one finite number); counts come only from what the text really holds.
#include "Lumo_Interface/edx/CEdxFile.h"

#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/log/Progress.h"
#include "Lumo_Basic/util/FormatText.h"
#include "Lumo_Interface/edx/EdxReaderTexts.h"
#include "Lumo_Interface/edx/EdxText.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoException.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/COrder.h"
#include "geometry/surfaces/CBezSurf.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

namespace {

// Longest run of number characters taken as one number.
constexpr std::size_t kMaxNumberLength = 100;
// Degree code of a circular arc in a curve's degree list.
constexpr int kArcDegree = 19;
// Highest Bezier degree the kernel evaluates.
constexpr int kMaxDegree = 15;
// Colour word of every curve read.
constexpr std::uint32_t kCurveColor = 0xFFFF;

bool IsNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'E' || c == 'e' || c == 'D' ||
           c == 'd';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool DegreeUsable(int degree) { return degree >= 1 && degree <= kMaxDegree; }

} // namespace

// ---- whole file ------------------------------------------------------------------------------

bool CEdxFile::ReadGeometry(CGroupArray** result)
{
    if (result)
        *result = nullptr;
    if (m_path.empty()) {
        CurrentCADFileMessages().Add(m_path, CADMsg_InvalidPath);
        return false;
    }
    // Only a regular file: a device or a pipe could feed the reader forever.
    std::error_code error;
    std::ifstream in(m_path, std::ios::binary);
    if (!std::filesystem::is_regular_file(m_path, error) || !in) {
        CurrentCADFileMessages().Add(m_path, CADMsg_CannotOpen);
        return false;
    }
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) {
        CurrentCADFileMessages().Add(m_path, CADMsg_CannotOpen);
        return false;
    }
    ReadText(std::move(text), result);
    return true;
}

void CEdxFile::ReadText(std::string text, CGroupArray** result)
{
    if (result)
        *result = nullptr;
    // A zero byte marks the end of the text; any inside it are blanks.
    std::replace(text.begin(), text.end(), '\0', ' ');
    m_text = std::move(text);
    m_text.push_back('\0');
    m_pos = 0;
    m_line = 0;
    m_braceDepth = 0;
    m_lastPercent = -1;
    m_surfacesRead = 0;
    m_unnamedGroup = EdxReaderText(edx_text::kUnnamedGroup);
    m_endReported = false;
    m_lastLogged = {0, 0};

    const int length = static_cast<int>(std::min<std::size_t>(m_text.size() - 1, INT_MAX));
    ::ReportProgress(PROGRESS_PHASE_LOADCAD, length);
    ReportProgressText(PROGRESS_DESCRIPTION, FormatText(EdxReaderText(edx_text::kReadingFile), m_fileName));
    ::ReportProgress(PROGRESS_RANGE, length);

    auto root = std::make_unique<CGroupArray>(m_fileName);
    ParseGroup(*root, 0);
    root->Reduce();
    root->MakeUniqueName("");
    ::ReportProgress(PROGRESS_END, 0);
    m_text.clear();
    m_text.shrink_to_fit();
    if (result)
        *result = root.release();
}

// ---- scanning ----------------------------------------------------------------------------------

char CEdxFile::Peek(std::size_t ahead) const
{
    const std::size_t at = m_pos + ahead;
    return at < m_text.size() ? m_text[at] : '\0';
}

// Outside quotes braces open and close groups; inside a name they are text.
void CEdxFile::Advance()
{
    const char c = Peek();
    if (c == '{')
        ++m_braceDepth;
    else if (c == '}')
        --m_braceDepth;
    AdvanceInQuote();
}

void CEdxFile::AdvanceInQuote()
{
    const char c = Peek();
    if (c == '\0')
        return;
    // CR LF, LF and CR each end one line.
    if (c == '\n' || (c == '\r' && Peek(1) != '\n'))
        ++m_line;
    ++m_pos;
}

void CEdxFile::SkipBlanks()
{
    while (IsBlank(Peek()))
        Advance();
}

void CEdxFile::SkipBlanksAndCommas()
{
    while (IsBlank(Peek()) || Peek() == ',')
        Advance();
}

void CEdxFile::SkipTag()
{
    SkipBlanks();
    std::size_t n = 0;
    while (IsDigit(Peek(n)))
        ++n;
    if (n > 0 && Peek(n) == ':')
        for (std::size_t i = 0; i <= n; ++i)
            Advance();
    SkipBlanks();
}

bool CEdxFile::AtPointMarker() const { return (Peek() == '.' || Peek() == '\'') && Peek(1) == '('; }

void CEdxFile::SkipQuoted()
{
    AdvanceInQuote(); // the opening quote
    for (char c = Peek(); c != '\0'; c = Peek()) {
        if (c == '"') {
            AdvanceInQuote();
            return;
        }
        if (c == '\n' || c == '\r')
            return; // an unclosed quote ends with its line
        AdvanceInQuote();
    }
}

bool CEdxFile::SkipToDepth(int depth)
{
    while (m_braceDepth > depth) {
        const char c = Peek();
        if (c == '\0')
            return false;
        if (c == '"')
            SkipQuoted();
        else
            Advance();
    }
    return true;
}

void CEdxFile::LogAt(int code, int line)
{
    // One problem found twice at one place (an element and the group around
    // it ending there) is one entry.
    if (code == m_lastLogged.first && line == m_lastLogged.second)
        return;
    m_lastLogged = {code, line};
    CurrentCADFileMessages().Add(m_path.empty() ? m_fileName : m_path, code, line);
}

void CEdxFile::LogUnexpectedEnd()
{
    // A truncated file is reported once, however many elements it leaves open.
    if (m_endReported)
        return;
    m_endReported = true;
    LogAt(CADMsg_EdxSyntax, m_line);
}

void CEdxFile::ReportProgress()
{
    const std::size_t length = m_text.size() > 1 ? m_text.size() - 1 : 1;
    const int percent = static_cast<int>(std::min<std::size_t>(m_pos, length) * 100 / length);
    if (percent <= m_lastPercent)
        return;
    m_lastPercent = percent;
    ReportProgressText(PROGRESS_TEXT3, FormatText(EdxReaderText(edx_text::kReadSurface), m_surfacesRead));
    ::ReportProgress(PROGRESS_POS, static_cast<int>(std::min<std::size_t>(m_pos, INT_MAX)));
}

// ---- groups ------------------------------------------------------------------------------------

void CEdxFile::ParseGroup(CGroupArray& group, int depth)
{
    for (;;) {
        ReportProgress();
        // To the next element: separators and stray text between elements
        // are passed over; a closing brace ends the group.
        for (;;) {
            const char c = Peek();
            if (c == '\0') {
                if (depth > 0)
                    LogUnexpectedEnd();
                return;
            }
            if (c == '}') {
                Advance();
                if (depth > 0)
                    return;
                continue; // a stray brace at the top closes nothing
            }
            if (c == '{')
                break;
            Advance();
        }
        const int outside = m_braceDepth;
        const int elementLine = m_line;
        Advance();
        if (!ReadMember(group, depth, elementLine) && !SkipToDepth(outside))
            LogUnexpectedEnd();
    }
}

bool CEdxFile::ReadMember(CGroupArray& group, int depth, int elementLine)
{
    const int outside = m_braceDepth - 1;
    SkipTag();
    const char c = Peek();
    if (c == '"' || c == '{') {
        if (depth + 1 >= kMaxDepth) {
            LogAt(CADMsg_EdxSyntax, elementLine);
            return false;
        }
        std::string name;
        if (c == '"') {
            const int nameLine = m_line;
            if (!ReadQuoted(name, kMaxGroupName)) {
                LogAt(CADMsg_EdxSyntax, nameLine);
                return false;
            }
            // The name ends with the comma before the first member.
            SkipBlanks();
            if (Peek() == ',')
                Advance();
        } else {
            name = m_unnamedGroup; // the opening brace is its first member's
        }
        auto child = std::make_unique<CGroupArray>(name);
        ParseGroup(*child, depth + 1);
        group.Add(child.release());
        return true;
    }
    if ((c == 'U' || c == 'u') && (Peek(1) == 'T' || Peek(1) == 't')) {
        Advance();
        Advance();
        long code = 0;
        if (!ReadInteger(code))
            code = -1;
        CGeo* element = nullptr;
        if (code == 1024) {
            element = ReadCurve(elementLine);
        } else if (code == 1042) {
            element = ReadSurface(elementLine);
            ++m_surfacesRead;
        } else {
            // Other kinds of EDX objects: not read, and not an error.
            WriteLog(LOG_DEBUG, fmt::format("EDX file {}, line {}: typed block UT{} skipped.", m_fileName,
                                            elementLine + 1, code));
        }
        if (element)
            group.Add(element);
        if (!SkipToDepth(outside)) {
            LogUnexpectedEnd();
        }
        return true;
    }
    // Anything else in braces (attributes, unknown fields) is passed over.
    return false;
}

bool CEdxFile::ReadQuoted(std::string& text, std::size_t maxLength)
{
    std::string bytes;
    std::size_t taken = 0;
    AdvanceInQuote(); // the opening quote
    for (;;) {
        const char c = Peek();
        if (c == '\0' || c == '\n' || c == '\r') {
            // Names do not run across lines. The broken one is passed over
            // up to its closing quote, so that its rest is not taken for
            // the opening of another text.
            while (Peek() != '\0' && Peek() != '"')
                AdvanceInQuote();
            AdvanceInQuote();
            return false;
        }
        AdvanceInQuote();
        if (c != '"') {
            if (taken < maxLength)
                bytes.push_back(c);
            ++taken;
            continue;
        }
        // A name too long for its line is continued on the next one by
        // closing its quote there and opening it again at the line start.
        const std::size_t pos = m_pos;
        const int line = m_line;
        if (Peek() == '\r' && Peek(1) == '\n')
            AdvanceInQuote();
        if ((Peek() == '\r' || Peek() == '\n') && Peek(1) == '"') {
            AdvanceInQuote();
            AdvanceInQuote();
            continue;
        }
        m_pos = pos;
        m_line = line;
        break;
    }
    text = AnsiToUtf8(bytes);
    return true;
}

// ---- numbers and points --------------------------------------------------------------------------

bool CEdxFile::ReadNumber(double& value)
{
    SkipBlanks();
    std::size_t n = 0;
    while (IsNumberChar(Peek(n)))
        ++n;
    // The run is consumed even when it is refused, so every caller moves on.
    const std::size_t runStart = m_pos;
    for (std::size_t i = 0; i < n; ++i)
        Advance();
    if (n == 0 || n > kMaxNumberLength)
        return false;
    std::string run = m_text.substr(runStart, n);
    // D and d are exponent letters like E and e.
    for (char& c : run)
        if (c == 'D' || c == 'd')
            c = 'E';
    std::size_t start = run[0] == '+' ? 1 : 0;
    if (start == run.size())
        return false;
    double parsed = 0.0;
    const char* first = run.data() + start;
    const char* last = run.data() + run.size();
    const auto [end, ec] = std::from_chars(first, last, parsed, std::chars_format::general);
    if (ec != std::errc() || end != last || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool CEdxFile::ReadInteger(long& value)
{
    SkipBlanks();
    std::size_t n = 0;
    while (IsDigit(Peek(n)) || Peek(n) == '-' || Peek(n) == '+')
        ++n;
    const std::size_t runStart = m_pos;
    for (std::size_t i = 0; i < n; ++i)
        Advance();
    if (n == 0 || n > kMaxNumberLength)
        return false;
    const std::string run = m_text.substr(runStart, n);
    const std::size_t start = run[0] == '+' ? 1 : 0;
    long parsed = 0;
    const char* last = run.data() + run.size();
    const auto [end, ec] = std::from_chars(run.data() + start, last, parsed);
    if (ec != std::errc() || end != last)
        return false;
    value = parsed;
    return true;
}

bool CEdxFile::ReadPoint(CVertex& point, int components)
{
    // ".(" or "'(", then up to `components` numbers separated by commas; a
    // missing component is 0.
    Advance();
    Advance();
    double values[3] = {0.0, 0.0, 0.0};
    for (int i = 0;; ++i) {
        SkipBlanks();
        if (Peek() == ')') {
            Advance();
            break;
        }
        if (i >= components)
            return false;
        if (Peek() != ',' && !ReadNumber(values[i]))
            return false;
        SkipBlanks();
        if (Peek() == ',') {
            if (i + 1 >= components)
                return false;
            Advance();
        } else if (Peek() != ')') {
            return false;
        }
    }
    point = CVertex(values[0], values[1], values[2]);
    return true;
}

bool CEdxFile::OpenList()
{
    SkipBlanksAndCommas();
    if (Peek() != '{')
        return false;
    Advance();
    SkipTag();
    return true;
}

bool CEdxFile::ReadPointList(std::vector<CVertex>& points)
{
    points.clear();
    if (!OpenList())
        return false;
    for (;;) {
        SkipBlanks();
        if (!AtPointMarker())
            return false; // also an empty list
        CVertex p;
        if (!ReadPoint(p, 3))
            return false;
        points.push_back(p);
        SkipBlanks();
        if (Peek() == ',') {
            Advance();
        } else if (Peek() == '}') {
            Advance();
            return true;
        } else {
            return false;
        }
    }
}

bool CEdxFile::ReadOrders(COrder& orders)
{
    orders.orders.clear();
    if (!OpenList())
        return false;
    for (;;) {
        SkipBlanks();
        if (Peek() == '}') {
            Advance();
            return true;
        }
        long degree = 0;
        if (!ReadInteger(degree) || degree < 0 || degree > 255)
            return false;
        orders.orders.push_back(static_cast<std::uint8_t>(degree));
        SkipBlanks();
        if (Peek() == ',')
            Advance();
        else if (Peek() != '}')
            return false;
    }
}

// ---- curves ------------------------------------------------------------------------------------

CGeo* CEdxFile::ReadCurve(int blockLine)
{
    std::vector<CVertex> points;
    COrder orders;
    if (!ReadPointList(points) || !ReadOrders(orders)) {
        if (Peek() == '\0')
            LogUnexpectedEnd();
        else
            LogAt(CADMsg_EdxSyntax, m_line);
        return nullptr;
    }
    CGeo* curve = BuildCurve(points, orders);
    if (!curve) {
        LogAt(CADMsg_InvalidGeometry, blockLine);
        return nullptr;
    }
    curve->SetColor(kCurveColor);
    return curve;
}

CGeo* CEdxFile::BuildCurve(const std::vector<CVertex>& points, const COrder& orders)
{
    const std::size_t segments = orders.GetSize();
    if (segments == 0 || segments > std::size_t(CSpline::kMaxSegments))
        return nullptr;
    // Points the degrees need: an arc takes four, sharing its end.
    std::size_t needed = 1;
    bool arcs = false;
    for (std::uint8_t degree : orders.orders) {
        if (degree == kArcDegree) {
            arcs = true;
            needed += 3;
        } else if (DegreeUsable(degree)) {
            needed += degree;
        } else {
            return nullptr;
        }
    }
    if (points.size() != needed)
        return nullptr;
    if (!arcs) {
        std::unique_ptr<CCseg> chain(CCseg::FromPointsAndOrders(points, orders));
        return chain && chain->IsValid() ? chain.release() : nullptr;
    }
    // Lines, arcs and Bezier pieces joined into one chain.
    CGroupArray pieces;
    std::size_t h = 0;
    for (std::uint8_t degree : orders.orders) {
        if (degree == 1) {
            pieces.Add(new CEdge(points[h], points[h + 1]));
            h += 1;
        } else if (degree == kArcDegree) {
            const double radius = -points[h + 2].z;
            if (!(std::fabs(radius) > 1e-9))
                return nullptr;
            pieces.Add(new CCircle(points[h + 1], points[h], points[h + 3], radius));
            h += 3;
        } else {
            const std::vector<CVertex> segment(points.begin() + std::ptrdiff_t(h),
                                               points.begin() + std::ptrdiff_t(h + degree + 1));
            CCseg* piece = CCseg::FromPointsAndOrders(segment, COrder(1, degree));
            if (!piece)
                return nullptr;
            pieces.Add(piece);
            h += degree;
        }
    }
    std::unique_ptr<CCseg> chain(pieces.ToCseg());
    return chain && chain->IsValid() ? chain.release() : nullptr;
}

// ---- surfaces ----------------------------------------------------------------------------------

bool CEdxFile::ReadPointMatrix(CMatrix2D<CVertex>& net)
{
    if (!OpenList())
        return false;
    std::vector<CVertex> cells;
    std::vector<CVertex> row;
    std::size_t columns = 0;
    for (;;) {
        if (!ReadPointList(row))
            return false;
        if (columns == 0)
            columns = row.size();
        else if (row.size() != columns)
            return false; // rows of different lengths make no net
        cells.insert(cells.end(), row.begin(), row.end());
        SkipBlanks();
        if (Peek() == ',') {
            Advance();
        } else if (Peek() == '}') {
            Advance();
            break;
        } else {
            return false;
        }
    }
    if (columns > UINT32_MAX)
        return false;
    net.columns = static_cast<std::uint32_t>(columns);
    net.elements = std::move(cells);
    return true;
}

bool CEdxFile::ReadTrimLoops(CVertexMatrix& loops)
{
    // "{{0:UT1034," points, ",0," between loops, "},6:}"
    const int outside = m_braceDepth;
    if (!OpenList())
        return false;
    if (Peek() != '{')
        return false;
    Advance();
    SkipTag();
    if (!((Peek() == 'U' || Peek() == 'u') && (Peek(1) == 'T' || Peek(1) == 't')))
        return false;
    Advance();
    Advance();
    long code = 0;
    if (!ReadInteger(code) || code != 1034)
        return false;
    CVertexArray loop;
    for (;;) {
        SkipBlanksAndCommas();
        if (AtPointMarker()) {
            CVertex p;
            if (!ReadPoint(p, 2))
                return false;
            loop.Add(p);
        } else if (Peek() == '0') {
            Advance();
            if (IsNumberChar(Peek()) || loop.GetSize() < 2)
                return false;
            loops.Add(std::move(loop));
            loop = CVertexArray();
        } else if (Peek() == '}') {
            Advance();
            if (loop.GetSize() >= 2)
                loops.Add(std::move(loop));
            else if (loop.GetSize() > 0 || loops.GetSize() > 0)
                return false; // an empty block is an untrimmed surface
            break;
        } else {
            return false;
        }
    }
    // The rest of the outer braces (",6:").
    return SkipToDepth(outside);
}

bool CEdxFile::ReadSurfaceName(std::string& name)
{
    const int outside = m_braceDepth;
    SkipBlanksAndCommas();
    if (Peek() != '{')
        return false;
    Advance();
    SkipBlanks();
    if (Peek() != '"' || !ReadQuoted(name, kMaxSurfaceName))
        return false;
    return SkipToDepth(outside); // ",3:}"
}

bool CEdxFile::ReadColorIndex(int& index)
{
    // The fields after the name block, up to the end of the surface block:
    // a tag "n:" sets the field number, a comma counts one up; in braces the
    // same for sub-fields. The index is the number in sub-field 4 of field 8.
    const int block = m_braceDepth;
    int field = 5;
    index = 0;
    // A number; "n:" makes n the current field or sub-field. True for a plain number.
    auto readNumberOrTag = [this](int& counter, long& value) {
        const bool number = ReadInteger(value);
        SkipBlanks();
        if (number && Peek() == ':') {
            Advance();
            counter = static_cast<int>(std::clamp(value, -1L, 1000L));
            return false;
        }
        return number;
    };
    while (m_braceDepth >= block) {
        const char c = Peek();
        if (c == '\0')
            return false;
        if (c == ',') {
            ++field;
            Advance();
        } else if (IsDigit(c) || c == '-' || c == '+') {
            long value = 0;
            readNumberOrTag(field, value);
        } else if (c == '{' && field == 8 && m_braceDepth == block) {
            Advance();
            int subField = 0;
            while (m_braceDepth > block) {
                const char s = Peek();
                if (s == '\0')
                    return false;
                if (s == ',') {
                    ++subField;
                    Advance();
                } else if (IsDigit(s) || s == '-' || s == '+') {
                    long value = 0;
                    if (readNumberOrTag(subField, value) && subField == 4)
                        index = static_cast<int>(std::clamp(value, -1L, 1000L));
                } else if (s == '{') {
                    const int inside = m_braceDepth;
                    Advance();
                    if (!SkipToDepth(inside))
                        return false;
                } else if (s == '"') {
                    SkipQuoted();
                } else {
                    Advance();
                }
            }
        } else if (c == '"') {
            SkipQuoted();
        } else if (c == '}' && m_braceDepth == block) {
            break; // the end of the surface block (left for the caller)
        } else {
            Advance();
        }
    }
    return true;
}

CGeo* CEdxFile::ReadSurface(int blockLine)
{
    CMatrix2D<CVertex> net;
    COrder ordersU;
    COrder ordersV;
    CVertexMatrix loops;
    std::string name;
    int colorIndex = 0;
    const bool read = ReadPointMatrix(net) && ReadOrders(ordersU) && ReadOrders(ordersV) && ReadTrimLoops(loops) &&
                      ReadSurfaceName(name) && ReadColorIndex(colorIndex);
    if (!read) {
        if (Peek() == '\0')
            LogUnexpectedEnd();
        else
            LogAt(CADMsg_EdxSyntax, m_line);
        return nullptr;
    }
    const auto usable = [](const COrder& orders) {
        return !orders.orders.empty() &&
               std::all_of(orders.orders.begin(), orders.orders.end(), [](std::uint8_t d) { return DegreeUsable(d); });
    };
    std::unique_ptr<CBezSurf> surface;
    if (usable(ordersU) && usable(ordersV)) {
        try {
            surface = std::make_unique<CBezSurf>(net, ordersU, ordersV, loops.IsEmpty() ? nullptr : &loops, name);
        } catch (const CGeoException&) {
            surface.reset();
        } catch (const std::exception&) {
            surface.reset();
        }
    }
    if (!surface || !surface->IsValid()) {
        LogAt(CADMsg_InvalidGeometry, blockLine);
        return nullptr;
    }
    if (colorIndex >= 1)
        surface->SetColor(ColorOfIndex(std::min(colorIndex, 15)));
    return surface.release();
}
