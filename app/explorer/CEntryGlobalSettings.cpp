/*
 * Turns the feature switches into a row of setting entries. A local table pairs each switch with
 * an entry kind, a caption and a picture, and one loop adds the rows that are switched on, so the
 * order of the table is the order in the tree.
 */
#include "app/explorer/CEntryGlobalSettings.h"

#include "app/explorer/CProjectExplorerEntrySelectedObject.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/explorer/SExplorerFeatures.h"

CEntryGlobalSettings::CEntryGlobalSettings()
    : CProjectExplorerEntry(MakeEntryIdent(ENTRY_GLOBAL_SETTINGS, 0, 0, 30528, 640))
{
    BuildChildren();
}

void CEntryGlobalSettings::BuildChildren()
{
    RemoveAllChildren();
    const SExplorerFeatures& on = GetExplorerFeatures();
    struct SSetting {
        bool enabled;
        std::uint32_t kind;
        std::uint32_t caption;
        std::int32_t image;
    };
    // The switches are copied as the table is filled; a later change shows after the next
    // BuildChildren.
    const SSetting settings[] = {
        {on.languagePage, ENTRY_LANGUAGE, 31056, 946},     {on.printerPage, ENTRY_PRINTER, 31037, 652},
        {on.isoColorPage, ENTRY_ISOLINES, 31036, 653},     {on.imageExportPage, ENTRY_IMAGE_EXPORT, 31034, 943},
        {on.sketcherSettingsPage, ENTRY_DRAFT_OPTIONS, 11600, 654},
    };
    for (const SSetting& s : settings)
        if (s.enabled)
            AddChild(std::make_unique<CProjectExplorerEntrySelectedObject>(
                MakeEntryIdent(s.kind, 0, 0, s.caption, s.image)));
}
