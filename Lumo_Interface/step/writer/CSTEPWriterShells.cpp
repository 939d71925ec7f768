// Bodies as shells of faces: each body's surfaces become ADVANCED_FACEs
// whose loops share their edges and vertices, a closed body a
// MANIFOLD_SOLID_BREP on its CLOSED_SHELL, anything else an OPEN_SHELL.
#include "Lumo_Interface/front/CBodyTopology.h"
#include "Lumo_Interface/step/writer/CSTEPWriter.h"

#include "geometry/core/CGeoPlane.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CPlaneSurf.h"

#include <unordered_map>

namespace {

SP21Value ShellFlag(bool set)
{
    return SP21Value::MakeEnumeration(set ? "T" : "F");
}

} // namespace

// Returns 0 for a kind it cannot write. The counter starts at 1, so 0 cannot be mistaken for a
// record, and WriteBody uses it to skip the face.
std::uint64_t CSTEPWriter::WriteSurfaceGeometry(const CSurface& surface)
{
    if (surface.IsPlaneSurf()) {
        // A plane has no extent of its own; the loops of the face limit it. The u derivative at
        // the middle supplies the reference direction.
        const CGeoPlane placement(surface.GetMidPoint(), Normalized(surface.GetMidNormal()));
        const CVektor reference = surface.GetMidDerivU();
        return WritePlane(placement, &reference);
    }
    const CNurbsSurf* nurbs = nullptr;
    // Owns the NURBS form of a Bezier surface until the function returns; `nurbs` merely points at
    // it, or at the caller's surface when no conversion is needed.
    std::unique_ptr<CNurbsSurf> converted;
    if (surface.IsBezSurf()) {
        converted = std::make_unique<CNurbsSurf>(static_cast<const CBezSurf&>(surface));
        nurbs = converted.get();
    } else if (const auto* n = dynamic_cast<const CNurbsSurf*>(&surface)) {
        nurbs = n;
    }
    if (!nurbs)
        return 0;
    // A flat NURBS surface becomes a PLANE too, with the u derivative at the lower corner of its
    // parameter range as reference direction.
    if (nurbs->IsPlanar()) {
        const CGeoPlane placement(nurbs->GetMidPoint(), Normalized(nurbs->GetMidNormal()));
        const BoundingRect range = nurbs->GetParamRange();
        const CVektor reference = nurbs->DerivU(range.xmin, range.ymin);
        return WritePlane(placement, &reference);
    }
    return WriteBSplineSurface(*nurbs);
}

// Four points give degree 3 and the knots 0 and 1 with multiplicity 4 each, 8 in all, which is 4
// points plus order 4. At least two points are needed for a degree of 1 or more.
std::uint64_t CSTEPWriter::WriteBezierEdgeCurve(const std::vector<CVertex>& points)
{
    std::vector<SP21Value> controls;
    for (const CVertex& p : points)
        controls.emplace_back(WriteCartesianPoint(p));
    const int degree = static_cast<int>(points.size()) - 1;
    const std::uint64_t n = TakeNumber();
    AddInstance(n, "B_SPLINE_CURVE_WITH_KNOTS", "", degree, std::move(controls), SP21Value::MakeEnumeration("UNSPECIFIED"),
                ShellFlag(false), ShellFlag(false), std::vector<SP21Value>{SP21Value(degree + 1), SP21Value(degree + 1)},
                std::vector<SP21Value>{SP21Value(0.0), SP21Value(1.0)}, SP21Value::MakeEnumeration("UNSPECIFIED"));
    return n;
}

