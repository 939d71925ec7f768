// The frame of the data section: application context and protocol, units
// and context, one anonymous product, then one face per surface bound into
// a closed shell, a solid and its shape representation.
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
    const BorrowedGroup surfaces(geometry->CollectByClass(KS_RUNTIME_CLASS(CSurface)));
    if (!surfaces)
        return;
    std::vector<SP21Value> faces;
    for (int i = 0; i < surfaces->GetSize(); ++i) {
        const CGeo* surface = surfaces->GetAt(i);
        if (!surface)
            continue;
        if (const std::uint64_t face = WriteEntity(*surface)) {
            faces.emplace_back(face);
        } else {
            // A surface kind without writer stays out of the shell (a
            // reference to #0 would make the file unreadable).
            CurrentCADFileMessages().Add(header ? header->name : std::string(), CADMsg_InvalidGeometry);
        }
    }
    const std::uint64_t shell = TakeNumber();
    AddInstance(shell, "CLOSED_SHELL", "Closed Shell", std::move(faces));
    const std::uint64_t solid = TakeNumber();
    AddInstance(solid, "MANIFOLD_SOLID_BREP", "", shell);
    const std::uint64_t productShape = TakeNumber();
    AddInstance(productShape, "PRODUCT_DEFINITION_SHAPE", kBlank, kBlank, productDefinition);
    const std::uint64_t shape = TakeNumber();
    AddInstance(shape, "ADVANCED_BREP_SHAPE_REPRESENTATION", kBlank, ReferenceList(solid), representationContext);
    AddInstance(TakeNumber(), "SHAPE_DEFINITION_REPRESENTATION", productShape, shape);
    if (!styledItems.empty()) {
        std::vector<SP21Value> items;
        for (std::uint64_t item : styledItems)
            items.emplace_back(item);
        AddInstance(TakeNumber(), "MECHANICAL_DESIGN_GEOMETRIC_PRESENTATION_REPRESENTATION", kBlank, std::move(items),
                    representationContext);
    }
}
