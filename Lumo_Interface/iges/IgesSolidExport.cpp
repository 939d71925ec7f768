// Solids as IGES manifold solid B-rep objects: the 186 over one shell (514)
// of faces (510), each face's loops (508) of edge uses with their
// parameter-space curves (106), the edge list (504) of the edge curves and
// the vertex lists (502).
#include "Lumo_Interface/iges/CIGSFile.h"
#include "Lumo_Interface/iges/IgesWriterScopes.h"

#include "geometry/core/CMSBO.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CPlaneSurf.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include <fmt/format.h>

using iges_writer::CCounterRaise;
using iges_writer::CValueScope;

namespace {

// The comparison in VertexIndex is inclusive and uses model units, so a distance of exactly this
// value still counts as the same vertex.
constexpr double kSameVertex = 1e-6;

// Index (from 1) of the point in the list, appended when no listed point is
// within kSameVertex.
int VertexIndex(std::vector<CVertex>& list, const CVertex& p)
{
    // The first match wins, not the nearest. Indices already handed out stay valid because points
    // are only appended. With edges (0,0,0)-(1,0,0) and (1,0,0)-(1,1,0), the calls return 1, 2, 2,
    // 3 and the list ends with three points.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (Distance(list[i], p) <= kSameVertex)
            return static_cast<int>(i) + 1;
    list.push_back(p);
    return static_cast<int>(list.size());
}

// A plane face as a bilinear patch over its parameter rectangle, so that the
// loops keep one parameter space in every reader; null for other surfaces.
std::unique_ptr<CNurbsSurf> PlaneAsPatch(const CSurface& surface)
{
    const auto* plane = dynamic_cast<const CPlaneSurf*>(&surface);
    if (!plane)
        return nullptr;
    const BoundingRect r = plane->GetParamRange();
    // Corner order matters: x runs first, then y. WriteLoop rescales its points to 0..1 on the
    // assumption that the patch starts at (xmin, ymin).
    return std::make_unique<CNurbsSurf>(plane->PointAt(r.xmin, r.ymin), plane->PointAt(r.xmax, r.ymin),
                                        plane->PointAt(r.xmin, r.ymax), plane->PointAt(r.xmax, r.ymax),
                                        plane->GetName());
}

} // namespace

bool CIGSFile::WriteSolid(const CMSBO& solid)
{
    // Entities are written from the bottom up, since a parent's record needs the numbers of its
    // children. Each Write method leaves its own number in lastEntity, which must be copied before
    // the next entity is written.
    int shell = 0;
    {
        // The scope closes before the 186 begins, so the raised dependency covers the shell and
        // what lies below it, but not the solid itself.
        CCounterRaise dependent(physicalDependency);
        if (!WriteShell(solid))
            return false;
        shell = lastEntity;
    }
    CValueScope topLevel(hierarchy, 1);
    BeginEntity(186);
    return WriteToken(fmt::format("186,{},1,0;\n", shell)) && WriteDirectoryEntry();
}

bool CIGSFile::WriteShell(const CMSBO& solid)
{
    int vertexList = 0, edgeList = 0;
    // Both lists come before the faces because the loops point into them. A list number of 0 means
    // the solid has no such members, which is not a failure here; WriteLoop fails later if a use
    // needs the absent list.
    if (!WriteVertexMembers(solid, vertexList) || !WriteEdgeList(solid, edgeList))
        return false;
    std::vector<int> faces;
    for (int f = 0; f < solid.faces.GetSize(); ++f) {
        if (!WriteFace(solid, f, vertexList, edgeList))
            return false;
        faces.push_back(lastEntity);
    }
    if (faces.empty())
        return false;
    CValueScope shellLevel(hierarchy, 1);
    BeginEntity(514);
    // For the 514, form 1 is a closed shell and form 2 an open one.
    entryForm = solid.openShell ? 2 : 1;
    if (!WriteToken(fmt::format("514,{},", faces.size())))
        return false;
    // Each face is followed by its orientation flag, here 1. Faces 21 and 35 give
    // "514,2,21,1,35,1;".
    for (std::size_t i = 0; i < faces.size(); ++i)
        if (!WriteInteger(faces[i], ',') || !WriteInteger(1, i + 1 < faces.size() ? ',' : ';'))
            return false;
    return WriteDirectoryEntry();
}

