#include "Lumo_Interface/stl/CSTLFile.h"

#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/FileReplace.h"

#include "Lumo_Basic/host/SProductIdentity.h"
#include "Lumo_Basic/log/Progress.h"
#include "Lumo_Basic/util/FileType.h"
#include "geometry/core/BoundingBox.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CMSBO.h"
#include "geometry/core/CTridesign.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/TrirepFlags.h"
#include "geometry/surfaces/CSurface.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fmt/format.h>
#include <fmt/printf.h>

namespace {

CTridesign ReadMeshDesign()
{
    // Chord 0.1, pieces up to 1000, 91 degrees, one piece at least.
    return CTridesign(0.1, 1000.0, 1.5882496193148399, 1, UseSektol | UseTrisize | UseTanangle | UseSubmin);
}

float LittleEndianFloat(const unsigned char* p)
{
    const std::uint32_t bits = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                               (std::uint32_t(p[3]) << 24);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void AppendLittleEndian(std::string& out, std::uint32_t bits, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

void AppendFloat(std::string& out, double value)
{
    const float f = static_cast<float>(value);
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    AppendLittleEndian(out, bits, 4);
}

bool IsFinite(const CVertex& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The scanner of one ASCII line; it never looks past the scan window.
// Keywords and words are looked for in the scan window only; a number that
// starts there is read to its end, so that a long line (many digits per
// value) keeps its last coordinate whole instead of losing its tail.
class CLineScanner {
public:
    explicit CLineScanner(std::string_view line)
        : m_line(line)
        , m_text(line.substr(0, CSTLFile::kScanWindow))
    {
    }

    void SkipBlanks()
    {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
    }
    // Upper-cased run of letters; false when there is none or it is cut by
    // the window or longer than 70 letters.
    bool Keyword(std::string& word)
    {
        SkipBlanks();
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && std::isalpha(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
        const std::size_t length = m_pos - start;
        if (length == 0 || length > 70 || (m_pos == m_text.size() && m_text.size() == CSTLFile::kScanWindow))
            return false;
        word.assign(m_text.substr(start, length));
        for (char& c : word)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return true;
    }
    // A run of letters and digits ("NN" when there is none); never fails.
    std::string Word()
    {
        SkipBlanks();
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && std::isalnum(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
        if (m_pos == start || m_pos == CSTLFile::kScanWindow)
            return "NN";
        return std::string(m_text.substr(start, m_pos - start));
    }
    // 1: a number; 0: no number start (syntax); -1: a number too large.
    int Number(double& value)
    {
        while (m_pos < m_line.size() && std::isspace(static_cast<unsigned char>(m_line[m_pos])))
            ++m_pos;
        auto isNumberChar = [](char c) {
            return c != '\0' && (std::isdigit(static_cast<unsigned char>(c)) || std::strchr(".-+EeDd", c) != nullptr);
        };
        if (m_pos >= m_line.size() || !isNumberChar(m_line[m_pos]))
            return 0;
        const std::size_t start = m_pos;
        while (m_pos < m_line.size() && isNumberChar(m_line[m_pos]))
            ++m_pos;
        std::string_view run = m_line.substr(start, m_pos - start);
        if (!run.empty() && run.front() == '+')
            run.remove_prefix(1);
        double parsed = 0.0;
        const auto [end, error] = std::from_chars(run.data(), run.data() + run.size(), parsed);
        (void)end;
        if (error == std::errc::result_out_of_range)
            return -1;
        value = error == std::errc() ? parsed : 0.0;
        return 1;
    }

private:
    std::string_view m_line;   // the whole line
    std::string_view m_text;   // its scan window
    std::size_t m_pos = 0;
};

} // namespace

CSTLFile::CSTLFile(std::string path)
    : m_path(std::move(path))
    , m_fileName(GetFileNameFromPath(m_path))
{
}

CSTLFile::~CSTLFile() = default;

void CSTLFile::Log(int code, int line) const
{
    CurrentCADFileMessages().Add(m_path, code, line);
}

unsigned CSTLFile::DetectFormat(std::string_view head)
{
    head = head.substr(0, 1024);
    if (head.empty())
        return 0;
    if (head.find("vertex") != std::string_view::npos || head.find("VERTEX") != std::string_view::npos)
        return ModeText;
    for (char c : head) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 128 || byte < 32 || byte == 127)
            return ModeBinary;
    }
    return head.size() < 1024 ? ModeText : ModeBinary;
}

double CSTLFile::UnitScaleFor(const std::vector<CVertex>& points)
{
    if (points.empty())
        return 1.0;
    CVertex low = points.front(), high = points.front();
    for (const CVertex& p : points)
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], p[a]);
            high[a] = std::max(high[a], p[a]);
        }
    const double extent = std::max({high.x - low.x, high.y - low.y, high.z - low.z});
    if (extent < 1.0)
        return 1000.0;   // metres
    if (extent < 10.0)
        return 25.4;     // inches
    return 1.0;
}

