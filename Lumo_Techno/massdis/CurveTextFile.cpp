/*
 * Turns text lines of the form "x;y" into curve points and curve points back into such text.
 * Reading pulls lines straight from the stream buffer, parses each into a vertex, then thins the
 * collected points before deciding whether enough are left. Writing formats each coordinate so
 * that it reads back unchanged and fills a temporary file that takes the target's name at the end.
 * Calls share no state; failures come back as null or false, with the reason in the optional
 * problem string.
 */
#include "Lumo_Techno/massdis/CurveTextFile.h"

#include "Lumo_Techno/massdis/CMasListItem.h"
#include "Lumo_Techno/massdis/MassDisTexts.h"
#include "geometry/core/CPoint2DArray.h"
#include "geometry/core/CVertexArray.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <istream>
#include <optional>

#include <fmt/format.h>
#include <fmt/printf.h>

namespace {

// Far beyond any point line; a longer one is damage, not data.
constexpr std::size_t kMaxLineLength = 65536;
constexpr double kSimplifyTolerance = 0.01;
constexpr uint32_t kImportedColor = 0x0000FF;

enum class LineResult { kLine, kEnd, kTooLong };

// One line without its end (LF, CR LF or CR).
LineResult ReadLine(std::streambuf& in, std::string& line)
{
    line.clear();
    for (;;) {
        const int c = in.sbumpc();
        // A last line without a line end still counts as a line; the call after it reports kEnd.
        if (c == std::char_traits<char>::eof())
            return line.empty() ? LineResult::kEnd : LineResult::kLine;
        if (c == '\n')
            return LineResult::kLine;
        if (c == '\r') {
            // Peeks before consuming, so CR LF ends one line instead of adding an empty one, and a
            // lone CR leaves the next character unread.
            if (in.sgetc() == '\n')
                in.sbumpc();
            return LineResult::kLine;
        }
        // A line of exactly kMaxLineLength characters passes. On kTooLong the rest stays in the
        // buffer, so the caller has to stop reading there.
        if (line.size() >= kMaxLineLength)
            return LineResult::kTooLong;
        line.push_back(static_cast<char>(c));
    }
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsBlankLine(const std::string& line)
{
    for (char c : line)
        if (!IsBlank(c))
            return false;
    return true;
}

// A number as "%lf" takes it: blanks first, an optional sign, then a
// decimal or hexadecimal number, inf or nan. Independent of the locale.
std::optional<double> ParseNumber(const char*& p, const char* end)
{
    while (p < end && IsBlank(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        // The sign is taken here because from_chars refuses a leading plus.
        negative = *p == '-';
        ++p;
    }
    // Without this check "+-5" would pass, as from_chars accepts a minus itself.
    if (p == end || *p == '+' || *p == '-')
        return std::nullopt;
    double v = 0.0;
    std::from_chars_result r{};
    // from_chars wants hexadecimal digits without their "0x". A bare "0x" goes to the decimal
    // branch, which reads 0 and stops at the x.
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        r = std::from_chars(p + 2, end, v, std::chars_format::hex);
    else
        r = std::from_chars(p, end, v);
    // A value beyond the range of double is no usable position or area either.
    if (r.ec != std::errc())
        return std::nullopt;
    p = r.ptr;
    return negative ? -v : v;
}

// The semicolon must follow the first number directly: "1 ;2" is refused, while "1; 2 abc" gives
// (1, 2). The point is left untouched on failure.
bool ParsePoint(const std::string& line, CVertex& point)
{
    const char* p = line.data();
    const char* end = p + line.size();
    const std::optional<double> x = ParseNumber(p, end);
    if (!x || p == end || *p != ';')
        return false;
    ++p;
    const std::optional<double> y = ParseNumber(p, end);
    if (!y)
        return false;
    point = CVertex(*x, *y, 0.0);
    return true;
}

// A short, printable excerpt of a line for a message.
std::string Excerpt(const std::string& line)
{
    constexpr std::size_t kMax = 40;
    std::string out;
    // The cast keeps bytes from 0x80 up, negative where char is signed, from being replaced as
    // control characters.
    for (char c : line.substr(0, kMax))
        out.push_back(static_cast<unsigned char>(c) < 0x20 ? '?' : c);
    if (line.size() > kMax)
        out += "...";
    return out;
}

// Consumes the input, so it may be called only once no more points will be read.
bool OnlyBlankLinesLeft(std::streambuf& in)
{
    std::string line;
    for (;;) {
        switch (ReadLine(in, line)) {
        case LineResult::kEnd:
            return true;
        case LineResult::kTooLong:
            return false;
        case LineResult::kLine:
            if (!IsBlankLine(line))
                return false;
        }
    }
}

} // namespace

std::unique_ptr<CPoint2DArray> ReadCurvePointsFromTextFile(std::istream& in, std::string* problem)
{
    CVertexArray points;
    std::streambuf* buf = in.rdbuf();
    std::string line;
    for (std::size_t number = 1; buf; ++number) {
        const LineResult r = ReadLine(*buf, line);
        if (r == LineResult::kEnd)
            break;
        if (r == LineResult::kTooLong) {
            if (problem)
                *problem = fmt::format("line {} is longer than {} characters", number, kMaxLineLength);
            break;
        }
        CVertex p;
        if (ParsePoint(line, p)) {
            points.Add(p);
            continue;
        }
        if (problem && !(IsBlankLine(line) && OnlyBlankLinesLeft(*buf)))
            *problem = fmt::format("line {} is not a point \"x;y\": {}", number, Excerpt(line));
        break;
    }
    points.RemoveClosePoints(kSimplifyTolerance);
    points.RemoveCollinear(kSimplifyTolerance);
    // Counted after the clean-up: lines that repeat one point are one point.
    if (points.GetSize() < 2)
        return nullptr;
    return std::make_unique<CPoint2DArray>(points);
}

std::unique_ptr<CPoint2DArray> ReadCurvePointsFromTextFile(const std::filesystem::path& file, std::string* problem)
{
    // Binary mode hands the line ends to ReadLine as they are.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (problem)
            *problem = fmt::sprintf(MassDisText(massdis_text::kCouldNotOpenFile), file.string());
        return nullptr;
    }
    std::string lineProblem;
    std::unique_ptr<CPoint2DArray> points = ReadCurvePointsFromTextFile(in, &lineProblem);
    if (problem && !lineProblem.empty())
        *problem = file.string() + ", " + lineProblem;
    return points;
}

// Tries six digits, then 7 to 17, until the text parses back to v; 17 digits are enough for every
// double. 1234567.5 becomes "1.23457e+06", then "1234568", then "1234567.5", which matches. NaN
// equals nothing, so it leaves the loop at once.
std::string FormatCurveNumber(double v)
{
    std::string text = fmt::sprintf("%g", v);
    for (int precision = 7; precision <= 17; ++precision) {
        double back = 0.0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), back);
        if (std::isnan(v) || (r.ec == std::errc() && back == v))
            break;
        text = fmt::sprintf("%.*g", precision, v);
    }
    return text;
}

