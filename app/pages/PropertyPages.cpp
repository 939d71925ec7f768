/*
 * Turns the kind number of a selection into the matching page object, which the caller then owns.
 * Most page classes declare their number themselves as kKind, so the switch holds no literal
 * numbers, and a new page needs its include and a case here. The identity is handed on to the
 * page, which uses it to find what it shows.
 */
#include "app/pages/PropertyPages.h"

#include "app/pages/CSelected2DExportProfile.h"
#include "app/pages/CSelected3DExportProfile.h"
#include "app/pages/CSelectedFinishedPartItem.h"
#include "app/pages/CSelectedColorSetup.h"
#include "app/pages/CSelectedGeos.h"
#include "app/pages/CSelectedImageExport.h"
#include "app/pages/CSelectedIsoColorSettings.h"
#include "app/pages/CSelectedLanguageSettings.h"
#include "app/pages/CSelectedMassDisCurve.h"
#include "app/pages/CSelectedMassDisProfile.h"
#include "app/pages/CSelectedPrinterSettings.h"
#include "app/pages/CSelectedRawMaterial.h"
#include "app/pages/CSelectedSketcherSettings.h"
#include "app/pages/CSelectedSpineLine.h"
#include "app/pages/CSelectedTemplateLayout.h"
#include "app/pages/CSelectedTitleblock.h"

std::unique_ptr<IPropertyPage> CreatePropertyPage(const SSelectionIdent& ident, std::uint64_t geometryUid)
{
    // The kinds must differ from each other: two classes with the same kKind would give duplicate
    // case labels, which do not compile.
    switch (ident.kind) {
    case CSelectedLanguageSettings::kKind:
        return std::make_unique<CSelectedLanguageSettings>(ident);
    case CSelectedPrinterSettings::kKind:
        return std::make_unique<CSelectedPrinterSettings>(ident);
    case CSelectedImageExport::kKind:
        return std::make_unique<CSelectedImageExport>(ident);
    case CSelectedRawMaterial::kKind:
        return std::make_unique<CSelectedRawMaterial>(ident);
    case CSelectedMassDisProfile::kKind:
        return std::make_unique<CSelectedMassDisProfile>(ident);
    case CSelectedMassDisCurve::kKind:
        return std::make_unique<CSelectedMassDisCurve>(ident);
    // Kind 37 gives the drawing-layout page and 38, the next case, the title-block page; both work
    // on the same layout of a document.
    case CSelectedTemplateLayout::kKind:
        return std::make_unique<CSelectedTemplateLayout>(ident);
    case CSelectedTitleblock::kKind:
        return std::make_unique<CSelectedTitleblock>(ident);
    case CSelectedSpineLine::kKind:
        return std::make_unique<CSelectedSpineLine>(ident);
    case CSelected2DExportProfile::kKind:
        return std::make_unique<CSelected2DExportProfile>(ident);
    case CSelected3DExportProfile::kKind:
        return std::make_unique<CSelected3DExportProfile>(ident);
    // The only page that needs more than the identity; for the other kinds geometryUid is ignored.
    case CSelectedGeos::kKind:
        return std::make_unique<CSelectedGeos>(ident, geometryUid);
    case CSelectedColorSetup::kKind:
        return std::make_unique<CSelectedColorSetup>(ident);
    case CSelectedIsoColorSettings::kKind:
        return std::make_unique<CSelectedIsoColorSettings>(ident);
    case CSelectedSketcherSettings::kKind:
        return std::make_unique<CSelectedSketcherSettings>(ident);
    // This kind comes from a shared constant and not from the page class, so a change of number is
    // made there.
    case SELKIND_PASS_ITEM:
        return std::make_unique<CSelectedFinishedPartItem>(ident);
    // Callers must test for null before using the page.
    default:
        return nullptr;
    }
}
