// VDA-FS writer: version 2.0 files of 80-column lines, data in columns 1 to
// 72 and the sequence number in 73 to 80, every line in upper case.
#include "Lumo_Interface/vdafs/CVDAFile.h"

#include "Lumo_Interface/front/CADFileMessages.h"

#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Basic/util/FormatText.h"
#include "Lumo_Basic/util/ProductTitle.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"

#include <fmt/printf.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <exception>
#include <filesystem>
#include <numbers>

namespace {

// Pieces are packed against this width. EndOutputLine pads a shorter line to it and adds the
// eight-character sequence field, which makes 80 characters before the line end.
constexpr std::size_t kVdaDataColumns = 72;
// Trim loops become model-space curves this closely.
constexpr double kLoopCurveTolerance = 0.1;
constexpr double kPlaneToBezierTolerance = 0.01;

double Degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

double Into360(double degrees)
{
    // fmod keeps the sign of its first argument, so -90 stays -90 here and becomes 270 below.
    double d = std::fmod(degrees, 360.0);
    if (d < 0.0)
        d += 360.0;
    return d;
}

double LargestExtent(const BoundingBox& box)
{
    // Conversion tolerances are scaled by this length. A box with no positive side, such as an
    // inverted one, counts as 0, so the scaled tolerance cannot change sign.
    const double e = std::max({box.xmax - box.xmin, box.ymax - box.ymin, box.zmax - box.zmin});
    return e > 0.0 ? e : 0.0;
}

std::string TodayText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // On a return of 0 the contents of the buffer are unspecified, so the date is left empty
    // instead.
    if (std::strftime(text, sizeof text, "%d.%m.%Y", &local) == 0)
        return {};
    return text;
}

} // namespace

// --- number format ------------------------------------------------------------------------

void CVDAFile::SetExportPrecision(int digits, bool decimalPoint)
{
    // The digits set both the significant digits of the text and the absolute distance at which a
    // value counts as an integer: 3 digits give 0.001, so 4.9995 is written as 5. Zero digits
    // leave FormatReal to plain %G with its six significant digits.
    digits = std::max(digits, 0);
    if (digits == 0)
        SetNumberFormat(0, 1e-10, decimalPoint);
    else if (digits <= 16)
        SetNumberFormat(digits, std::pow(10.0, -digits), decimalPoint);
    else
        SetNumberFormat(16, 1e-16, decimalPoint);
}

void CVDAFile::SetNumberFormat(int precision, double integerTolerance, bool decimalPoint)
{
    // 17 significant digits are enough to tell any two doubles apart, so more would add nothing.
    m_precision = std::clamp(precision, 0, 17);
    m_integerTolerance = integerTolerance;
    m_decimalPoint = decimalPoint;
}

std::string CVDAFile::FormatReal(double value) const
{
    std::string text;
    // The limit keeps lround within the range of a 32-bit long. Larger values and NaN fail the
    // comparison and take the %G form below.
    if (std::fabs(value) < 2147483647.0) {
        const long nearest = std::lround(value); // halves away from zero
        // Rounding noise disappears here: with a tolerance of 0.001, 2.9996 becomes "3", and a
        // tiny negative value becomes "0" rather than "-0".
        if (std::fabs(value - double(nearest)) < m_integerTolerance)
            text = fmt::format("{}", nearest);
    }
    // %G drops trailing zeros and changes to an exponent once the number has more integer digits
    // than the precision: with 3 digits, 12345.6 becomes "1.23E+04".
    if (text.empty())
        text = m_precision > 0 ? fmt::sprintf("%.*G", m_precision, value) : fmt::sprintf("%G", value);
    // The point marks the number as a real. It has to stand before an exponent: "1E+10" becomes
    // "1.E+10", while "5" becomes "5.".
    if (m_decimalPoint && text.find('.') == std::string::npos) {
        const std::size_t e = text.find('E');
        if (e != std::string::npos)
            text.insert(e, ".");
        else
            text += '.';
    }
    return text;
}

bool CVDAFile::WriteReals(const double* values, int count, char lastSeparator)
{
    // Each number goes out in one piece with its separator, so WriteText cannot break a line
    // between them. Callers pass ',' when the record goes on and a blank when it ends; a count of
    // 0 writes nothing and succeeds.
    for (int i = 0; i < count; ++i) {
        std::string piece = FormatReal(values[i]);
        piece += i + 1 < count ? ',' : lastSeparator;
        if (!WriteText(piece))
            return false;
    }
    return true;
}