namespace {

bool Fail(std::string* problem, const std::string& text)
{
    if (problem)
        *problem = text;
    return false;
}

} // namespace

bool WriteCurvePointsToTextFile(const std::filesystem::path& file, const CPoint2DArray& points, std::string* problem)
{
    namespace fs = std::filesystem;
    fs::path dir = file.parent_path();
    if (dir.empty())
        dir = ".";
    // The temporary file lies in the target's directory because rename works only within one file
    // system. mkstemp replaces the X's in place, so temp then holds the real name.
    std::string temp = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return Fail(problem, fmt::sprintf(MassDisText(massdis_text::kCouldNotOpenFile), file.string()));
    // mkstemp creates the file for its owner alone; an existing target passes on its permissions,
    // a new one gets 0644.
    struct stat st {};
    ::fchmod(fd, ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail(problem, fmt::sprintf(MassDisText(massdis_text::kCouldNotOpenFile), file.string()));
    }
    bool ok = true;
    for (const CPoint2D& p : points) {
        const std::string line = FormatCurveNumber(p.x) + ";" + FormatCurveNumber(p.y) + "\r\n";
        ok = ok && std::fwrite(line.data(), 1, line.size(), f) == line.size();
    }
    // fclose stands first so that it runs even after a failed write. Buffered data may fail only
    // here, so its result counts too.
    ok = std::fclose(f) == 0 && ok;
    // After a failed write rename is not tried, and the old file stays as it was.
    if (!ok || std::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return Fail(problem, fmt::format("{}: the file could not be written", file.string()));
    }
    return true;
}

bool ExportCurveToTextFile(CMasListItem& curve, const std::filesystem::path& file, std::string* problem)
{
    curve.UpdatePoints(true);
    // Refused before the writer runs, so an existing file is not replaced by an empty one.
    if (curve.GetComputedPoints().IsEmpty())
        return Fail(problem, fmt::format("{}: the curve has no points to export", curve.GetName()));
    return WriteCurvePointsToTextFile(file, curve.GetComputedPoints(), problem);
}

CMasListItem MakeImportedCurve(CMassenverteilung* owner, const std::string& title, const CPoint2DArray& points)
{
    CMasListItemInfo header;
    header.type = MCT_PLAIN;
    header.name = title;
    header.color = kImportedColor;
    header.scheme = 1;
    // The first point's x, not the smallest: (5, 1), (2, 3) gives 5.
    header.initialX = points.IsEmpty() ? 0.0 : points[0].x;
    CMasListItem curve(owner, header);
    *curve.GetPointsUpdate() = points;
    return curve;
}
