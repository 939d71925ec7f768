/*
 * Looks the project up by document id whenever it is needed and hangs a single item under the
 * folder, tied to the group by its UID. Constructor and import event share BuildChildren, which
 * starts from an empty folder, so repeated imports do not stack items.
 */
#include "app/explorer/CEntryCADGeo.h"

#include "app/document/CCADDocEx.h"
#include "app/explorer/CEntryItemCADGeo.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/explorer/ProjectLookup.h"
#include "geometry/core/CGroupArray.h"

CEntryCADGeo::CEntryCADGeo(const SSelectionIdent& ident) : CProjectExplorerEntry(ident)
{
    Follow<CCADDocExChangedEvent>([this](CCADDocExChangedEvent* ev) { OnDocumentChanged(ev); });
    BuildChildren();
}

void CEntryCADGeo::BuildChildren()
{
    RemoveAllChildren();
    const CCADDocEx* doc = FindProject(GetIdent().documentId);
    const CGroupArray* group = doc ? doc->GetGeometry() : nullptr;
    // The old children are gone by now, so a project without geometry ends up with an empty
    // folder.
    if (!group)
        return;
    SSelectionIdent ident = GetIdent();
    ident.kind = ENTRY_GEOMETRY;
    // Only the serial of the new ident is used; the document id carries over from the folder.
    ident.serial = MakeEntryIdent(ENTRY_GEOMETRY).serial;
    ident.objectId = static_cast<std::int32_t>(group->GetUID());
    AddChild(std::make_unique<CEntryItemCADGeo>(ident, group->GetUID()));
}

void CEntryCADGeo::OnDocumentChanged(CCADDocExChangedEvent* event)
{
    if (static_cast<std::uint32_t>(event->GetDocumentId()) != GetIdent().documentId ||
        !FindProject(GetIdent().documentId))
        return;
    if (event->GetObjectKind() == CCADDocEx::kGeometryImported)
        BuildChildren();
    else if (event->GetObjectKind() == CCADDocEx::kProjectClosed)
        RemoveAllChildren();
}