void CSTLFile::Read(CTrirep** result)
{
    if (result)
        *result = nullptr;
    if (m_path.empty()) {
        Log(CADMsg_InvalidPath, -1);
        return;
    }
    std::error_code error;
    std::ifstream in(m_path, std::ios::binary);
    if (!std::filesystem::is_regular_file(m_path, error) || !in) {
        Log(CADMsg_CannotOpen, -1);
        return;
    }
    m_data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ReadLoaded(result);
}

void CSTLFile::ReadBytes(std::string bytes, CTrirep** result)
{
    if (result)
        *result = nullptr;
    m_data = std::move(bytes);
    ReadLoaded(result);
}

// A binary file holds exactly its header, its count and that many records.
// Text practically cannot pass for one: it has no zero bytes, so its count
// field would promise at least 0x01010101 records (800 MB), and the file
// would have to be exactly that size.
static bool HoldsExactlyItsBinaryRecords(std::string_view data)
{
    if (data.size() < 84 + 50)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const std::uint64_t n = std::uint64_t(bytes[80]) | (std::uint64_t(bytes[81]) << 8) |
                            (std::uint64_t(bytes[82]) << 16) | (std::uint64_t(bytes[83]) << 24);
    return n > 0 && data.size() == 84 + 50 * n;
}

void CSTLFile::ReadLoaded(CTrirep** result)
{
    mode = DetectFormat(m_data);
    // Some binary writers put the word "vertex" into their header text (a
    // note on vertex colours, say); a file that is exactly a binary file's
    // size is binary all the same.
    if (mode == ModeText && HoldsExactlyItsBinaryRecords(m_data))
        mode = ModeBinary;
    if (mode == 0) {
        Log(CADMsg_UnknownError, -1);
        return;
    }
    auto mesh = std::make_unique<CTrirep>(m_fileName);
    if (mode == ModeBinary)
        ReadBinary(*mesh);
    else
        ReadAscii(*mesh);
    m_chunk.reset();
    m_data.clear();
    ReportProgress(PROGRESS_END, 0);

    if (CurrentCADFileMessages().FirstFatalIndex() >= 0)
        return;
    if (mesh->triangles.empty()) {
        Log(CADMsg_UnknownError, -1);   // nothing to import
        return;
    }
    CleanUp(*mesh);
    if (result)
        *result = mesh.release();
}

void CSTLFile::AddToChunk(const CVertex& p0, const CVertex& p1, const CVertex& p2, const CVertex& normal)
{
    m_chunk->AddFacet(p0, p1, p2, normal);
    ++m_chunkFacets;
    ++m_facetsRead;
}

void CSTLFile::FinishChunk(CTrirep& result)
{
    if (m_chunkFacets == 0)
        return;
    CTrirep& chunk = *m_chunk;
    chunk.RelinkTriangles();
    chunk.flags |= VerticesEvaluated;
    chunk.flags &= ~(BoundsValid | TilesAssigned);
    if (m_scale != 1.0)
        chunk.Scale(CVertex(m_scale, m_scale, m_scale));
    chunk.MergeVertices(1e-6);
    chunk.RemoveDegenerateTriangles();
    chunk.RemoveDuplicateTriangles();
    chunk.MergeNormals();
    result.AppendMesh(&chunk);
    chunk.Clear();
    m_chunkFacets = 0;
}

