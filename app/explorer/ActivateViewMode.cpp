/*
 * Redraws the views of one document, with the mode number first turned into its view-mode record.
 */
#include "app/explorer/ActivateViewMode.h"

#include "app/view/ViewModes.h"

#include "Lumo_Basic/lookup/DocumentLookup.h"

void ActivateViewMode(std::uint32_t documentId, std::int32_t mode, bool full)
{
    RedrawDocumentViews(static_cast<std::int32_t>(documentId), ViewModeRecordOf(mode), full);
}
