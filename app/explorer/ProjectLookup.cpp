/*
 * Narrows the general document lookup to project documents; other document types give null.
 */
#include "app/explorer/ProjectLookup.h"

#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "app/document/CCADDocEx.h"

CCADDocEx* FindProject(std::uint32_t documentId)
{
    return dynamic_cast<CCADDocEx*>(FindDocumentById(static_cast<std::int32_t>(documentId)));
}