void CSTLFile::CleanUp(CTrirep& mesh) const
{
    const BoundingBox box = mesh.GetBoundingBox();
    const double diagonal = std::sqrt((box.xmax - box.xmin) * (box.xmax - box.xmin) +
                                      (box.ymax - box.ymin) * (box.ymax - box.ymin) +
                                      (box.zmax - box.zmin) * (box.zmax - box.zmin));
    mesh.MergeVertices(std::min(0.0001 * diagonal, 0.1));
    mesh.RemoveDegenerateTriangles();
    mesh.RemoveDuplicateTriangles();
    mesh.BuildNeighbours();
    mesh.flags |= VerticesEvaluated;
    mesh.ClassifyEdges();
    mesh.flags &= ~(BoundsValid | TilesAssigned);
}

void CSTLFile::ReadBinary(CTrirep& result)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_data.data());
    if (m_data.size() < 84) {
        Log(CADMsg_UnexpectedEnd, 0);
        return;
    }
    const std::uint32_t n = std::uint32_t(bytes[80]) | (std::uint32_t(bytes[81]) << 8) |
                            (std::uint32_t(bytes[82]) << 16) | (std::uint32_t(bytes[83]) << 24);
    if (n == 0 || n > kMaxFacets) {
        Log(CADMsg_MaxTrianglesExceeded, 1);
        return;
    }
    // The facet count must fit the file before anything is made for it.
    if (84 + 50ull * n > m_data.size()) {
        Log(CADMsg_UnexpectedEnd, 1);
        return;
    }
    ReportProgress(PROGRESS_PHASE_LOADCAD, 0);
    ReportProgressText(PROGRESS_DESCRIPTION, fmt::format("Reading file: {}", m_fileName));
    ReportProgress(PROGRESS_RANGE, static_cast<int>(n));

    std::vector<CVertex> points(3 * static_cast<std::size_t>(n));
    std::vector<CVertex> normals(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const unsigned char* record = bytes + 84 + 50 * static_cast<std::size_t>(i);
        CVertex normal(LittleEndianFloat(record), LittleEndianFloat(record + 4), LittleEndianFloat(record + 8));
        for (int k = 0; k < 3; ++k) {
            const unsigned char* p = record + 12 + 12 * k;
            points[3 * std::size_t(i) + std::size_t(k)] =
                CVertex(LittleEndianFloat(p), LittleEndianFloat(p + 4), LittleEndianFloat(p + 8));
        }
        const CVertex& p1 = points[3 * std::size_t(i)];
        const CVertex& p2 = points[3 * std::size_t(i) + 1];
        const CVertex& p3 = points[3 * std::size_t(i) + 2];
        if (!IsFinite(p1) || !IsFinite(p2) || !IsFinite(p3)) {
            Log(CADMsg_UnknownError, static_cast<int>(i) + 2);
            return;
        }
        if (!IsFinite(normal) || normal.SquaredLength() < 1e-12)
            normal = Cross(p2 - p1, p3 - p1);
        const double length = normal.Length();
        if (length >= 1e-20)
            normal *= 1.0 / length;
        normals[i] = normal;
    }
    AddFacets(points, normals, result, true);
}

