#pragma once
// Which settings pages and profile lists the explorer lists. The program
// copies its feature switches here at start-up, before the pane's default
// entries are made; an entry whose feature is off is never created.

struct SExplorerFeatures {
    bool languagePage = true;
    bool printerPage = true;
    bool isoColorPage = true;
    bool imageExportPage = true;
    bool sketcherSettingsPage = false;
    bool colorProfiles = true;
    bool massDistribution = true;
    bool export2DProfiles = true;
    bool export3DProfiles = true;
};

SExplorerFeatures& GetExplorerFeatures();
