#pragma once
// Switches that enable or disable whole features of the program: pages of
// the settings, profile lists and their drop-downs, the plan, the sketcher.
// Static values first; start-up switches on what it enables (EnableAtStartUp).
// Read on the UI thread only.

struct SFeatureSwitches {
    bool languagePage = true;
    bool printerPage = true;
    bool isoColorPage = true;
    bool imageExportPage = true;
    bool sketcherSettingsPage = false;
    bool colorProfiles = true;
    bool massDistribution = true;
    bool export2DProfiles = true;
    bool export3DProfiles = true;
    bool viewSetups = false;
    bool toolDimensions = false;
    bool calibrationPlan = true;
    bool sketcher = true;

    // What start-up changes: the sketcher and its settings page come on.
    void EnableAtStartUp();
};

SFeatureSwitches& GetFeatureSwitches();