// --- lines --------------------------------------------------------------------------------

// A piece that does not fit ends the current line and starts the next; a
// piece with a final line feed ends its line. Pieces never straddle lines.
bool CVDAFile::WriteText(std::string_view text)
{
    // The line feed is only a signal to end the line and is taken off before measuring, so 72
    // characters plus a line feed still fit.
    const bool lineFeed = !text.empty() && text.back() == '\n';
    if (lineFeed)
        text.remove_suffix(1);
    // Longer pieces could never be placed.
    if (text.size() > kVdaDataColumns)
        text = text.substr(0, kVdaDataColumns);
    const std::size_t n = text.size();
    bool appended = false;
    for (;;) {
        // With 70 columns used, a piece of 5 fails this test, the line is written out, and the
        // second pass places the piece in the empty buffer. The cut to 72 above guarantees that
        // this second pass fits, so the loop ends.
        if (n != 0 && m_outputLine.size() + n <= kVdaDataColumns) {
            m_outputLine.append(text);
            appended = true;
            if (!lineFeed)
                return true;
        }
        if (!EndOutputLine())
            return false;
        // An empty piece, which is also what a lone line feed becomes, has done its work once the
        // current line is out. A piece still waiting for room goes round again.
        if (n == 0 || appended)
            return true;
    }
}

bool CVDAFile::EndOutputLine()
{
    if (!m_stream)
        return false;
    // The buffer is emptied before the write, so a failed line is not tried a second time by
    // Close.
    std::string line = m_outputLine;
    m_outputLine.clear();
    line.resize(kVdaDataColumns, ' ');
    // Lines are numbered 10, 20, 30 and so on, right-aligned in the last eight columns. Close
    // divides by 10 to get back the number of lines.
    m_outputSequence += 10;
    line += fmt::format("{:8}", m_outputSequence);
    for (char& c : line) {
        // Control characters (from names or paths) would break the line.
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
        // Only ASCII letters are raised; bytes above 0x7F pass through unchanged, whatever the
        // locale.
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    line += "\r\n";
    // The flag outlives this call, so Close rejects the file even where the result of a single
    // line was not looked at.
    if (std::fwrite(line.data(), 1, line.size(), m_stream) != line.size()) {
        m_writeFailed = true;
        return false;
    }
    return true;
}

void CVDAFile::AddName(int kind, int number)
{
    // WriteGroup builds its member list from these names. Curves and CONS records written for a
    // face belong to that face and must not show up as group members.
    if (!m_insideFace)
        m_nameList.emplace_back(kind, number);
}

// --- file ---------------------------------------------------------------------------------

bool CVDAFile::Open()
{
    // All state of an earlier export is reset, so that record numbers start at 1 again and no old
    // names reach a group.
    m_outputLine.clear();
    m_outputSequence = 0;
    m_counters.fill(0);
    m_nameList.clear();
    m_writeFailed = false;
    if (m_path.empty()) {
        CurrentCADFileMessages().Add(m_path, CADMsg_InvalidPath, -1);
        return false;
    }
    // Written beside the target and renamed over it when complete, so a
    // failed export never leaves half a file in its place.
    std::string pattern = m_path + ".XXXXXX";
    // mkstemp replaces the X characters in place, so pattern holds the real name afterwards. Lying
    // in the target's directory, the file can later be renamed without crossing file systems.
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) {
        // mkstemp makes the file private; the finished export is an ordinary file, as every other writer's.
        ::fchmod(fd, 0644);
        m_stream = fdopen(fd, "wb");
        if (!m_stream) {
            ::close(fd);
            // Without a stream nothing else would close the descriptor or delete the empty file.
            std::remove(pattern.c_str());
        }
    }
    if (!m_stream) {
        CurrentCADFileMessages().Add(m_path, CADMsg_CannotOpen, 0);
        return false;
    }
    m_tempPath = pattern;
    return true;
}