// The facets of the whole file, judged for their unit on all their points and
// added in chunks.
void CSTLFile::AddFacets(const std::vector<CVertex>& points, const std::vector<CVertex>& normals, CTrirep& result,
                         bool reportProgress)
{
    m_scale = UnitScaleFor(points);
    const std::size_t n = normals.size();
    // Room for a whole chunk only when the file has that many facets: a
    // small file must not pay for lists sized for ten thousand.
    const int room = static_cast<int>(std::min<std::size_t>(n, kChunkFacets));
    m_chunk = std::make_unique<CTrirep>(ReadMeshDesign(), room, 3 * room, room);
    int lastPercent = -1;
    for (std::size_t i = 0; i < n; ++i) {
        AddToChunk(points[3 * i], points[3 * i + 1], points[3 * i + 2], normals[i]);
        if (m_chunkFacets == kChunkFacets)
            FinishChunk(result);
        if (!reportProgress)
            continue;
        const int percent = static_cast<int>((i + 1) * 100 / n);
        if (percent > lastPercent) {
            lastPercent = percent;
            ReportProgressText(PROGRESS_TEXT3, fmt::format("BINARY format. Triangles processed: {}", i + 1));
            ReportProgress(PROGRESS_POS, static_cast<int>(i + 1));
        }
    }
    FinishChunk(result);
}

void CSTLFile::ReadAscii(CTrirep& result)
{
    if (m_data.empty()) {
        Log(CADMsg_UnknownError, -1);
        return;
    }
    ReportProgress(PROGRESS_PHASE_LOADCAD, 0);
    ReportProgressText(PROGRESS_DESCRIPTION, fmt::format("Reading file: {}", m_fileName));
    ReportProgress(PROGRESS_RANGE, static_cast<int>(std::min<std::size_t>(m_data.size(), INT32_MAX)));

    // Text written as UTF-8 by some tools starts with a byte-order mark.
    std::size_t offset = m_data.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    int lineCount = 0;
    int lastPercent = -1;
    std::string_view line;
    auto nextLine = [&]() -> int {   // 1 a line, 0 end of file, -1 a line without characters
        if (offset >= m_data.size())
            return 0;
        if (m_data[offset] == '\0') {
            ++lineCount;
            return -1;
        }
        // Lines end with LF, CR LF or a lone CR (older Mac exports).
        const std::size_t end = m_data.find_first_of("\r\n", offset);
        const std::size_t stop = end == std::string::npos ? m_data.size() : end;
        line = std::string_view(m_data).substr(offset, stop - offset);
        offset = end == std::string::npos ? m_data.size() : end + 1;
        if (end != std::string::npos && m_data[end] == '\r' && offset < m_data.size() && m_data[offset] == '\n')
            ++offset;
        ++lineCount;
        return 1;
    };
    auto readTriple = [&](CLineScanner& scanner, CVertex& v) -> bool {
        for (int a = 0; a < 3; ++a) {
            double value = 0.0;
            const int got = scanner.Number(value);
            if (got <= 0) {
                Log(got == 0 ? CADMsg_StlSyntax : CADMsg_UnknownError, lineCount);
                return false;
            }
            v[a] = value;
        }
        return true;
    };

    // The facets are gathered first: the unit is judged on the whole model,
    // as for binary files, not on whatever part of it comes first.
    std::vector<CVertex> points;
    std::vector<CVertex> normals;
    std::size_t facets = 0;
    CVertex normal;
    std::array<CVertex, 3> corners{};
    bool newCorners = false;   // an "outer loop" since the last facet
    bool reading = true;
    while (reading) {
        const int got = nextLine();
        if (got == 0)
            break;
        if (got < 0) {
            Log(CADMsg_UnexpectedEnd, lineCount);
            break;
        }
        const int percent = static_cast<int>(static_cast<double>(offset) * 100.0 / static_cast<double>(m_data.size()));
        if (percent > lastPercent) {
            lastPercent = percent;
            ReportProgressText(PROGRESS_TEXT3, fmt::format("ASCII format. Triangles processed: {}", facets));
            ReportProgress(PROGRESS_POS, static_cast<int>(std::min<std::size_t>(offset, INT32_MAX)));
        }
        // Blank lines (between solids, at the end of the file) hold nothing
        // to read; they do not end the reading.
        if (std::all_of(line.begin(), line.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }))
            continue;
        CLineScanner scanner(line);
        std::string keyword;
        static constexpr std::array<const char*, 8> kKeywords{"SOLID",   "FACET",    "OUTER",    "VERTEX",
                                                               "ENDLOOP", "ENDFACET", "ENDSOLID", "END"};
        do {
            if (!scanner.Keyword(keyword)) {
                Log(CADMsg_StlSyntax, lineCount);
                reading = false;
                break;
            }
        } while (std::find_if(kKeywords.begin(), kKeywords.end(),
                              [&](const char* k) { return keyword == k; }) == kKeywords.end());
        if (!reading)
            break;

        if (keyword == "SOLID" || keyword == "ENDLOOP" || keyword == "ENDFACET") {
            scanner.Word();
        } else if (keyword == "FACET") {
            scanner.Word();
            reading = readTriple(scanner, normal);
        } else if (keyword == "VERTEX") {
            CVertex vertex;
            scanner.Word();
            reading = readTriple(scanner, vertex);
        } else if (keyword == "OUTER") {
            for (CVertex& corner : corners) {
                const int more = nextLine();
                if (more <= 0) {
                    Log(more < 0 ? CADMsg_UnexpectedEnd : CADMsg_StlSyntax, lineCount);
                    reading = false;
                    break;
                }
                CLineScanner vertexLine(line);
                vertexLine.Word();
                if (!readTriple(vertexLine, corner)) {
                    reading = false;
                    break;
                }
            }
            newCorners = reading;
        }
        if (!reading)
            break;

        // "endsolid" ends one solid only: every solid of the file is read,
        // also after an empty one.
        // A facet without corners of its own would repeat the last one (a
        // duplicate the clean-up drops); it is not kept, so that a file of
        // bare "endfacet" lines cannot grow the lists ten times its size.
        if (keyword == "ENDFACET" && newCorners) {
            newCorners = false;
            points.insert(points.end(), corners.begin(), corners.end());
            normals.push_back(normal);
            if (++facets > kMaxFacets)
                break;
        } else if (keyword == "END") {
            break;
        }
    }
    AddFacets(points, normals, result, false);
}

