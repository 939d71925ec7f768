#pragma once
// Tracks set to one common time: each track stops at its last key, so a
// short track holds its final value while longer ones go on.

#include "render/CAnimationTrack.h"

#include <memory>
#include <vector>

class CAnimation {
public:
    // Appends a copy of the track.
    void AddTrack(const CAnimationTrack& track);
    // Stores the time, moves every track to it (no further than its last
    // key), evaluates it and sets its property when the result is a value.
    void SetTime(double time);

    double Time() const { return m_time; }
    const std::vector<std::unique_ptr<CAnimationTrack>>& Tracks() const { return m_tracks; }
    void Clear() { m_tracks.clear(); }

private:
    std::vector<std::unique_ptr<CAnimationTrack>> m_tracks;
    double m_time = 0.0;
};