std::vector<CSTEPWriter::SShellRecord> CSTEPWriter::WriteBody(const std::vector<const CSurface*>& surfaces,
                                                              int& unwritten)
{
    const CBodyTopology topology(surfaces);
    // Record numbers by topology index, where 0 means not written yet. They live for one call, so
    // faces of the same body share vertices and edges while separate bodies do not.
    std::vector<std::uint64_t> vertexRecords(topology.Vertices().size(), 0);
    std::vector<std::uint64_t> edgeRecords(topology.Edges().size(), 0);
    auto vertexRecord = [&](int v) {
        std::uint64_t& n = vertexRecords[static_cast<std::size_t>(v)];
        if (n == 0)
            n = WriteVertexPoint(topology.Vertices()[static_cast<std::size_t>(v)]);
        return n;
    };
    // Writes an edge on first use and returns the stored number afterwards, which is how
    // neighbouring faces come to share one EDGE_CURVE. Its vertices and curve are written first so
    // that it refers to smaller numbers.
    auto edgeRecord = [&](int e) {
        std::uint64_t& n = edgeRecords[static_cast<std::size_t>(e)];
        if (n == 0) {
            const CBodyTopology::SEdge& edge = topology.Edges()[static_cast<std::size_t>(e)];
            const std::uint64_t start = vertexRecord(edge.start);
            const std::uint64_t end = vertexRecord(edge.end);
            const std::uint64_t curve = WriteBezierEdgeCurve(edge.points);
            n = TakeNumber();
            AddInstance(n, "EDGE_CURVE", "", start, end, curve, ShellFlag(true));
        }
        return n;
    };

    std::vector<SShellRecord> shells;
    for (const CBodyTopology::SComponent& component : topology.Components()) {
        std::vector<SP21Value> faces;
        for (int f : component.faces) {
            const CBodyTopology::SFace& face = topology.Faces()[static_cast<std::size_t>(f)];
            // The surface comes before the loops, so a face that is skipped leaves no edges or
            // vertices behind.
            const std::uint64_t surfaceRecord = WriteSurfaceGeometry(*face.surface);
            if (surfaceRecord == 0) {
                ++unwritten;
                continue;
            }
            std::vector<SP21Value> bounds;
            for (std::size_t k = 0; k < face.loops.size(); ++k) {
                std::vector<SP21Value> oriented;
                for (const CBodyTopology::SOrientedEdge& use : face.loops[k].edges) {
                    const std::uint64_t edge = edgeRecord(use.edge);
                    const std::uint64_t n = TakeNumber();
                    // The two derived values stand for the start and end vertex, which follow from
                    // the edge. The flag is F when the loop runs through the shared edge from its
                    // end to its start.
                    AddInstance(n, "ORIENTED_EDGE", "", SP21Value::MakeDerived(), SP21Value::MakeDerived(), edge,
                                ShellFlag(use.forward));
                    oriented.emplace_back(n);
                }
                const std::uint64_t loop = TakeNumber();
                AddInstance(loop, "EDGE_LOOP", "", std::move(oriented));
                const std::uint64_t bound = TakeNumber();
                // Relies on the topology listing the outer loop first; later loops are holes.
                AddInstance(bound, k == 0 ? "FACE_OUTER_BOUND" : "FACE_BOUND", "", loop, ShellFlag(true));
                bounds.emplace_back(bound);
            }
            const std::uint64_t n = TakeNumber();
            AddInstance(n, "ADVANCED_FACE", face.surface->GetName(), std::move(bounds), surfaceRecord,
                        ShellFlag(face.sameSense));
            // The style refers to the face by number, so the face has to be written first.
            StyleIfColoured(*face.surface, n);
            faces.emplace_back(n);
        }
        if (faces.empty())
            continue;
        // A skipped face leaves a gap: if one of 6 faces has no writer, 5 differs from 6 and the
        // shell is written as open. WriteDataSection then writes a surface model instead of
        // solids.
        const bool closed = component.closed && faces.size() == component.faces.size();
        const std::uint64_t shell = TakeNumber();
        AddInstance(shell, closed ? "CLOSED_SHELL" : "OPEN_SHELL", closed ? "Closed Shell" : "Open Shell",
                    std::move(faces));
        shells.push_back({shell, closed});
    }
    return shells;
}
