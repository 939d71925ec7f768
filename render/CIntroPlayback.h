#pragma once
// The intro's player as a state machine stepped by its view's timer: three
// timed phases (the pieces fly in and spin, the letters part and the disc
// shrinks away, the letters morph flat) with pauses between them. Nothing
// here waits: the view calls Step at the times NextDelay asks for, repaints
// after a step that changed the scene, and keeps handling input meanwhile.
// Closing the view (or its document) simply ends the playback.
//
// Times are seconds of any steady clock the caller reads (tests pass their
// own). The scene is found again by UID at every step, so a scene deleted
// under the player ends it instead of leaving dangling pointers.
//
// A view drives it so: switch to the CAD page and fit it, Start with the
// scene and the document's animation, repaint, arm a one-shot timer for
// NextDelay (at least a millisecond). On the timer: Step with the clock,
// repaint when it answers true, and re-arm while IsRunning; once it stops,
// hand the document its own geometry back. Closing the view, or replacing
// its document, calls Stop and stops the timer.

#include "geometry/core/GeoType.h"

class CAnimation;
class CGeo;
class CGroupArray;
class CTransform;

class CIntroPlayback {
public:
    enum class EState { Idle, FlyIn, PauseAfterFlyIn, Part, PauseAfterPart, Morph, PauseAtEnd, Finished };

    static constexpr double kFlyInSeconds = 18.0;
    static constexpr double kPartSeconds = 4.0;
    static constexpr double kMorphSeconds = 3.0;
    static constexpr double kPauseSeconds = 2.0;
    static constexpr double kEndPauseSeconds = 4.0;

    CIntroPlayback();
    ~CIntroPlayback();
    CIntroPlayback(const CIntroPlayback&) = delete;
    CIntroPlayback& operator=(const CIntroPlayback&) = delete;

    // Starts on the scene (members 15 to 21 of the intro scene) at `now`;
    // the morph tracks go to `animation` (the document's), which must
    // outlive the playback. False, and nothing started, when the scene lacks
    // a member. Sets the scene's visibility and its first frame.
    bool Start(CGroupArray& scene, CAnimation& animation, double now);
    // Moves the scene to `now`; true when it changed and wants a repaint.
    // Passing a phase's end applies its last frame exactly before the next
    // phase starts. Ends the playback when the scene is gone.
    bool Step(double now);
    // Seconds from the last step until the next one is due; 0 when idle or
    // finished.
    double NextDelay() const;
    // Ends the playback at once (closing the view); the scene stays as it is.
    void Stop();

    EState State() const { return m_state; }
    bool IsRunning() const { return m_state != EState::Idle && m_state != EState::Finished; }

    // The placements of the pieces (A: first letter, B: second letter,
    // C: disc) at time t of a phase.
    static CTransform FlyInTransform(double t, double depth, double offset);
    static void PartTransforms(double t, double depth, double offset, CTransform& a, CTransform& b, CTransform& c);

private:
    CGeo* Member(GeoIdent ident) const;
    void Enter(EState state, double now);
    void ApplyFlyIn(double t);
    void ApplyPart(double t);
    void BeginMorph();
    void Finish();

    EState m_state = EState::Idle;
    UID m_scene = 0;
    CAnimation* m_animation = nullptr;
    double m_phaseStart = 0.0;
    double m_lastStep = 0.0;
    double m_depth = 0.0;  // D
    double m_offset = 0.0; // K
};