bool CVDAFile::Close(bool commit)
{
    if (!m_stream)
        return false;
    // The last line may still be in the buffer, as only a line feed or a piece that does not fit
    // sends it out. A failure here is caught through m_writeFailed in the next check.
    if (!m_outputLine.empty())
        EndOutputLine();
    bool ok = std::fflush(m_stream) == 0 && !std::ferror(m_stream) && !m_writeFailed;
    // On the disk before it takes the target's name.
    if (ok && commit)
        ok = ::fsync(fileno(m_stream)) == 0;
    // fclose stands first in the condition so that it runs even after an earlier error; it can
    // also report a write failure of its own.
    ok = std::fclose(m_stream) == 0 && ok;
    m_stream = nullptr;
    std::error_code error;
    if (commit && ok) {
        // The rename replaces an existing target in one step, so the old file stays whole until
        // this moment.
        std::filesystem::rename(m_tempPath, m_path, error);
        ok = !error;
    }
    // This covers a discarded export as well as a failed flush or rename. The result of the rename
    // is already in ok, so reusing error loses nothing.
    if (!commit || !ok)
        std::filesystem::remove(m_tempPath, error);
    m_tempPath.clear();
    // Only a file that was meant to be kept is reported, together with the number of lines
    // reached. A discarded export returns false without a message from here.
    if (commit && !ok)
        CurrentCADFileMessages().Add(m_path, CADMsg_CannotCreate, m_outputSequence / 10);
    return commit && ok;
}

bool CVDAFile::Write(const CGeo* geometry)
{
    if (!Open())
        return false;
    // This is only a capacity hint, held between 0 and 1048576 so that an odd count cannot ask for
    // a huge block.
    if (geometry)
        m_nameList.reserve(std::size_t(std::clamp(geometry->CountElements(), 0, 1 << 20)));
    bool ok = WriteHeader(m_fileName);
    const int set = NextSetNumber();
    ok = ok && WriteText(fmt::sprintf("SET%d = BEGINSET\n", set));
    try {
        // Null geometry is no error at this level: WriteEntity accepts it and the set comes out
        // empty.
        ok = ok && WriteEntity(geometry);
    } catch (const std::exception&) {
        ok = false; // a conversion the kernel refused: the file stays unfinished and is dropped
    }
    // The closing records repeat the names of the opening ones, SETn from above and TALMO from
    // WriteHeader.
    if (ok)
        ok = WriteText(fmt::sprintf("SET%d = ENDSET\n", set)) && WriteText("TALMO = END\n");
    // Close runs on failure too, because it is what closes the stream and removes the temporary
    // file.
    return Close(ok) && ok;
}

bool CVDAFile::WriteHeader(const std::string& fileName)
{
    const std::string stars(72, '*');
    const std::string system = FormatText(LoadResourceString(31855), GetProductTitle());
    // The array must keep exactly 20 entries to match the HEADER/20 written below. The rows of
    // stars and dashes carry no line feed: they fill all 72 columns, so the next piece pushes them
    // out as lines of their own.
    const std::string lines[] = {
        stars,
        "VDAFS VERSION      : 2.0\n",
        std::string(23, '-') + "ANGABEN UEBER DEN ABSENDER" + std::string(23, '-'),
        "SENDERFIRMA        :\n",
        "ANSPRECHPARTNER    :\n",
        "-TELEFON           :\n",
        "-ADRESSE           :\n",
        fmt::sprintf("ERZEUGENDES SYSTEM : %s\n", system),
        fmt::sprintf("ERSTELLUNGSDATUM   : %s\n", TodayText()),
        fmt::sprintf("SENDE-FILENAME     : %s\n", fileName),
        std::string(25, '-') + "ANGABEN UEBER DAS TEIL" + std::string(25, '-'),
        "PROJEKT            : TALMO EXPORT\n",
        "OBJEKTKENNUNG      : SET1 = SURF1, SET2 = SURF2\n",
        "VARIANTE           :\n",
        "VERTRAULICHKEIT    :\n",
        "GUELTIGKEITSDATUM  :\n",
        std::string(19, '-') + "ANGABEN UEBER/FUER DEN EMPFAENGER" + std::string(20, '-'),
        "EMPFAENGERFIRMA    :\n",
        "EMPFAENGERNAME/ABT.:\n",
        stars,
    };
    // Pieces of more than 72 characters (a long file name) are cut to 72.
    if (!WriteText(fmt::sprintf("%s = HEADER/20\n", "TALMO")))
        return false;
    // The limit is 73 because the line feed counts in size(). A cut line gets its line feed back,
    // or the next header line could join it.
    for (const std::string& line : lines)
        if (!WriteText(line.size() > kVdaDataColumns + 1 ? line.substr(0, kVdaDataColumns) + "\n" : line))
            return false;
    return true;
}

