#pragma once
// Lower and upper envelope of one plane section: along the section's x the
// lowest and the highest material boundary in y, as two polylines ascending
// in x. Where no segment lies over an x (between separate pieces, before the
// first and after the last) both envelopes are 0, so each envelope starts
// and ends at y = 0 and drops to 0 across gaps.
//
// The input is any set of polylines in the section plane (closed contours,
// open pieces, pieces of neighbouring faces that overlap or cross). Points
// closer than 1e-6 are merged first, so pieces that meet within that
// distance are connected; repeated segments count once; vertical segments
// add nothing of their own (the envelope jumps at their x through the
// segments on either side).
//
// Each section uses its own object; objects share nothing, so the sections
// of one part are enveloped on several threads at once.

#include "geometry/core/CVertexArray.h"

#include <utility>
#include <vector>

class CVertexMatrix;

struct SEnvelopeSegment {
    int start = 0; // vertex index; after normalising the smaller point in (x, then y) order
    int end = 0;
    int serial = -1;
    int kind = 0;  // 0 general, 1 horizontal (equal y), 2 vertical (equal x)
    double sine = 0.0;
    int flags = 32;
    bool dropped = false;
};

struct SSliceEnvelope {
    // Row flag of a polyline that contributes no segments.
    static constexpr int kSkipRow = 1024;
    static constexpr int kDefaultRowFlag = 32;

    CVertexArray vertices;
    std::vector<SEnvelopeSegment> segments;
    CVertexArray lowerEnvelope;
    CVertexArray upperEnvelope;

    // Takes the rows of the matrix (x and y of each point, z dropped). The
    // (count, flag) pairs give the flags of the rows in order; rows not
    // covered get kDefaultRowFlag.
    void Build(const CVertexMatrix& polylines, const std::vector<std::pair<int, int>>& rowFlags = {});
    // Computes both envelopes.
    void Run();
    // Exchanges x and y of every vertex, so that the next Run gives the
    // envelopes of the section across the other axis; points merged and
    // segments counted once stay so (merging does not depend on the axes).
    void SwapAxes();

private:
    void Normalise();
    // Start before end in (x, then y) order; kind and sine.
    void OrientSegments();

    bool m_normalised = false;
};
