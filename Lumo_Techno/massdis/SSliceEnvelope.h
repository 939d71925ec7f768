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
// of one part are enveloped on several threads at once. An object may be
// built again for the next section: it keeps its storage, so a thread that
// envelopes many sections allocates little.

#include "geometry/core/AxisCode.h"
#include "geometry/core/CVertexArray.h"

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class CVertexMatrix;

// A point of an envelope's polyline: the polylines lie in the section's
// plane, so they keep x and y alone (a third less memory to write and read
// again than a vertex, a long-facet section's polylines running to
// megabytes).
struct SEnvelopePoint {
    double x;
    double y;
};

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
    // No two consecutive points of an envelope lie closer than this along
    // both axes (a point that would is left out as it is written).
    static constexpr double kPointSpacing = 0.001;

    CVertexArray lowerEnvelope;
    CVertexArray upperEnvelope;
    // Takes the short ways that give the same result (the points' order
    // along x and y found once from their runs along the polylines and kept
    // for merging and for the envelope's piece order; equal points merged
    // directly where no two other points lie close; pieces that lie clearly
    // apart in y compared without their values). Tests turn it off to
    // compare with the general way.
    bool shortcuts = true;
    // Whether Run copies the envelopes into lowerEnvelope and upperEnvelope.
    // A caller that reads them through LowerPoints and UpperPoints alone
    // may turn it off (a long-facet section's envelopes run to megabytes,
    // and copying them was a pass of its own over them, twice a section).
    bool copyEnvelopes = true;
    // A section of one polyline of more points than thinAbove is thinned
    // as BuildProjected reads it: a point goes where it lies within
    // thinTolerance, along x and along y, of a chord between two kept
    // points (ThinAlongChords), so the envelopes across either axis move
    // by no more than that. Callers thin sections whose points lie far
    // closer than the columns that read them. Where the Runs take another
    // way than the loop's two ways round, every point is read again, as
    // with the points left out on segments. 0: never.
    double thinTolerance = 0.0;
    std::size_t thinAbove = std::size_t(-1);

    SSliceEnvelope();
    SSliceEnvelope(SSliceEnvelope&&) noexcept;
    SSliceEnvelope& operator=(SSliceEnvelope&&) noexcept;
    ~SSliceEnvelope();

    // Takes the rows of the matrix (x and y of each point, z dropped). The
    // (count, flag) pairs give the flags of the rows in order; rows not
    // covered get kDefaultRowFlag.
    void Build(const CVertexMatrix& polylines, const std::vector<std::pair<int, int>>& rowFlags = {});
    // The same for the rows projected as CVertexMatrix::ProjectToAxes(xAxis,
    // yAxis) would, without copying them. In a section of one row, a point
    // that lies on the segment between its neighbours (to the rounding of
    // its coordinates) is left out where the envelopes are the loop's two
    // ways round, their polylines too: a plane through a mesh of flat quads
    // split in two cuts each diagonal there, half of a long-facet section's
    // points, which add nothing but rounding to the envelopes. (Their
    // polylines' filters, points within kPointSpacing and within 1e-6 of
    // the line, decide a little differently without them: areas move by
    // far less than 1e-6 of the largest.) Where a Run takes another way,
    // the points are built again, all of them, from the rows (which must
    // outlive the Runs).
    // A section whose points come out as the last one's, bit for bit (the
    // planes through facets that run along the cut direction cut the same
    // edges at the same points), takes that section's snapped points and
    // the envelopes its walks round the loop gave, across either axis.
    void BuildProjected(const CVertexMatrix& polylines, AxisCode xAxis, AxisCode yAxis);
    // Computes both envelopes.
    void Run();
    // The envelopes of the last Run where Run wrote them, valid until the
    // next Build or the next Run across the same axes (none once the axes
    // are swapped).
    std::span<const SEnvelopePoint> LowerPoints() const { return m_lower; }
    std::span<const SEnvelopePoint> UpperPoints() const { return m_upper; }
    // Whether the last Run's envelopes hold nothing but coordinates of the
    // section's points and zeros (the walk round a loop, two runs lying
    // apart), so that every coordinate is finite; the general merge also
    // writes values on pieces and where they cross, which may overflow.
    bool EnvelopesOfSectionPoints() const { return m_ofSectionPoints; }
    // Names the last Run's envelopes: the same serial, the same envelopes
    // to the bit (a section built as the one before, across the same
    // axes); a Run that makes its envelopes afresh gives a serial never
    // given before. Callers keep what they derive from envelopes under it.
    std::uint64_t EnvelopesSerial() const { return m_serial; }
    // Exchanges x and y of every vertex, so that the next Run gives the
    // envelopes of the section across the other axis; points merged and
    // segments counted once stay so (merging does not depend on the axes).
    void SwapAxes();

    // The points (close ones merged) and the segments (oriented, numbered,
    // repeated ones counted once) as the last Run normalised them; before
    // the first Run the input as built. Where Run took the short way, the
    // normalising is done when they are asked for.
    const CVertexArray& Vertices();
    const std::vector<SEnvelopeSegment>& Segments();