// --- entities -----------------------------------------------------------------------------

bool CVDAFile::WriteEntity(const CGeo* entity)
{
    // Skipping counts as success. An invisible group is left out with all its members, as the walk
    // does not go below it.
    if (!entity || !entity->IsVisible())
        return true;
    if (entity->IsVertex()) {
        if (!Wanted(VDA_POINT))
            return true;
        // Numbers run from 1 separately for each kind. The name is added only after the record is
        // complete, so a group cannot list a half-written one.
        const int n = ++m_counters[VDA_POINT];
        const CVertex p = entity->GetStartPoint();
        const double xyz[3] = {p.x, p.y, p.z};
        if (!WriteText(fmt::sprintf("PO%d = POINT / ", n)) || !WriteReals(xyz, 3, ' ') || !WriteText("\n"))
            return false;
        AddName(VDA_POINT, n);
        return true;
    }
    if (entity->IsEdge()) {
        if (!m_writeFlags[VDA_PSET])
            return true;
        // A line becomes a set of two points; CVDA_PSET::ToGeometry makes an edge out of such a
        // pair.
        const int n = ++m_counters[VDA_PSET];
        const CVertex a = entity->GetStartPoint();
        const CVertex b = entity->GetEndPoint();
        const double first[3] = {a.x, a.y, a.z};
        const double second[3] = {b.x, b.y, b.z};
        if (!WriteText(fmt::sprintf("PS%d = PSET / 2,", n)) || !WriteReals(first, 3, ',') ||
            !WriteReals(second, 3, ' ') || !WriteText("\n"))
            return false;
        AddName(VDA_PSET, n);
        return true;
    }
    if (const auto* circle = dynamic_cast<const CCircle*>(entity); circle && entity->IsCircle())
        return WriteCircle(*circle);
    if (entity->IsSpline())
        return WriteCurve(*entity);
    if (const auto* surface = dynamic_cast<const CSurface*>(entity); surface && entity->IsSurface())
        return WriteFace(*surface);
    if (entity->IsGroup())
        return WriteGroup(entity);
    return true; // planes, meshes, conics and the like have no record
}

bool CVDAFile::WriteGroup(const CGeo* entity)
{
    const auto* group = dynamic_cast<const CGroupArray*>(entity);
    if (!group)
        return true;
    // Names added from here on belong to this group's members. Since the members are written
    // first, nested groups come out before the group that refers to them.
    const std::size_t before = m_nameList.size();
    for (const CGeo* member : group->GetMembers())
        if (!WriteEntity(member))
            return false;
    // If no GROUP record is written, the members' names stay in the list and pass to the enclosing
    // group.
    if (!m_writeFlags[VDA_GROUP] || m_nameList.size() == before)
        return true;
    const int n = ++m_counters[VDA_GROUP];
    const std::size_t k = m_nameList.size() - before;
    if (!WriteText(fmt::sprintf("GR%d = GROUP / %zd,", n, k)))
        return false;
    for (std::size_t i = before; i < m_nameList.size(); ++i) {
        const auto& [kind, number] = m_nameList[i];
        const char* end = i + 1 < m_nameList.size() ? "," : "\n";
        if (!WriteText(fmt::sprintf("%s%d%s", VDAKindPrefix(kind), number, end)))
            return false;
    }
    // The members give way to the group's single name: with before = 1, SUR1, CUR1, CUR2 becomes
    // SUR1, GR1, and an outer group then lists only GR1.
    m_nameList.resize(before);
    AddName(VDA_GROUP, n);
    return true;
}

