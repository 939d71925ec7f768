#pragma once
// The one checked way to give a cross section new values.

class CQuerschnitt;
struct SCSData;

// Result codes of SetCSdata.
enum SetCSdataResult : int {
    CSD_APPLIED = 0,
    CSD_UNCHANGED = 1,
    CSD_SHAPE_CHANGED = 2,
    CSD_TOP_RADIUS_UNBUILDABLE = 3,
    CSD_SIDE_RADIUS_UNBUILDABLE = 4,
    CSD_DIAGONAL_RADIUS_UNBUILDABLE = 5,
    // The contour cannot be built with the new values; the previous ones stay.
    CSD_CONTOUR_UNBUILDABLE = 6,
    CSD_GROOVE_TOO_DEEP = 7,
    CSD_WIDTH_CORRECTION_RANGE = 8,
    CSD_HEIGHT_CORRECTION_RANGE = 9,
    CSD_ROUND_EDGES_REFUSED = 10,
    CSD_DRAFT_TYPE_INVALID = 11,
    CSD_NO_TOP_RADIUS = 12,
    CSD_NO_DIAGONAL_RADIUS = 13,
    CSD_NO_SIDE_RADIUS = 14,
    CSD_NOT_ASYMMETRIC = 15,
    CSD_DISC_REFUSED = 16,
    CSD_AREA_TOO_SMALL = 18,
    CSD_NOT_FINITE = 100,
};

// Compares the record with the section's data, checks every changed value,
// stores the record when all checks pass and, with notify, tells the host
// which recomputations the change needs (ascending change hints). Codes other
// than 0, 1 and 100 are written to the diagnostic output channel.
int SetCSdata(CQuerschnitt& section, const SCSData& data, bool notify);
