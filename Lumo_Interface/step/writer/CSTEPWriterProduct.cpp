// The frame of the data section: application context and protocol, units
// and context, one anonymous product, then the bodies as shells of faces
// (solids when every shell is closed, a surface model otherwise) and the
// shape representation that holds them.
#include "Lumo_Interface/step/writer/CSTEPWriter.h"

#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/step/SP21Header.h"
#include "Lumo_Interface/step/SSTEPProduct.h"

#include "geometry/core/BorrowedGroup.h"
#include "geometry/surfaces/CSurface.h"

#include <memory>

namespace {

constexpr const char* kBlank = " ";
} // namespace

std::uint64_t CSTEPWriter::WriteProductChain()
{
    const std::uint64_t productContext = TakeNumber();
    AddInstance(productContext, "PRODUCT_CONTEXT", kBlank, applicationContext, kBlank);
    const std::uint64_t product = TakeNumber();
    AddInstance(product, "PRODUCT", kBlank, kBlank, kBlank, ReferenceList(productContext));
    const std::uint64_t formation = TakeNumber();
    AddInstance(formation, "PRODUCT_DEFINITION_FORMATION", kBlank, kBlank, product);
    const std::uint64_t definitionContext = TakeNumber();
    AddInstance(definitionContext, "PRODUCT_DEFINITION_CONTEXT", kBlank, applicationContext, kBlank);
    const std::uint64_t n = TakeNumber();
    AddInstance(n, "PRODUCT_DEFINITION", kBlank, kBlank, formation, definitionContext);
    return n;
}

void CSTEPWriter::WriteDataSection()
{
    section = &m_sections.data;
    applicationContext = TakeNumber();
    AddInstance(applicationContext, "APPLICATION_CONTEXT", kBlank);
    const std::uint64_t protocol = TakeNumber();
    AddInstance(protocol, "APPLICATION_PROTOCOL_DEFINITION", "international standard", "automotive_design", 2010,
                applicationContext);
    representationContext = WriteGeometricContext();
    const std::uint64_t productDefinition = WriteProductChain();

    CGroupArray* geometry = model ? model->geometry.get() : nullptr;
    if (!geometry)
        return;
    // Every member group is one body (a product with its caps); surfaces
    // that stand alone in the group form one more.
    std::vector<std::vector<const CSurface*>> bodies(1);
    for (CGeo* member : geometry->GetMembers()) {
        if (!member)
            continue;
        if (member->IsSurface()) {
            bodies.front().push_back(static_cast<const CSurface*>(member));
        } else if (member->IsGroup()) {
            const BorrowedGroup surfaces(member->CollectByClass(KS_RUNTIME_CLASS(CSurface)));
            std::vector<const CSurface*> body;
            for (int i = 0; surfaces && i < surfaces->GetSize(); ++i)
                if (const CGeo* surface = surfaces->GetAt(i))
                    body.push_back(static_cast<const CSurface*>(surface));
            if (!body.empty())
                bodies.push_back(std::move(body));
        }
    }
    std::vector<SShellRecord> shells;
    int unwritten = 0;
    for (const std::vector<const CSurface*>& body : bodies) {
        const std::vector<SShellRecord> more = WriteBody(body, unwritten);
        shells.insert(shells.end(), more.begin(), more.end());
    }
    // A surface kind without writer stays out of the shell (a reference to
    // #0 would make the file unreadable).
    for (int i = 0; i < unwritten; ++i)
        CurrentCADFileMessages().Add(header ? header->name : std::string(), CADMsg_InvalidGeometry);
    if (shells.empty())
        return;
    // Closed shells bound solids. A shell with free edges bounds nothing: it
    // is written as what it is, a surface model, and the whole shape then
    // as surfaces, since a solid model takes no surface model.
    bool allClosed = true;
    for (const SShellRecord& shell : shells)
        allClosed &= shell.closed;
    std::vector<SP21Value> items;
    if (allClosed) {
        for (const SShellRecord& shell : shells) {
            const std::uint64_t solid = TakeNumber();
            AddInstance(solid, "MANIFOLD_SOLID_BREP", "", shell.shell);
            items.emplace_back(solid);
        }
    } else {
        std::vector<SP21Value> members;
        for (const SShellRecord& shell : shells)
            members.emplace_back(shell.shell);
        const std::uint64_t model = TakeNumber();
        AddInstance(model, "SHELL_BASED_SURFACE_MODEL", "", std::move(members));
        items.emplace_back(model);
    }
    const std::uint64_t productShape = TakeNumber();
    AddInstance(productShape, "PRODUCT_DEFINITION_SHAPE", kBlank, kBlank, productDefinition);
    const std::uint64_t shape = TakeNumber();
    AddInstance(shape, allClosed ? "ADVANCED_BREP_SHAPE_REPRESENTATION" : "MANIFOLD_SURFACE_SHAPE_REPRESENTATION",
                kBlank, std::move(items), representationContext);
    AddInstance(TakeNumber(), "SHAPE_DEFINITION_REPRESENTATION", productShape, shape);
    if (!styledItems.empty()) {
        std::vector<SP21Value> items;
        for (std::uint64_t item : styledItems)
            items.emplace_back(item);
        AddInstance(TakeNumber(), "MECHANICAL_DESIGN_GEOMETRIC_PRESENTATION_REPRESENTATION", kBlank, std::move(items),
                    representationContext);
    }
}