bool CVDAFile::WriteCircle(const CCircle& circle)
{
    if (!Wanted(VDA_CIRCLE))
        return true;
    const CVertex& c = circle.center;
    const double a = Degrees(circle.GetStartAngle());
    // atan2 gives -180 to 180 degrees, so negative angles are moved up by a full turn.
    double f = std::atan2(circle.end.y - c.y, circle.end.x - c.x);
    if (f < 0.0)
        f += 2.0 * std::numbers::pi;
    f = Degrees(f);
    const double r = circle.radius;
    // A clockwise arc runs counter-clockwise in the frame mirrored at the y
    // axis, where the angles of its ends are 180 degrees minus theirs.
    const bool clockwise = r < 0.0;
    // The order is centre, radius, first axis, second axis, start angle, end angle. A clockwise
    // arc from 90 to 0 degrees is written with first axis (-1, 0, 0) and angles 90 to 180.
    // CVDA_CIRCLE::ToGeometry recovers the direction from the cross product of the two axes.
    const double values[12] = {c.x,
                               c.y,
                               c.z,
                               std::fabs(r),
                               clockwise ? -1.0 : 1.0,
                               0.0,
                               0.0,
                               0.0,
                               1.0,
                               0.0,
                               clockwise ? Into360(180.0 - a) : a,
                               clockwise ? Into360(180.0 - f) : f};
    const int n = ++m_counters[VDA_CIRCLE];
    if (!WriteText(fmt::sprintf("CI%d = CIRCLE / ", n)) || !WriteReals(values, 12, ' ') || !WriteText("\n"))
        return false;
    AddName(VDA_CIRCLE, n);
    return true;
}

bool CVDAFile::WriteCurve(const CGeo& curve)
{
    if (!Wanted(VDA_CURVE))
        return true;
    if (curve.IsCseg()) {
        const auto* chain = dynamic_cast<const CCseg*>(&curve);
        return chain && WriteCurveRecord(*chain);
    }
    std::unique_ptr<CGeo> bezier;
    // The permitted deviation grows with the curve: it is m_relConversionTolerance times the
    // longest side of the bounding box, without the limits WriteFace sets for surfaces.
    if (curve.IsNurbsCurve())
        bezier.reset(curve.ToBezier(m_relConversionTolerance * LargestExtent(curve.GetBoundingBox())));
    else if (const auto* poly = dynamic_cast<const CCpoly*>(&curve))
        bezier.reset(CCseg::FromCpoly(*poly)); // already polynomial: exact
    // A conversion that gives no CCseg leaves chain null. The false result then travels up to
    // Write, which drops the whole file.
    const auto* chain = dynamic_cast<const CCseg*>(bezier.get());
    return chain && WriteCurveRecord(*chain);
}

bool CVDAFile::WriteCurveRecord(const CCseg& chain)
{
    std::unique_ptr<CCpoly> poly(CCpoly::FromBezierSegments(chain));
    if (!poly || poly->segmentCount < 1)
        return false;
    const int segments = poly->segmentCount;
    const int n = ++m_counters[VDA_CURVE];
    if (!WriteText(fmt::sprintf("CUR%d = CURVE / %d,", n, segments)))
        return false;
    std::vector<double> parameters;
    // There is one more boundary than there are segments. Uniform knots are numbered by index, so
    // three segments give 0, 1, 2, 3.
    for (int i = 0; i <= segments; ++i)
        parameters.push_back(poly->knots.uniform ? double(i) : poly->knots.GetBoundary(i));
    if (!WriteReals(parameters.data(), int(parameters.size()), ',') || !WriteText("\n"))
        return false;
    const auto& coefficients = poly->controlPoints.elements;
    std::size_t first = 0;
    for (int s = 0; s < segments; ++s) {
        // Segments may differ in degree, so first moves on by each order: degrees 3 and 2 use
        // elements 0 to 3 and 4 to 6. A list too short for that ends the export instead of being
        // read past its end.
        const int order = int(poly->degrees[std::size_t(s)]) + 1;
        if (first + std::size_t(order) > coefficients.size())
            return false;
        std::vector<double> values;
        // Coefficients are grouped by coordinate, all x, then all y, then all z, which makes 12
        // numbers for a cubic segment.
        for (int d = 0; d < 3; ++d)
            for (int k = 0; k < order; ++k)
                values.push_back(coefficients[first + std::size_t(k)][d]);
        if (!WriteText(fmt::sprintf("%d,", order)) ||
            !WriteReals(values.data(), int(values.size()), s + 1 < segments ? ',' : ' ') || !WriteText("\n"))
            return false;
        first += std::size_t(order);
    }
    AddName(VDA_CURVE, n);
    return true;
}

