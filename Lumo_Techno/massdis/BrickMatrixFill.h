#pragma once
// Filling the brick matrix from plane sections of the geometry.
//
// GenBrickMatCPU cuts a clone of the geometry with n planes across the main
// axis, turns every section into its lower and upper envelope over columns
// along the third axis (SSliceEnvelope), and stores the mean bounds per
// column in the bricks; a second pass cuts across the third axis and
// estimates the same bounds over columns along the main axis. Each pass adds
// half of its value, so a brick holds the mean of the two estimates.

#include "Lumo_Techno/massdis/SBrickMatrix.h"

#include <utility>
#include <vector>

class CGeo;
class CMassenverteilung;
class CVertexMatrix;
struct SectionParams;

// The axes a derivation uses: main axis A, height axis F and third axis T,
// as axis codes 1 (X), 2 (Y), 3 (Z).
struct SBrickAxes {
    AxisCode main = kAxisPosX;
    AxisCode height = kAxisPosZ;
    AxisCode third = kAxisPosY;
};

// Axes from the profile values and the extents of the part's box.
SBrickAxes ChooseBrickAxes(int scheme, bool autoDirection, int mainDirection, int forgeDirection,
                           const CVertex& extents);

// n planes (or columns) across the box along `normal`, at the cell centres,
// moved off faces; `second` is the in-plane axis used as height.
SectionParams MakeBrickSet(const BoundingBox& box, AxisCode normal, AxisCode second, unsigned count);

// Wall times of the stages of one build, in seconds (for measuring tools).
struct SBrickMatTimes {
    double sectioning = 0.0; // plane sections of the geometry
    double envelope = 0.0;   // section envelopes and column means (their share of the fill loops)
    double bricks = 0.0;     // everything else: allocation, storing, direction choice
    double total = 0.0;
};

struct SBrickMatOptions {
    unsigned count = SBrickMatrix::kDefaultCount; // planes per direction
    // 1..3 fixes the main axis and leaves the height axis to the volume
    // comparison (measuring tools); 0 takes the axes from the profile.
    AxisCode mainAxis = kAxisNone;
    SBrickMatTimes* times = nullptr;
    // A mesh's flat stretches that the planes cross at right angles (an end
    // face's fan) and its flat quads crossed from side to side give their
    // chords' ends alone, the points between being left out of the
    // envelopes anyway (see NewTrirepPlaneSections); false keeps every point
    // of them (tests measure what leaving them out moves).
    bool flatChordEnds = true;
    // Sections far denser than the columns that read them (a mesh whose
    // facets run along the part) are thinned within a ten-millionth of the
    // column range before they are enveloped; false envelopes every point
    // (tests measure what thinning moves).
    bool thinDenseSections = true;
};

// Builds and fills `out` for the geometry with the current mass-distribution
// profile; throws CMassDisException code 1
// (after the message on the project channel) for geometry without surfaces
// and meshes or without volume, an unusable cutting direction, or too little
// memory for the matrix. The matrix is released again on every failure; on
// success the caller releases it.
SBrickMatrix& GenBrickMatCPU(CMassenverteilung* md, SBrickMatrix& out, const CGeo& geometry,
                             const SBrickMatOptions& options = {});

// The section areas along the main axis of the matrix GenBrickMatCPU would
// build, bit for bit (SBrickMatrix::SectionArea of every cell), without the
// matrix: the first pass keeps each plane's column means, the second adds
// its rows' thicknesses cell by cell in plane order, a few hundred planes
// at a time. Its memory grows with the part's sections, not with n x n
// bricks. Same profile, options and failures as GenBrickMatCPU.
struct SAxialAreas {
    AxisCode mainAxis = kAxisNone;
    AxisCode heightAxis = kAxisNone;
    AxisCode thirdAxis = kAxisNone;
    double mainOrigin = 0.0;
    double mainWidth = 0.0;
    double thirdWidth = 0.0;
    unsigned n = 0;
    std::vector<double> areas; // cell i: SectionArea(i)
};
SAxialAreas GenAxialAreasCPU(CMassenverteilung* md, const CGeo& geometry, const SBrickMatOptions& options = {});

// One filling pass: the sections cached in `sections` (one per plane of the
// set they were cut with) enveloped over the columns of `columns`; each
// brick reached gets half of the column's bounds added. `symmetry` is the
// profile's quadrant mask. Returns the summed time spent enveloping (all threads).
double FillBrickSlicesMT(CMassenverteilung* md, const SectionParams& columns, const CGeo& sections,
                         SBrickMatrix& matrix, int symmetry);

// The (lower, upper) mean bounds of one section's polylines over the columns
// of the set, appended to `out` from the returned first column on; -1 when
// nothing was written (no points, or an envelope without area).
int ComputeSliceContour(const CVertexMatrix* polylines, const SectionParams& columns,
                        std::vector<std::pair<double, double>>& out, int symmetry = 15);
