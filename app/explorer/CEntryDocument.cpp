/*
 * Sets up the subtree of one project from its document id, which goes into the ident of every
 * child. The title is read once, in the constructor, with a stock text when the project is not
 * found. The colour is not stored but asked of the pane at each call.
 */
#include "app/explorer/CEntryDocument.h"

#include "app/document/CCADDocEx.h"
#include "app/explorer/CEntryCADGeo.h"
#include "app/explorer/CExplorerPaneCore.h"
#include "app/explorer/CEntryKestrovaCalibrationPlan.h"
#include "app/explorer/CEntryMassDisCurve.h"
#include "app/explorer/CEntrySpineline.h"
#include "app/explorer/CProjectExplorerEntrySelectedObject.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/explorer/ExplorerTexts.h"
#include "app/explorer/ProjectLookup.h"

CEntryDocument::CEntryDocument(std::uint32_t documentId)
    : CProjectExplorerEntry(MakeEntryIdent(ENTRY_DOCUMENT, documentId, 0, 0, 980))
{
    const CCADDocEx* doc = FindProject(documentId);
    SetText(doc ? doc->GetTitle() : ExplorerText(30930));
    BuildChildren();
}

std::uint32_t CEntryDocument::GetItemColor() const
{
    // An entry outside a pane has nobody to ask and reports no colour.
    return GetPane() ? GetPane()->DocumentColor(GetIdent().documentId) : kNoColor;
}

void CEntryDocument::BuildChildren()
{
    RemoveAllChildren();
    const std::uint32_t doc = GetIdent().documentId;
    AddChild(std::make_unique<CEntryMassDisCurve>(doc));
    AddChild(std::make_unique<CEntryKestrovaCalibrationPlan>(MakeEntryIdent(ENTRY_PLAN, doc, 0, 30065, 936)));
    // The drawing folder gets its two entries while it is still held here; the move into AddChild
    // gives it away, so it cannot be touched afterwards.
    auto drawing = std::make_unique<CProjectExplorerEntry>(MakeEntryIdent(ENTRY_DRAWING, doc, 0, 31038, 986));
    drawing->AddChild(
        std::make_unique<CProjectExplorerEntrySelectedObject>(MakeEntryIdent(ENTRY_LAYOUT, doc, 0, 31039, 947)));
    drawing->AddChild(
        std::make_unique<CProjectExplorerEntrySelectedObject>(MakeEntryIdent(ENTRY_TITLEBLOCK, doc, 0, 31040, 987)));
    AddChild(std::move(drawing));
    AddChild(std::make_unique<CEntryCADGeo>(MakeEntryIdent(ENTRY_CAD_FOLDER, doc, 0, 30063, 608)));
    AddChild(std::make_unique<CEntrySpineline>(doc));
}