bool CVDAFile::WriteFace(const CSurface& surface)
{
    if (!Wanted(VDA_SURF))
        return true;
    std::unique_ptr<CGeo> converted;
    if (surface.IsBezSurf()) {
        // A copy is needed because TrimLoopsToPatchParams below changes the surface, while the
        // caller's is const.
        if (const auto* bez = dynamic_cast<const CBezSurf*>(&surface))
            converted = std::make_unique<CBezSurf>(*bez);
    } else if (surface.IsPlaneSurf()) {
        converted.reset(surface.ToBezier(kPlaneToBezierTolerance));
    } else if (surface.IsNurbsSurf()) {
        double tolerance = 0.0;
        if (surface.IsWeighted()) {
            // A rational surface can only be approximated by polynomial patches. The tolerance
            // follows the size of the surface within fixed limits, and the $$ line records it just
            // ahead of the SURF record.
            tolerance = std::clamp(m_relConversionTolerance * LargestExtent(surface.GetBoundingBox()),
                                   m_minConversionTolerance, m_maxConversionTolerance);
            const std::string note =
                fmt::sprintf("Convert from rational to nonrational with Tolerance = %f", tolerance);
            if (!WriteText(fmt::sprintf("$$ %s\n", note)))
                return false;
        }
        converted.reset(surface.ToBezier(tolerance));
    }
    auto* bez = dynamic_cast<CBezSurf*>(converted.get());
    if (!bez)
        return false;
    // WriteCons and PointAt below work in the parameters of the written patches, so the loops must
    // be converted before anything reads them.
    bez->TrimLoopsToPatchParams();
    if (!WriteSurf(*bez))
        return false;

    // In the other trim states the SURF record alone stands for the surface, and its own name
    // stays in the list.
    const TrimState state = bez->ClassifyTrimLoops();
    if (!m_writeFlags[VDA_FACE] || !(state == TRIM_FULL_RECT_HOLES || state == TRIM_TRIMMED) ||
        !bez->trimLoops)
        return true;
    // A loop needs two points to make a boundary curve on the surface.
    std::vector<int> loops;
    for (int i = 0; i < bez->trimLoops->GetSize(); ++i)
        if ((*bez->trimLoops)[i].GetSize() >= 2)
            loops.push_back(i);
    // Loop 0 is the outer boundary. Without it the first hole would take its place, so the surface
    // stays untrimmed.
    if (loops.empty() || loops.front() != 0)
        return true;

    // Each loop adds exactly one CONS, so loops[j] ends up with number firstCons + j, which the
    // FACE record relies on.
    const int firstCons = m_counters[VDA_CONS] + 1;
    const CSurface& curveSource = surface.IsPlaneSurf() ? surface : *bez;
    for (int i : loops) {
        const CVertexArray& loop = (*bez->trimLoops)[i];
        // While this is set, AddName ignores the loop's curve and CONS. It is cleared before the
        // result is tested, so that a failure does not leave it on.
        m_insideFace = true;
        std::unique_ptr<CGeo> curve(curveSource.TrimLoopCurve(i, kLoopCurveTolerance));
        if (!curve || !curve->IsSpline()) {
            // Without a fitted curve the loop's polygon on the surface serves.
            CMatrix2D<CVertex> grid(std::uint32_t(loop.GetSize()), 1);
            // Each (u, v) point of the loop is carried into space, so the polygon has its corners
            // on the surface at the loop's own points.
            for (int k = 0; k < loop.GetSize(); ++k)
                grid.elements[std::size_t(k)] = bez->PointAt(loop[k].x, loop[k].y);
            curve.reset(CCseg::FromControlGrid(grid, loop.GetSize() - 1, 1));
        }
        // The curve has to come first, because WriteCons refers to it through the current curve
        // counter.
        const bool ok = curve && WriteCurve(*curve) && WriteCons(loop);
        m_insideFace = false;
        if (!ok)
            return false;
    }
    const int n = ++m_counters[VDA_FACE];
    // Only curves and CONS records have been written since WriteSurf, so the surface counter still
    // names this face's surface.
    if (!WriteText(fmt::sprintf("FAC%d = FACE / SUR%d, %zd,\n", n, m_counters[VDA_SURF], loops.size())))
        return false;
    for (std::size_t j = 0; j < loops.size(); ++j) {
        const int points = (*bez->trimLoops)[loops[j]].GetSize();
        const char* end = j + 1 < loops.size() ? ",\n" : "\n";
        // Each loop is one CONS used over its full range, 0 to the number of points less one: five
        // points give "1, CON3, 0., 4.".
        if (!WriteText(fmt::sprintf("1, CON%zd, 0., %zd.%s", std::size_t(firstCons) + j,
                                    std::size_t(points - 1), end)))
            return false;
    }
    // The name on top is the one WriteSurf added. The face replaces it, so a group lists the face
    // and not its bare surface as well.
    if (!m_nameList.empty())
        m_nameList.pop_back();
    AddName(VDA_FACE, n);
    return true;
}