bool CIGSFile::WriteVertexList(const std::vector<CVertex>& points)
{
    BeginEntity(502);
    entryForm = 1;
    if (!WriteToken(fmt::format("502,{},", points.size())))
        return false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double v[3] = {points[i].x, points[i].y, points[i].z};
        if (!WriteReals(v, 3, i + 1 < points.size() ? ',' : ';'))
            return false;
    }
    return WriteDirectoryEntry();
}

bool CIGSFile::WriteVertexMembers(const CMSBO& solid, int& vertexList)
{
    vertexList = 0;
    // Coinciding points are kept apart on purpose, unlike in WriteEdgeList: loops address this
    // list by vertex member number, so merging two points would shift the later ones.
    std::vector<CVertex> points;
    for (int i = 0; i < solid.edgesAndVertices.GetSize(); ++i)
        if (const CGeo* member = solid.edgesAndVertices.GetAt(i); member && member->IsVertex())
            points.push_back(member->GetStartPoint());
    if (points.empty())
        return true;
    if (!WriteVertexList(points))
        return false;
    vertexList = lastEntity;
    return true;
}

bool CIGSFile::WriteEdgeList(const CMSBO& solid, int& edgeList)
{
    edgeList = 0;
    struct SEdge {
        int curve, start, end;
    };
    std::vector<SEdge> edges;
    // These are the end points of the edges, merged by VertexIndex and written as a 502 of their
    // own, separate from the list made by WriteVertexMembers.
    std::vector<CVertex> ends;
    {
        CCounterRaise dependent(physicalDependency);
        CValueScope edgeLevel(hierarchy, 1);
        for (int i = 0; i < solid.edgesAndVertices.GetSize(); ++i) {
            const CGeo* member = solid.edgesAndVertices.GetAt(i);
            if (!member || member->IsVertex())
                continue;
            // The loops name curves by their place: a curve left out would shift the rest.
            if (!WriteEntity(member))
                return false;
            // The braces evaluate from left to right, so lastEntity is still the curve just
            // written. A curve that starts and ends at one point gets the same index twice.
            edges.push_back({lastEntity, VertexIndex(ends, member->GetStartPoint()), VertexIndex(ends, member->GetEndPoint())});
        }
        if (edges.empty())
            return true;
        if (!WriteVertexList(ends))
            return false;
    }
    // Must be read before the 504 is written, as it holds the number of the end point list. An
    // edge with curve 41 from vertex 1 to vertex 2 of list 57 becomes "41,57,1,57,2".
    const int list = lastEntity;
    CValueScope edgeUse(useFlag, 5);
    CValueScope edgeLevel(hierarchy, 1);
    BeginEntity(504);
    entryForm = 1;
    if (!WriteToken(fmt::format("504,{},", edges.size())))
        return false;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const bool last = i + 1 == edges.size();
        if (!WriteToken(fmt::format("{},{},{},{},", edges[i].curve, list, edges[i].start, list)) ||
            !WriteInteger(edges[i].end, last ? ';' : ','))
            return false;
    }
    if (!WriteDirectoryEntry())
        return false;
    edgeList = lastEntity;
    return true;
}

bool CIGSFile::WriteFace(const CMSBO& solid, int face, int vertexList, int edgeList)
{
    const auto* surface = dynamic_cast<const CSurface*>(solid.faces.GetAt(face));
    if (!surface)
        return false;
    // The choice of patch must agree with the unitSquare test in WriteLoop, or the loop curves
    // would be in another parameter space than the base surface.
    const std::unique_ptr<CNurbsSurf> patch = PlaneAsPatch(*surface);
    int base = 0;
    {
        CCounterRaise dependent(physicalDependency);
        if (!WriteBaseSurface(patch ? *patch : *surface))
            return false;
        base = lastEntity;
    }
    // The trim loops only supply the count here; WriteLoop takes the contents of each loop from
    // the solid's edge uses.
    const int loopCount = surface->trimLoops ? surface->trimLoops->GetSize() : 0;
    std::vector<int> loops;
    for (int l = 0; l < loopCount; ++l) {
        CCounterRaise dependent(physicalDependency);
        if (!WriteLoop(solid, face, l, vertexList, edgeList))
            return false;
        loops.push_back(lastEntity);
    }
    return WriteFaceEntity(base, loops);
}

