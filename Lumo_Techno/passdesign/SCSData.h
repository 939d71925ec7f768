#pragma once
// The data record of one cross section: what the user and the pass algorithms
// ask for next to what the contour construction measured on its contours.
// Lengths in mm, areas in mm2, angles in radians. A plain value: copied whole.
//
// The fields keep their historical order (three blocks: 40 values, 20
// asymmetry values, type and options); the stored form names each field.

#include <cstdint>
#include <utility>

struct SCSData {
    // ---- block A -------------------------------------------------------------
    double sizeParameter = 0.0;     // area handed to the shape; iterated to productArea
    double productArea = 0.0;       // area the product contour must enclose
    double grooveArea = 0.0;        // measured on the groove contour
    double contourHalfHeight = 0.0; // product contour without the leading groove
    double halfHeightWithFlash = 0.0;
    double halfHeightBottom = 0.0;
    double halfHeightTop = 0.0;
    double halfHeightMin = 0.0;
    double halfHeightMax = 0.0;
    double halfHeightMean = 0.0;
    double grooveHalfHeightTop = 0.0;
    double grooveHalfHeightBottom = 0.0;
    double grooveHalfHeightMean = 0.0;
    double halfWidth = 0.0;
    double grooveHalfWidthBottomLeft = 0.0;
    double grooveHalfWidthBottomRight = 0.0;
    double grooveHalfWidthTopLeft = 0.0;
    double grooveHalfWidthTopRight = 0.0;
    double reserved18 = 0.0;
    double productDraftAngle = 0.0;
    double appliedDraftAngle = 0.0;
    double draftAngleLeft = 0.0;
    double draftAngleRight = 0.0;
    double radiusTop = 0.0;
    double radiusDiagonal = 0.0;
    double radiusSide = 0.0;
    double reserved26 = 0.0;
    double flashRadiusLeft = 0.0;
    double flashRadiusRight = 0.0;
    double cornerRadius = 0.0;
    double grooveDepth = 0.0;
    double outerExtent = 0.0;
    double halfSide = 0.0;
    double radiusHeightCorrection = 0.0;
    double radiusWidthCorrection = 0.0;
    double grooveAreaRatio = 0.0;
    double reduction = 0.0; // fraction: 0.2 is 20 %
    double widthToHeight = 0.0;
    double reserved38 = 0.0;
    double reserved39 = 0.0;

    // ---- block B: asymmetric halves (H1, H2, R1, R2, R3) -----------------------
    double asymmetryH1Top = 0.0;
    double asymmetryH2Top = 0.0;
    double asymmetryR1Top = 0.0;
    double asymmetryR2Top = 0.0;
    double asymmetryR3Top = 0.0;
    double asymmetryH1Bot = 0.0;
    double asymmetryH2Bot = 0.0;
    double asymmetryR1Bot = 0.0;
    double asymmetryR2Bot = 0.0;
    double asymmetryR3Bot = 0.0;
    double appliedAsymmetryTop[5] = {};
    double appliedAsymmetryBottom[5] = {};

    // ---- block C: type and options -------------------------------------------
    uint32_t type = 0;
    uint8_t asymmetryTop = 0; // 0 none, 1 flat, 2 spheric, 3 nose, 4 disc
    uint8_t asymmetryBot = 0;
    bool optionRadiusTop = false;
    bool optionRadiusDiagonal = false;
    bool optionRadiusSide = false;
    bool optionFlashRadius = false;
    bool optionGrooveDepth = false;
    bool optionDraftAngle = false;
    bool productContourValid = false;
    bool grooveContourValid = false;

    bool operator==(const SCSData&) const = default;

    // Every field 0, every flag false.
    void Reset();
    // Whether every value is finite, the asymmetry values included.
    bool AllFinite() const;
    // Converts the record to another size by the linear factor x: areas by x2,
    // lengths by x; angles, flash radii, corrections and ratios stay. x == 1
    // leaves the record untouched.
    void Scale(double x);

    // ---- shape formulas on this record (k: the rounded square's fill factor) --
    // Area of a square section of size s.
    double SquareAreaFromSize(double s, double k, bool roundEdges) const;
    // Size of a square section of area A: across the corners.
    double SquareSize(double A, double k, bool roundEdges) const;
    // Height of a rhomb of area A and width W.
    double RhombHeight(double A, double k, double W) const;
    double RhombTopRadius(double A, double k, double ratio) const;
    double RhombSideRadius(double A, double k, double ratio) const;
    // Full height of the section (oval, lens, rectangle, rhomb; 0 otherwise).
    double Height(double k) const;
    double TopRadius(double k) const;
    double SideRadius(double k) const;
    double DiagonalRadius(double k) const;
    // Completes area, width and height from the two values given (a value is
    // given when it is not 0); d is a diameter or an edge length. Returns
    // (area, width / height); (0, 1) when the values do not fit the shape.
    std::pair<double, double> CompleteDimensions(double A, double k, double d, double w, double h) const;
};