bool CVDAFile::WriteSurf(const CBezSurf& surface)
{
    if (!Wanted(VDA_SURF))
        return true;
    std::unique_ptr<CBezSurf> power(CBezSurf::CloneAsPowerBasis(surface));
    if (!power)
        return false;
    const int nps = int(power->patchNet.GetColumns());
    const int npt = int(power->patchNet.GetRows());
    if (nps < 1 || npt < 1)
        return false;
    const std::vector<double> u = power->knotsU.GetValues();
    const std::vector<double> v = power->knotsV.GetValues();
    // A row of nps patches has nps + 1 boundaries. The check keeps WriteReals from reading past
    // the end of either knot list.
    if (u.size() < std::size_t(nps + 1) || v.size() < std::size_t(npt + 1))
        return false;
    const int n = ++m_counters[VDA_SURF];
    if (!WriteText(fmt::sprintf("SUR%d = SURF / %d,%d,", n, nps, npt)) ||
        !WriteReals(u.data(), nps + 1, ',') || !WriteReals(v.data(), npt + 1, ',') || !WriteText("\n"))
        return false;
    // Patches run along the first direction fastest: a net of 2 by 2 goes out as (0,0), (1,0),
    // (0,1), (1,1).
    for (int j = 0; j < npt; ++j)
        for (int i = 0; i < nps; ++i) {
            const CPatch& patch = power->Patch(i, j);
            const int columns = int(patch.GetColumns());
            const int rows = int(patch.GetRows());
            std::vector<double> values;
            // Within a patch all x coefficients come first, then y, then z, each with the column
            // index fastest. A patch of 4 by 4 gives 48 numbers.
            for (int d = 0; d < 3; ++d)
                for (int r = 0; r < rows; ++r)
                    for (int c = 0; c < columns; ++c)
                        values.push_back(patch.Point(std::uint32_t(c), std::uint32_t(r))[d]);
            const bool last = j + 1 == npt && i + 1 == nps;
            if (!WriteText(fmt::sprintf("%d,%d,", columns, rows)) ||
                !WriteReals(values.data(), int(values.size()), last ? ' ' : ',') || !WriteText("\n"))
                return false;
        }
    AddName(VDA_SURF, n);
    return true;
}

bool CVDAFile::WriteCons(const CVertexArray& loop)
{
    const int points = loop.GetSize();
    const int n = ++m_counters[VDA_CONS];
    // The surface and curve are the ones written last, so the call must follow both directly. The
    // loop is parametrised by point index: five points give the range 0 to 4, four segments and
    // the boundaries 0, 1, 2, 3, 4.
    if (!WriteText(fmt::sprintf("CON%d = CONS / SUR%d, CUR%d, 0.,%zd.,", n, m_counters[VDA_SURF],
                                m_counters[VDA_CURVE], std::size_t(points - 1))) ||
        !WriteText(fmt::sprintf("%zd,", std::size_t(points - 1))))
        return false;
    std::vector<double> parameters;
    for (int i = 0; i < points; ++i)
        parameters.push_back(double(i));
    if (!WriteReals(parameters.data(), points, ',') || !WriteText("\n"))
        return false;
    for (int i = 1; i < points; ++i) {
        const CVertex& a = loop[i - 1];
        const CVertex& b = loop[i];
        // Each side is a polynomial of order 2 in u and then v, start value followed by
        // difference: from (1, 2) to (4, 6) the numbers are 1, 3, 2, 4.
        const double values[4] = {a.x, b.x - a.x, a.y, b.y - a.y};
        if (!WriteText("2, ") || !WriteReals(values, 4, i + 1 < points ? ',' : ' '))
            return false;
    }
    if (!WriteText("\n"))
        return false;
    AddName(VDA_CONS, n);
    return true;
}