bool CIGSFile::WriteFaceEntity(int base, const std::vector<int>& loops)
{
    CValueScope faceLevel(hierarchy, 1);
    BeginEntity(510);
    // The final 1 declares the first loop to be the outer boundary, so loop 0 has to be that one.
    // Base 9 with loops 15 and 19 gives "510,9,2,1,15,19;".
    if (!WriteToken(fmt::format("510,{},{},1", base, loops.size())))
        return false;
    for (int pointer : loops)
        if (!WriteToken(fmt::format(",{}", pointer)))
            return false;
    return WriteToken(";\n") && WriteDirectoryEntry();
}

bool CIGSFile::WriteLoop(const CMSBO& solid, int face, int loop, int vertexList, int edgeList)
{
    const auto* surface = dynamic_cast<const CSurface*>(solid.faces.GetAt(face));
    const BoundingRect range = surface ? surface->GetParamRange() : BoundingRect();
    const bool unitSquare = surface && dynamic_cast<const CPlaneSurf*>(surface);
    // One edge use per run of uses of the same member; the run's polylines follow each other.
    struct SUse {
        int member;
        bool forward;
        CVertexArray polyline;
    };
    std::vector<SUse> uses;
    // Uses are taken in table order, so the table must hold those of one loop in the order in
    // which the boundary is walked.
    for (const CMSBO::SEdgeUse& use : solid.edgeUses) {
        if (use.face != face || use.loop != loop)
            continue;
        if (use.polylineRow < 0 || use.polylineRow >= solid.parameterPolylines.GetSize() ||
            !solid.MemberByNumber(use.member))
            return false;
        const CVertexArray& piece = solid.parameterPolylines[use.polylineRow];
        // Only neighbouring uses of the same member are joined, and the run takes its direction
        // from its first use.
        if (uses.empty() || uses.back().member != use.member)
            uses.push_back({use.member, (use.flags & CMSBO::kUseForward) != 0, CVertexArray()});
        for (const CVertex& p : piece) {
            CVertex q = p;
            if (unitSquare) {
                // Maps the plane's own range to the 0..1 range of the patch: with x from 10 to 30,
                // a point at 15 becomes 0.25.
                q.x = (p.x - range.xmin) / (range.xmax - range.xmin);
                q.y = (p.y - range.ymin) / (range.ymax - range.ymin);
            }
            CVertexArray& out = uses.back().polyline;
            // Drops a point that exactly repeats the previous one, as happens where two pieces of
            // a run meet.
            if (out.IsEmpty() || Distance(out.Last(), q) > 0.0)
                out.Add(q);
        }
    }
    if (uses.empty())
        return false;
    // The curves are all written first and their numbers collected, because the 508 record can
    // only begin once they are known.
    std::vector<int> values;
    for (const SUse& use : uses) {
        // The sign of the member number selects the list: negative for a vertex, otherwise an
        // edge. Its absolute value is the place in that list, counted from 1.
        const bool vertex = use.member < 0;
        const int list = vertex ? vertexList : edgeList;
        if (list == 0)
            return false;
        int curve = 0;
        {
            CValueScope parametric(useFlag, 5);
            if (!WriteCopiousData(11, use.polyline))
                return false;
            curve = lastEntity;
        }
        // Seven values per use: type, list, index, direction, number of parameter curves, a flag
        // for that curve, and the curve. Member -2 used forward, with vertex list 33 and curve 60,
        // gives 1,33,2,1,1,1,60.
        values.insert(values.end(), {vertex ? 1 : 0, list, std::abs(use.member), use.forward ? 1 : 0, 1, 1, curve});
    }
    CValueScope loopLevel(hierarchy, 1);
    BeginEntity(508);
    if (!WriteToken(fmt::format("508,{},", uses.size())))
        return false;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!WriteInteger(values[i], i + 1 < values.size() ? ',' : ';'))
            return false;
    return WriteDirectoryEntry();
}
