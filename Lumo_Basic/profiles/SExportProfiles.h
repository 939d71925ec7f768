#pragma once
// Export profiles: options for writing the CAD geometry of passes and
// products (3D) and for the 2D drawing export in IGES. Each kind is kept in a
// named profile list; the export uses the current profile.

#include "Lumo_Basic/settings/SConfigProfile.h"

#include <array>
#include <cstdint>

class CArchiveNode;

namespace lumo {

// Fields of a 3D export profile after the header, with the values of a new profile.
struct S3DExportValues {
    uint8_t precision = 0;
    bool exportNurbs = true;        // convert to NURBS surfaces
    bool export3DBoundary = true;
    bool decimalPoint = true;
    bool useDataReduce = false;     // minimum data model
    bool stlAscii = false;          // ASCII rather than binary STL
    double stlSektol = 0.1;         // STL chord tolerance
    double stlTrisize = 1000.0;     // STL largest triangle edge
    double tolerance = 0.001;       // not stored
    bool newFile = false;           // each pass to its own file
    bool deleteFlashArea = false;
    bool deleteFrontFace = false;
    bool rotationAxis = false;
    bool rotateContact = false;
    bool translateContact = false;
    bool minusD2 = false;
    bool flatTool = false;
    int64_t elements = 1;           // tools, products or both, warm or cold
    uint8_t exportSolid = 0;        // solid body or impression surface
    int symmetry = 15;              // mask of the quarters written
    uint8_t segmentDisplacement = 0; // 2: the user-defined displacement applies
    double displacement = 100.0;

    bool operator==(const S3DExportValues&) const = default;

    // The choices the profile's page offers for "Export Elements" and
    // "Displacement from axis".
    static constexpr int64_t kProductsCold = 2;
    static constexpr int64_t kProductsWarm = 3;
    static constexpr int64_t kFinishedCold = 5;
    static constexpr int64_t kFinishedWarm = 6;
    static constexpr uint8_t kDisplaceBySegmentWidth = 0;
    static constexpr uint8_t kNoDisplacement = 1;
    static constexpr uint8_t kUserDefinedDistance = 2;

    // The choice in force. A stored value the page does not offer (a new
    // profile's 1, a tools choice of an older file) is what the page shows
    // for it, its first item: the export writes what the user sees.
    int64_t ChosenElements() const;
    uint8_t ChosenDisplacement() const;
};

struct S3DExportProfile : public SConfigProfile, public S3DExportValues {
    static constexpr uint32_t kNewEntryNameId = 32157; // "Unnamed 3D export proile"
    static constexpr int kSwitchCount = 44;

    // Switches of the writers; not stored and not compared, but copied with the profile.
    std::array<bool, kSwitchCount> switches;

    S3DExportProfile();

    void ReadNode(const CArchiveNode& node);
    void WriteNode(CArchiveNode& node) const;

    // Names and identifiers equal, then every stored field and the tolerance.
    bool operator==(const S3DExportProfile& other) const;
};

// Fields of a 2D export profile after the header; new profiles and the reader share these defaults.
struct S2DExportValues {
    int igesFont = 8;
    int degreeSign = 0;
    int entity230 = 1;            // hatching: 0 single lines, 1 boundary and pattern
    int splineConvert = 1;
    bool useDrawing = false;      // IGES drawing and view entities
    bool bemInPart = true;        // dimensions in the part rather than the view
    bool arcPoint = false;        // arc centre points
    bool showPreviousContour = true;
    bool showProductContour = true;
    // IGES colour numbers: 1 black, 2 red, 3 green, 4 blue, 5 yellow, 6 magenta, 7 cyan, 8 white.
    int colorContour = 8;
    int colorHelpline = 5;
    int colorDashed = 7;
    int colorCenterline = 4;
    int colorAnnotation = 7;
    int colorDimtext = 7;
    int colorText = 5;
    int colorHatch = 2;
    int colorArcpoint = 6;

    bool operator==(const S2DExportValues&) const = default;
};

struct S2DExportProfile : public SConfigProfile, public S2DExportValues {
    static constexpr uint32_t kNewEntryNameId = 32156; // "Unnamed 2D export profile"

    void ReadNode(const CArchiveNode& node);
    void WriteNode(CArchiveNode& node) const;

    bool operator==(const S2DExportProfile& other) const;
};

} // namespace lumo