// ---- writing ----------------------------------------------------------------------------

std::string CSTLFile::FormatNumber(double x) const
{
    const double r = x < 0.0 ? std::trunc(x - 0.5) : std::trunc(x + 0.5);
    const bool integral = std::abs(r) < 2147483647.0 &&
                          (precision == 0 ? x == r : std::abs(x - r) < tolerance);
    std::string text;
    bool fromG = false;
    if (integral) {
        text = fmt::format("{}", static_cast<long long>(r));
    } else {
        text = precision == 0 ? fmt::sprintf("%G", x) : fmt::sprintf("%.*G", precision, x);
        fromG = true;
    }
    if (forceDecimalPoint && text.find('.') == std::string::npos) {
        const auto e = text.find('E');
        if (fromG && e != std::string::npos)
            text.insert(e, ".");
        else
            text += '.';
    }
    return text.substr(0, 30);
}

void CSTLFile::WriteText(std::string_view piece, std::string& out)
{
    const bool endsLine = !piece.empty() && piece.back() == '\n';
    const std::string_view text = endsLine ? piece.substr(0, piece.size() - 1) : piece;
    const bool fits = m_line.size() + text.size() <= 80;
    if (fits)
        m_line += text;
    if (!fits || endsLine) {
        out += m_line;
        out += "\r\n";
        m_line.clear();
        if (!fits)
            m_line.assign(text.substr(0, 80));   // a longer piece (a long name) is cut
    }
}

void CSTLFile::WriteTriple(const CVertex& v, std::string& out)
{
    WriteText(FormatNumber(v.x) + " ", out);
    WriteText(FormatNumber(v.y) + " ", out);
    WriteText(FormatNumber(v.z) + "\n", out);
}