private:
    struct SScratch;

    template <class Pick>
    void Fill(const CVertexMatrix& polylines, const std::vector<int>& rowFlags, const Pick& pick, bool dropOnSegment);
    void FillProjected(const CVertexMatrix& polylines, AxisCode xAxis, AxisCode yAxis, bool dropOnSegment);
    bool ThinBuilt(std::vector<CVertex>& pts);
    static std::uint64_t NewEnvelopesSerial();
    void RebuildWithEveryPoint();
    bool SameBuild() const;
    void TakeSectionBefore(bool swapped, bool onlyEqualPointsMerge);
    void Snap();
    void EnsureSegments();
    void EnsureNormalised();
    void SwapCoordinates();
    void Normalise();
    int MergePoints(std::vector<int>& map);
    void SortSegments();
    // Start before end in (x, then y) order; kind and sine.
    void OrientSegments();
    void CollectPieces();
    void CollectPiecesInOrder();
    // Where only equal points merge: the pieces straight from the built
    // polylines, in the order of CollectPieces, without normalising.
    bool CanCollectDirectly() const;
    void CollectPiecesDirectly();
    // The same for a section of one closed polyline that rises in x both
    // ways round from its leftmost point; false where it is not one.
    bool CollectPiecesOfLoop();
    // Both envelopes of such a section straight from its two ways round,
    // pieces lying closer than the margin in y compared by their values;
    // false where it is not one or where the ways cross or touch along a
    // piece.
    bool EnvelopesOfLoop(double separationMargin);
    template <class Sink>
    bool WalkLoop(Sink& sink);
    void Publish(const std::span<const SEnvelopePoint> (&polylines)[2], bool ofSectionPoints);

    CVertexArray m_vertices;
    std::vector<SEnvelopeSegment> m_segments;
    // Per built point: 1 when a segment leads from it to the next point.
    std::vector<unsigned char> m_linked;
    // Per built point: the flag of the segment that starts there (empty:
    // all kDefaultRowFlag).
    std::vector<int> m_linkFlags;
    // m_segments holds the segments of the links (or their normalised form).
    bool m_segmentsBuilt = false;
    // Run was called since Build; m_normaliseSwapped tells whether the axes
    // were swapped (relative to the build) at the first call, where
    // normalising takes place.
    bool m_ran = false;
    bool m_swapped = false;
    bool m_normaliseSwapped = false;
    // The welding map of the built points is in the scratch (only equal
    // points merged).
    bool m_merged = false;
    bool m_normalised = false;
    // The segments lie in (start, end) order (after normalising, until the
    // axes are swapped).
    bool m_sortedByStart = false;
    // The vertices by x and by y (each with the index as tie-break) are
    // known; then, where no two different values of an axis lie within the
    // merge distance, only equal points merge.
    bool m_ordered = false;
    bool m_onlyEqualPointsMerge = false;
    // Points on segments were left out (BuildProjected); the rows and axes
    // they came from.
    bool m_droppedOnSegment = false;
    const CVertexMatrix* m_source = nullptr;
    // The points are the section's as built and snapped (BuildProjected),
    // the axes swapped or not: the next section built the same may take
    // them. Per way of the axes (as built, swapped), the envelopes of its
    // walk round the loop where a Run made them, and whether the axes were
    // swapped at the first Run then (it decides the order of pieces that
    // start together).
    bool m_repeatable = false;
    // The section built last was thinned (its points as built are kept
    // apart for the comparison with the next one).
    bool m_builtThinned = false;
    bool m_loopCached[2] = {false, false};
    bool m_loopNormaliseSwapped[2] = {false, false};
    std::span<const SEnvelopePoint> m_loopEnvelopes[2][2];
    std::uint64_t m_loopSerial[2] = {0, 0};
    std::uint64_t m_serial = 0;
    AxisCode m_sourceAxes[2] = {kAxisNone, kAxisNone};
    std::unique_ptr<SScratch> m_scratch;
    std::span<const SEnvelopePoint> m_lower, m_upper;
    bool m_ofSectionPoints = false;
};
