// EDX writer: groups with their names, curves as UT1024 Bezier segment
// chains, surfaces as UT1042 Bezier patch nets with their trim loops, name
// and colour index. Lines of at most 80 characters; a piece of text is never
// split across lines except a quoted name, which is closed at the line end
// and opened again on the next line.
#include "Lumo_Interface/edx/CEdxFile.h"

#include "Lumo_Basic/log/Log.h"
#include "Lumo_Interface/edx/EdxText.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/FileReplace.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/curves/CCseg.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CBezSurf.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

namespace {

// Curves and surfaces converted to Bezier form for writing.
constexpr double kCurveToBezierTolerance = 0.001;
constexpr double kNurbsSurfaceRelativeTolerance = 0.001;
constexpr double kPlaneToBezierTolerance = 0.01;
constexpr int kMaxWrittenDegree = 15;

double LargestEdge(const BoundingBox& box)
{
    const double e = std::max({box.xmax - box.xmin, box.ymax - box.ymin, box.zmax - box.zmin});
    return e > 0.0 ? e : 0.0;
}

bool AllFinite(const std::vector<CVertex>& points)
{
    return std::all_of(points.begin(), points.end(), [](const CVertex& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    });
}

} // namespace

// ---- whole file ------------------------------------------------------------------------------

bool CEdxFile::WriteGeometry(const CGeo* group)
{
    if (!group || group->CountLeaves() == 0) {
        CurrentCADFileMessages().Add(m_path, CADMsg_GeometryEmpty);
        return false;
    }
    if (m_path.empty()) {
        CurrentCADFileMessages().Add(m_path, CADMsg_InvalidPath);
        return false;
    }
    std::string text;
    if (!Render(group, text)) {
        CurrentCADFileMessages().Add(m_path, CADMsg_UnknownFileError);
        return false;
    }
    // Beside the target and renamed over it when complete.
    if (!WriteFileReplacing(m_path, text)) {
        CurrentCADFileMessages().Add(m_path, CADMsg_CannotOpen);
        return false;
    }
    return true;
}

bool CEdxFile::Render(const CGeo* group, std::string& out)
{
    out.clear();
    if (!group || group->CountLeaves() == 0)
        return false;
    m_output.clear();
    m_lineBuffer.clear();
    bool ok = false;
    try {
        ok = WriteEntity(group, 0);
    } catch (const std::exception& e) {
        // A conversion the kernel refused: no half-written file.
        WriteLog(LOG_WARNING, fmt::format("EDX export of {} failed: {}", m_fileName, e.what()));
        ok = false;
    }
    if (!m_lineBuffer.empty())
        EndLine();
    if (ok)
        out.swap(m_output);
    m_output.clear();
    return ok;
}

// ---- entities ----------------------------------------------------------------------------------

bool CEdxFile::WriteEntity(const CGeo* entity, int depth)
{
    if (!entity || !entity->IsVisible())
        return true;
    if (entity->IsGroup()) {
        const auto* group = dynamic_cast<const CGroupArray*>(entity);
        return !group || WriteGroup(*group, depth);
    }
    if (entity->IsSpline()) {
        if (const auto* chain = dynamic_cast<const CCseg*>(entity))
            return WriteCurve(*chain);
        if (entity->IsNurbsCurve()) {
            std::unique_ptr<CGeo> bezier(entity->ToBezier(kCurveToBezierTolerance));
            if (const auto* chain = dynamic_cast<const CCseg*>(bezier.get()))
                return WriteCurve(*chain);
        }
        return true; // other spline kinds are not written
    }
    if (const auto* edge = dynamic_cast<const CEdge*>(entity); edge && entity->IsEdge()) {
        std::unique_ptr<CCseg> line(CCseg::FromLine(edge->start, edge->end));
        if (!line)
            return true;
        line->SetColor(entity->GetColor());
        return WriteCurve(*line);
    }
    if (entity->IsCircle())
        return true;
    if (const auto* mesh = dynamic_cast<const CTrirep*>(entity); mesh && entity->IsTrirep()) {
        const auto vertex = [&](int i) -> const CVertex* {
            return i >= 0 && std::size_t(i) < mesh->vertices.size() ? &mesh->vertices[std::size_t(i)] : nullptr;
        };
        for (const CTripel& t : mesh->triangles) {
            const CVertex* a = vertex(t.vertexIndex[0]);
            const CVertex* b = vertex(t.vertexIndex[1]);
            const CVertex* c = vertex(t.vertexIndex[2]);
            if (!t.kept || !a || !b || !c)
                continue;
            CBezSurf triangle(*a, *b, *c, "Tri");
            triangle.SetColor(mesh->GetColor());
            if (!WriteSurface(triangle))
                return false;
        }
        return true;
    }
    if (entity->IsSurface()) {
        switch (entity->GetType()) {
        case GT_BEZSURF:
            if (const auto* surface = dynamic_cast<const CBezSurf*>(entity))
                return WriteSurface(*surface);
            return true;
        case GT_NURBSSURF:
        case GT_NURBSSURF_RATIONAL:
        case GT_PLANESURF: {
            const double tolerance = entity->GetType() == GT_PLANESURF
                                         ? kPlaneToBezierTolerance
                                         : kNurbsSurfaceRelativeTolerance * LargestEdge(entity->GetBoundingBox());
            std::unique_ptr<CGeo> bezier(entity->ToBezier(tolerance));
            if (const auto* surface = dynamic_cast<const CBezSurf*>(bezier.get())) {
                if (surface->GetColor() != entity->GetColor() || surface->GetName() != entity->GetName()) {
                    CBezSurf named(*surface);
                    named.SetColor(entity->GetColor());
                    named.SetName(entity->GetName());
                    return WriteSurface(named);
                }
                return WriteSurface(*surface);
            }
            return true;
        }
        default:
            return true;
        }
    }
    return true;
}

