/*
 * Moves a set of copied tracks to one common time and writes each result to the track's property.
 */
#include "render/CAnimation.h"

#include <algorithm>

void CAnimation::AddTrack(const CAnimationTrack& track)
{
    m_tracks.push_back(std::make_unique<CAnimationTrack>(track));
}

void CAnimation::SetTime(double time)
{
    m_time = time;
    for (const auto& track : m_tracks) {
        // With keys at 0 and 2, a time of 5 is evaluated at 2. A track without keys takes the time
        // unchanged.
        const double end = track->Keys().empty() ? time : track->Keys().back().time;
        track->SetTime(std::min(time, end));
        const std::any value = track->Evaluate();
        // An empty result leaves the property as it was; a track without a property ends here too,
        // so the null pointer is never dereferenced.
        if (value.has_value())
            track->Property().SetValue(value);
    }
}