void CSTLFile::WriteMesh(const CTrirep& mesh, std::string& out)
{
    if (mesh.triangles.empty())
        return;
    const std::string name = mesh.GetName().empty() ? std::string("name") : mesh.GetName();
    if (mode == ModeText)
        WriteText("solid " + name + "\n", out);
    // A surface's mesh may not have its 3D vertices yet: its corners are
    // then taken from the surface at their (u, v) points. Only the kept
    // triangles are written, as many as the binary header counts.
    const bool fromSurface = mesh.surface && !(mesh.flags & VerticesEvaluated);
    for (const CTripel& triangle : mesh.triangles) {
        if (!triangle.kept)
            continue;
        std::array<CVertex, 3> p;
        for (int k = 0; k < 3; ++k) {
            const std::size_t corner = static_cast<std::size_t>(k);
            if (fromSurface) {
                const int index = triangle.uvIndex[corner];
                if (index >= 0 && index < static_cast<int>(mesh.uvPoints.size())) {
                    const CVertex& uv = mesh.uvPoints[static_cast<std::size_t>(index)];
                    p[corner] = mesh.surface->PointAt(uv.x, uv.y);
                }
                continue;
            }
            const int index = triangle.vertexIndex[corner];
            p[corner] = index >= 0 && index < static_cast<int>(mesh.vertices.size())
                            ? mesh.vertices[static_cast<std::size_t>(index)]
                            : CVertex();
        }
        CVertex normal = Cross(p[1] - p[0], p[2] - p[0]);
        if (normal.Length() >= 1e-20)
            normal *= 1.0 / normal.Length();
        if (mode == ModeBinary) {
            for (const CVertex& v : {normal, p[0], p[1], p[2]}) {
                AppendFloat(out, v.x);
                AppendFloat(out, v.y);
                AppendFloat(out, v.z);
            }
            AppendLittleEndian(out, 10, 2);
        } else {
            WriteText("facet normal ", out);
            WriteTriple(normal, out);
            WriteText("outer loop\n", out);
            for (const CVertex& v : p) {
                WriteText("vertex ", out);
                WriteTriple(v, out);
            }
            WriteText("endloop\n", out);
            WriteText("endfacet\n", out);
        }
    }
    if (mode == ModeText)
        WriteText("endsolid " + name + "\n", out);
}

bool CSTLFile::WriteTree(const CGeo* entity, std::string& out)
{
    if (!entity)
        return true;
    if (const auto* mesh = dynamic_cast<const CTrirep*>(entity)) {
        WriteMesh(*mesh, out);
    } else if (entity->IsSurface()) {
        if (const CTrirep* cached = entity->GetTrirep())
            WriteMesh(*cached, out);
    } else if (const auto* group = dynamic_cast<const CGroupArray*>(entity)) {
        for (int i = 0; i < group->GetSize(); ++i)
            if (!WriteTree(group->GetAt(i), out))
                return false;
    } else if (const auto* solid = dynamic_cast<const CMSBO*>(entity)) {
        return WriteTree(&solid->faces, out);
    }
    return true;
}

bool CSTLFile::Render(const CGeo* geometry, std::string& out)
{
    out.clear();
    m_line.clear();
    const int count = geometry ? geometry->CountActiveTriangles() : 0;
    if (count <= 0) {
        Log(CADMsg_GeometryEmpty, -1);
        return false;
    }
    if (mode == ModeBinary) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char date[32] = {};
        std::strftime(date, sizeof date, "%d.%m.%Y", &local);
        std::string header = fmt::format("{}, V{}, {}", m_fileName, GetProductIdentity().versionText, date);
        header.resize(80, '\0');
        out += header;
        AppendLittleEndian(out, static_cast<std::uint32_t>(count), 4);
    }
    return WriteTree(geometry, out);
}

bool CSTLFile::Write(const CGeo* geometry)
{
    std::string bytes;
    if (!Render(geometry, bytes))
        return false;
    if (m_path.empty()) {
        Log(CADMsg_InvalidPath, -1);
        return false;
    }
    if (!WriteFileReplacing(m_path, bytes)) {
        Log(CADMsg_CannotOpen, -1);
        return false;
    }
    return true;
}
