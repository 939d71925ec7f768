#pragma once
// Section lines of a family of parallel planes, one plane at a time and on
// demand: nothing is kept between planes, so a caller that reads every
// plane once (the brick matrix of a large part) never holds the sections of
// all planes at once. Different threads may ask for planes at the same time.

class CVertexMatrix;

class CPlaneSections {
public:
    CPlaneSections() = default;
    CPlaneSections(const CPlaneSections&) = delete;
    CPlaneSections& operator=(const CPlaneSections&) = delete;
    virtual ~CPlaneSections() = default;

    // New matrix with one point row per section line of the plane; null
    // when the plane meets nothing.
    virtual CVertexMatrix* CutLines(int plane) const = 0;
};