bool CEdxFile::WriteGroup(const CGroupArray& group, int depth)
{
    const auto& members = group.GetMembers();
    if (std::none_of(members.begin(), members.end(), [](const CGeo* m) { return m != nullptr; }))
        return true;
    // The group given to the writer is itself written as a group, inside the
    // group the reader makes of the file: each group lies one level deeper
    // in the file than in the tree. A group the reader would refuse there
    // (a tree read from a file at the nesting limit) gives its members to
    // the group around it, so that the file reads back whole.
    if (depth + 1 >= kMaxDepth) {
        for (const CGeo* member : members)
            if (!WriteEntity(member, depth))
                return false;
        return true;
    }
    if (!WriteText("{0:") || !WriteName(group.GetName()) || !WriteText(","))
        return false;
    for (const CGeo* member : members)
        if (!WriteEntity(member, depth + 1))
            return false;
    return WriteText("}");
}

bool CEdxFile::WriteCurve(const CCseg& curve)
{
    const std::vector<CVertex>& points = curve.controlPoints.elements;
    const std::size_t segments = curve.order.GetSize();
    // A chain whose points do not match its degrees would not read back.
    if (segments == 0 || points.size() != std::size_t(curve.order.SumOfOrders()) + 1 || !AllFinite(points))
        return true;
    std::vector<int> degrees;
    for (std::uint8_t d : curve.order.orders) {
        if (d < 1 || d > kMaxWrittenDegree)
            return true;
        degrees.push_back(d);
    }
    return WriteText("{0:UT1024,") && WritePointRow(points.data(), points.size()) && WriteText(",") &&
           WriteOrders(degrees) && WriteText("}");
}

bool CEdxFile::WriteSurface(const CBezSurf& surface)
{
    CBezSurf work(surface);
    work.TrimLoopsToPatchParams();
    work.EqualizeColumnDegreesU();
    work.EqualizeRowDegreesV();
    if (work.ClassifyTrimLoops() == TRIM_NONE)
        work.ResetTrim();
    if (work.nu <= 0 || work.nv <= 0 || work.patchNet.GetColumns() != std::uint32_t(work.nu) ||
        work.patchNet.GetRows() != std::uint32_t(work.nv))
        return true;

    std::vector<int> degreesU;
    std::vector<int> degreesV;
    for (int i = 0; i < work.nu; ++i)
        degreesU.push_back(work.GetPatchDegreeU(i, 0));
    for (int j = 0; j < work.nv; ++j)
        degreesV.push_back(work.GetPatchDegreeV(0, j));
    const auto usable = [](int d) { return d >= 1 && d <= kMaxWrittenDegree; };
    if (!std::all_of(degreesU.begin(), degreesU.end(), usable) ||
        !std::all_of(degreesV.begin(), degreesV.end(), usable))
        return true;
    const CMatrix2D<CVertex> net = work.GetControlNet();
    if (!AllFinite(net.elements))
        return true;

    if (!WriteText("{0:UT1042,") || !WriteText("{0:"))
        return false;
    const std::uint32_t rows = net.GetRows();
    for (std::uint32_t r = 0; r < rows; ++r) {
        if (!WritePointRow(&net.elements[std::size_t(r) * net.columns], net.columns) ||
            !WriteText(r + 1 < rows ? "," : "}"))
            return false;
    }
    if (!WriteText(",") || !WriteOrders(degreesU) || !WriteText(",") || !WriteOrders(degreesV) ||
        !WriteText(","))
        return false;
    CVertexMatrix loops;
    if (work.trimLoops)
        for (const CVertexArray& loop : work.trimLoops->Rows())
            if (loop.GetSize() >= 2)
                loops.Add(loop);
    if (loops.IsEmpty()) {
        work.ResetTrim();
        loops = *work.trimLoops;
    }
    if (!WriteTrimLoops(loops) || !WriteText(",{") || !WriteName(work.GetName()) || !WriteText(",3:}"))
        return false;
    const int color = NearestColorIndex(work.GetColor());
    if (color > 0 && !WriteText(fmt::sprintf(",8:{1:4:%d}", color)))
        return false;
    return WriteText("}");
}

