/*
 * Builds the root folder for the process-wide profile lists, adding one typed subfolder for each
 * feature that is on. The subfolders fill themselves and follow their own lists, so this class
 * handles no events. The ident carries document id 0 because the lists belong to no project.
 */
#include "app/explorer/CEntryKestrovaProfiles.h"

#include "app/explorer/CEntryProfileFolder.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/explorer/ProfileTraits.h"
#include "app/explorer/SExplorerFeatures.h"

CEntryKestrovaProfiles::CEntryKestrovaProfiles()
    : CProjectExplorerEntry(MakeEntryIdent(ENTRY_PROFILES, 0, 0, 31460, 1000))
{
    BuildChildren();
}

void CEntryKestrovaProfiles::BuildChildren()
{
    RemoveAllChildren();
    // The switches are read only while building; a later change shows after the next
    // BuildChildren.
    const SExplorerFeatures& on = GetExplorerFeatures();
    if (on.colorProfiles)
        AddChild(std::make_unique<CEntryProfileFolder<SColorSetupTraits>>());
    if (on.massDistribution)
        AddChild(std::make_unique<CEntryProfileFolder<SMassDisProfileTraits>>());
    if (on.export2DProfiles)
        AddChild(std::make_unique<CEntryProfileFolder<S2DExportProfileTraits>>());
    if (on.export3DProfiles)
        AddChild(std::make_unique<CEntryProfileFolder<S3DExportProfileTraits>>());
}
