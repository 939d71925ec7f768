// Groups of surfaces that close into bodies (a product with its caps) as
// IGES manifold solid B-rep objects: one vertex list (502) and one edge list
// (504) that every face's loops (508) refer to, so that neighbouring faces
// share their edges; faces (510) on the surfaces as they are, a closed
// shell (514) with each face's orientation, and the 186 over it. The loops
// name their edges in model space only (no parameter-space curves): the
// edges are exact, and a reader that wants the curves on the surface
// projects them.
#include "Lumo_Interface/front/CBodyTopology.h"
#include "Lumo_Interface/iges/CIGSFile.h"
#include "Lumo_Interface/iges/IgesWriterScopes.h"

#include "geometry/core/CGroupArray.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CSurface.h"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

using iges_writer::CCounterRaise;
using iges_writer::CValueScope;

int CIGSFile::WriteClosedBodies(const CGroupArray& group, std::vector<int>& solids)
{
    std::vector<const CSurface*> surfaces;
    for (int i = 0; i < group.GetSize(); ++i) {
        const CGeo* member = group.GetAt(i);
        if (!member || !member->IsSurface() || !member->IsVisible())
            return 0;
        surfaces.push_back(static_cast<const CSurface*>(member));
    }
    if (surfaces.size() < 2)
        return 0;
    const CBodyTopology topology(surfaces);
    if (topology.Components().empty())
        return 0;
    for (const CBodyTopology::SComponent& component : topology.Components())
        if (!component.closed)
            return 0;

    int vertexList = 0;
    std::vector<int> curves;
    {
        CCounterRaise dependent(physicalDependency);
        CValueScope level(hierarchy, 1);
        if (!WriteVertexList(topology.Vertices()))
            return -1;
        vertexList = lastEntity;
        for (const CBodyTopology::SEdge& edge : topology.Edges()) {
            const std::unique_ptr<CCseg> curve(
                CCseg::FromBezierPoints(edge.points, static_cast<int>(edge.points.size()) - 1));
            if (!curve || !WriteSpline(*curve))
                return -1;
            curves.push_back(lastEntity);
        }
    }
    int edgeList = 0;
    {
        CCounterRaise dependent(physicalDependency);
        CValueScope edgeUse(useFlag, 5);
        CValueScope level(hierarchy, 1);
        BeginEntity(504);
        entryForm = 1;
        if (!WriteToken(fmt::format("504,{},", curves.size())))
            return -1;
        for (std::size_t e = 0; e < curves.size(); ++e) {
            const CBodyTopology::SEdge& edge = topology.Edges()[e];
            if (!WriteToken(fmt::format("{},{},{},{},", curves[e], vertexList, edge.start + 1, vertexList)) ||
                !WriteInteger(edge.end + 1, e + 1 < curves.size() ? ',' : ';'))
                return -1;
        }
        if (!WriteDirectoryEntry())
            return -1;
        edgeList = lastEntity;
    }
    for (const CBodyTopology::SComponent& component : topology.Components()) {
        std::vector<std::pair<int, bool>> faces;
        {
            CCounterRaise dependent(physicalDependency);
            for (const int f : component.faces) {
                const CBodyTopology::SFace& face = topology.Faces()[static_cast<std::size_t>(f)];
                if (!WriteTopologyFace(face, vertexList, edgeList))
                    return -1;
                faces.emplace_back(lastEntity, face.sameSense);
            }
            CValueScope level(hierarchy, 1);
            BeginEntity(514);
            entryForm = 1;
            if (!WriteToken(fmt::format("514,{},", faces.size())))
                return -1;
            for (std::size_t i = 0; i < faces.size(); ++i)
                if (!WriteInteger(faces[i].first, ',') ||
                    !WriteInteger(faces[i].second ? 1 : 0, i + 1 < faces.size() ? ',' : ';'))
                    return -1;
            if (!WriteDirectoryEntry())
                return -1;
        }
        const int shell = lastEntity;
        CValueScope level(hierarchy, 1);
        BeginEntity(186);
        if (!WriteToken(fmt::format("186,{},1,0;\n", shell)) || !WriteDirectoryEntry())
            return -1;
        solids.push_back(lastEntity);
    }
    return 1;
}

bool CIGSFile::WriteTopologyFace(const CBodyTopology::SFace& face, int vertexList, int edgeList)
{
    (void)vertexList;
    int base = 0;
    {
        CCounterRaise dependent(physicalDependency);
        if (!WriteBaseSurface(*face.surface))
            return false;
        base = lastEntity;
    }
    // A loop runs with the face on its left about the surface's own normal;
    // the shell's orientation flag then turns the face. The topology's
    // loops run about the face's outward normal: a face turned against its
    // surface has them reversed here.
    std::vector<int> loops;
    for (CBodyTopology::SLoop loop : face.loops) {
        if (!face.sameSense) {
            std::reverse(loop.edges.begin(), loop.edges.end());
            for (CBodyTopology::SOrientedEdge& use : loop.edges)
                use.forward = !use.forward;
        }
        CCounterRaise dependent(physicalDependency);
        CValueScope level(hierarchy, 1);
        BeginEntity(508);
        if (!WriteToken(fmt::format("508,{},", loop.edges.size())))
            return false;
        for (std::size_t i = 0; i < loop.edges.size(); ++i) {
            const CBodyTopology::SOrientedEdge& use = loop.edges[i];
            // Edge, the edge list, its index, the orientation, no parameter curves.
            if (!WriteToken(fmt::format("0,{},{},{},", edgeList, use.edge + 1, use.forward ? 1 : 0)) ||
                !WriteInteger(0, i + 1 < loop.edges.size() ? ',' : ';'))
                return false;
        }
        if (!WriteDirectoryEntry())
            return false;
        loops.push_back(lastEntity);
    }
    return WriteFaceEntity(base, loops);
}
