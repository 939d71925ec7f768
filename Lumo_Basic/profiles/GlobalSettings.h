#pragma once
// The single, process-wide settings besides the profile lists: lighting,
// cold/warm mode, default tessellation design, start-up flags, view modes,
// image export and UI language (section "settings"), the print margins
// (section "print_settings") and the sketcher options (never stored).

#include <cstdint>
#include <string>

// The four values of the default tessellation design. The design type itself
// lives in the geometry layer, which builds its design from these values
// (and clamps them there; the settings keep them as read).
struct STridesignValues {
    double sektol = 0.1;                   // chord tolerance
    double trisize = 1000.0;               // largest triangle edge
    double tanangle = 1.5882496193148399;  // largest angle between normals, 91 degrees in radians
    int submin = 1;                        // minimum number of subdivisions
    bool operator==(const STridesignValues&) const = default;
};

// The server the update check asks for the latest version (scheme and host).
// The name is reserved for no real host: a build for release sets its own
// server here or in the settings file.
inline constexpr const char* kDefaultUpdateServer = "https://updates.kestrova.invalid";

struct GlobalSettings {
    double lightIntensity = 0.3;
    uint8_t coldWarm = 1;
    int cpecidOrientation = 0; // kept and written back only
    bool updateCheck = true;
    bool playIntro = true;
    std::string updateServer = kDefaultUpdateServer;
    int viewMode = 1;          // the mode a new view starts in
    bool view2D = false;       // a new view starts with the 2D drawing display
    bool initAnimation = false; // kept and written back only
    STridesignValues tridesign;
    int imageWidth = 1920;
    int imageHeight = 1080;
    int fitContent = 0; // used as bool by the image-export page only
    int maxSize = 1920;
    int uiLanguage = 0; // index of the UI language, 0 = the system's default
};

// Print margins in millimetres.
struct PrintMargins {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// Options of the 2D sketcher; set at start-up, not stored. The fields without
// a page label belong to the sketcher's own logic and keep their values.
struct SketcherSettings {
    double radius = 5.0;
    double value1 = 50.0;
    double angle1 = 0.7853981633974483; // 45 degrees
    double gridSize = 0.0;
    double searchRadius = 30.0;
    double dimensionDirection = 0.0;
    double value2 = 2.0;
    double value3 = 2.0;
    double angle2 = 0.2617993877991494; // 15 degrees
    double value4 = 0.0;
    double value5 = 0.0;
    double dimensionZeroX = 100.0;
    double value6 = 20.0;
    int count1 = 2;
    int count2 = 5;
    int count3 = 5;
    int count4 = 5;
    bool showGrid = true;
    bool showPointMarker = true;
    bool showCircularArcs = true;
    bool showLines = true;
    bool showDimensions = true;
    bool showFinishedPartContour = true;
    bool showDimensionalChains = true;
    bool showRadiusDimensions = true;
    bool showDiameterDimensions = true;
    bool showPolygonPoints = true;
    bool showCircles = true;
    bool showBothSides = true;
    bool showCenterLines = true;
    bool showBackgroundImage = true;
    bool flag1 = true;
    bool flag2 = true;
    bool flag3 = true;
    double value7 = 0.1;
    double angle3 = 1.5533430342749535; // 89 degrees
    double dimensionUnit = 0.0;         // 0 pixels, anything else millimetres
    std::string backgroundImageFile;
};

GlobalSettings& GetGlobalSettings();
PrintMargins& GetPrintMargins();
SketcherSettings& GetSketcherSettings();