// ---- text --------------------------------------------------------------------------------------

bool CEdxFile::WriteText(std::string_view piece)
{
    std::string rest;
    while (m_lineBuffer.size() + piece.size() > kLineWidth) {
        const std::size_t fits = m_lineBuffer.size() < kLineWidth - 1 ? kLineWidth - 1 - m_lineBuffer.size() : 0;
        if (!piece.empty() && piece.front() == '"' && fits > 1) {
            // Part of the name on this line, closed; reopened on the next.
            m_lineBuffer.append(piece.substr(0, fits));
            m_lineBuffer.push_back('"');
            EndLine();
            rest = "\"" + std::string(piece.substr(fits));
            piece = rest;
        } else if (!m_lineBuffer.empty()) {
            EndLine();
        } else {
            break; // longer than a line of its own: it stays whole
        }
    }
    m_lineBuffer.append(piece);
    return true;
}

void CEdxFile::EndLine()
{
    m_output.append(m_lineBuffer);
    m_output.append("\r\n");
    m_lineBuffer.clear();
}

bool CEdxFile::WriteName(const std::string& name)
{
    std::string bytes = Utf8ToAnsi(name);
    // A quote would end the name early and a line end breaks it; the reader
    // keeps no more than this many characters.
    for (char& c : bytes) {
        if (c == '"')
            c = '\'';
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    }
    if (bytes.size() > kMaxWrittenName)
        bytes.resize(kMaxWrittenName);
    return WriteText("\"" + bytes + "\"");
}

bool CEdxFile::WritePointRow(const CVertex* points, std::size_t count)
{
    if (!WriteText("{0:"))
        return false;
    if (count == 0)
        return WriteText("}");
    for (std::size_t i = 0; i < count; ++i) {
        const double values[3] = {points[i].x, points[i].y, points[i].z};
        if (!WritePoint(values, 3, i + 1 < count ? "," : "}"))
            return false;
    }
    return true;
}

std::string CEdxFile::FormatNumber(double value) const
{
    // Integers within the tolerance as integers (halves away from zero).
    if (std::fabs(value) < 9.0e15) {
        const long long nearest = std::llround(value);
        if (nearest != 0 && std::fabs(value - double(nearest)) <= integerTolerance)
            return fmt::format("{}", nearest);
    }
    const int digits = std::clamp(precisionDigits, 0, 17);
    return digits > 0 ? fmt::sprintf("%.*G", digits, value) : fmt::sprintf("%G", value);
}

bool CEdxFile::WritePoint(const double* values, int n, std::string_view separator)
{
    // Trailing components within the tolerance of zero are left out.
    int k = n;
    while (k > 0 && std::fabs(values[k - 1]) <= integerTolerance)
        --k;
    std::string piece = ".(";
    for (int i = 0; i < k; ++i) {
        if (i > 0)
            piece += ',';
        piece += FormatNumber(values[i]);
    }
    piece += ')';
    piece += separator;
    return WriteText(piece);
}

bool CEdxFile::WriteOrders(const std::vector<int>& degrees)
{
    if (!WriteText("{"))
        return false;
    for (std::size_t i = 0; i < degrees.size(); ++i)
        if (!WriteText(fmt::format("{}{}", degrees[i], i + 1 < degrees.size() ? "," : "")))
            return false;
    return WriteText("}");
}

bool CEdxFile::WriteTrimLoops(const CVertexMatrix& loops)
{
    if (!WriteText("{{0:UT1034,"))
        return false;
    for (int l = 0; l < loops.GetSize(); ++l) {
        const CVertexArray& loop = loops[l];
        if (l > 0 && !WriteText(",0,"))
            return false;
        // Written in reverse order; the reader orients loops itself.
        for (int i = loop.GetSize() - 1; i >= 0; --i) {
            const double uv[2] = {loop[i].x, loop[i].y};
            if (!WritePoint(uv, 2, i > 0 ? "," : ""))
                return false;
        }
    }
    return WriteText("},6:}");
}
