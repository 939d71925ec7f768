/*
 * Plays the intro by turning the time since m_phaseStart into placements for three proxies, then
 * into a time for the morph tracks. Start checks the members and measures the guides, Step applies
 * a frame and calls Enter when a phase is over, and NextDelay works from the times those two left
 * behind. Placements are computed afresh from the phase time rather than added up, so late or
 * skipped steps cost smoothness but not the final position.
 */
#include "render/CIntroPlayback.h"

#include "geometry/core/CGeoProxy.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTransform.h"
#include "render/CAnimation.h"
#include "render/CIntroScene.h"
#include "render/CMorphProperty.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// Frame intervals while a phase moves the scene.
constexpr double kFlyInFrame = 0.010;
constexpr double kMovingFrame = 0.020;

const CVektor kAlongY(0, 1, 0);
const CVektor kAlongZ(0, 0, 1);

CTransform ScaledAt(double x, double y, double z, double scale)
{
    CTransform t;
    t.Translate(CVektor(x, y, z));
    t.Scale(scale, scale, scale);
    return t;
}

void Place(CGeo* piece, const CTransform& t)
{
    // The cast yields null for a null piece as well as for one that is not a proxy, so a member
    // deleted during playback is passed over.
    if (auto* proxy = dynamic_cast<CGeoProxy*>(piece))
        proxy->SetTransform(t);
}

} // namespace

CIntroPlayback::CIntroPlayback() = default;
CIntroPlayback::~CIntroPlayback() = default;

CTransform CIntroPlayback::FlyInTransform(double t, double depth, double offset)
{
    // Only the upper end is clamped here; Step keeps t from going below 0.
    const double h = std::min(t / kFlyInSeconds, 1.0);
    // Spins ever faster at first, then slows down into its resting turn.
    const double spin = std::lerp(40 * kPi, 0.0, (1 - h) * (1 - h));
    // At t = 0 the scale is 0.1 and the piece is depth away. At 18 s the scale is 0.8, the
    // distance 0 and the spin 40 pi, which is 20 whole turns, so the pieces come to rest upright.
    const double s = std::lerp(0.1, 0.8, h);
    const double z = std::lerp(depth, 0.0, h);
    const double r2 = std::lerp(0.0, 4 * kPi, h);
    const double r1 = std::lerp(kPi / 4, 0.0, h);
    CTransform m;
    m.Translate(CVektor(offset, 0, 0));
    m.RotateAboutAxis(kAlongY, r1);
    m.RotateAboutAxis(kAlongZ, r2);
    m.Translate(CVektor(0, 0, z));
    m.Scale(s, s, s);
    // Takes back the r2 turned above, so the turns about z add up to spin.
    m.RotateAboutAxis(kAlongZ, spin - r2);
    return m;
}

// At t = 0 the three placements equal the last fly-in frame, scale 0.8 at x = offset, so the
// phases join without a jump. The 0.8 here and in FlyInTransform must change together.
void CIntroPlayback::PartTransforms(double t, double depth, double offset, CTransform& a, CTransform& b,
                                    CTransform& c)
{
    const double n = std::min(t / kPartSeconds, 1.0);
    const double x = std::lerp(offset, 0.0, n);
    const double turn = std::lerp(0.0, kPi, n);
    // Stops at 0.001 rather than 0, which keeps the disc's matrix invertible.
    const double q = std::lerp(0.8, 0.001, n);
    const double w = std::lerp(0.0, -depth, n);
    a = ScaledAt(x, 0, 0, 0.8);
    // Half a turn about the vertical line through x = 1.5 offset.
    b.SetIdentity();
    // With an offset of 110 the axis stands at x = 165, so the half turn carries the letter from
    // 110 to 220, where its morph mesh begins.
    b.Translate(CVektor(1.5 * offset, 0, 0));
    b.RotateAboutAxis(-kAlongY, turn);
    b.Translate(CVektor(-1.5 * offset, 0, 0));
    b.Multiply(ScaledAt(offset, 0, 0, 0.8));
    c = ScaledAt(offset, 0, w, q);
}

CGeo* CIntroPlayback::Member(GeoIdent ident) const
{
    CGeo* scene = CGeo::FindByUIDGlobal(m_scene);
    return scene ? scene->FindByIdent(ident) : nullptr;
}

bool CIntroPlayback::Start(CGroupArray& scene, CAnimation& animation, double now)
{
    // Comes before the checks, so a failed start also ends a playback already under way.
    Stop();
    // All seven members are checked before anything changes; the unchecked dereferences below rely
    // on it.
    for (GeoIdent id : {INTRO_DISC, INTRO_FIRST_LETTER, INTRO_SECOND_LETTER, INTRO_DEPTH_GUIDE, INTRO_OFFSET_GUIDE,
                        INTRO_FIRST_MORPH, INTRO_SECOND_MORPH})
        if (!scene.FindByIdent(id))
            return false;
    m_scene = scene.GetUID();
    m_animation = &animation;
    const BoundingBox depthBox = scene.FindByIdent(INTRO_DEPTH_GUIDE)->GetBoundingBox();
    // A guide from x = -220 to 220 gives a depth of 220.
    m_depth = (depthBox.xmax - depthBox.xmin) / 2;
    m_offset = scene.FindByIdent(INTRO_OFFSET_GUIDE)->GetBoundingBox().xmin;

    // The group's own flag does not hide its members when drawn.
    scene.SetVisible(0);
    for (GeoIdent id : {INTRO_DISC, INTRO_FIRST_LETTER, INTRO_SECOND_LETTER})
        scene.FindByIdent(id)->SetVisible(1);
    // BuildIntroAnimation leaves the first morph mesh visible, so it has to be hidden here.
    for (GeoIdent id : {INTRO_FIRST_MORPH, INTRO_SECOND_MORPH})
        scene.FindByIdent(id)->SetVisible(0);
    Enter(EState::FlyIn, now);
    ApplyFlyIn(0.0);
    return true;
}

void CIntroPlayback::Enter(EState state, double now)
{
    m_state = state;
    // The phase counts from the step that entered it, not from the nominal end of the one before,
    // so late steps lengthen the show instead of cutting the next phase short.
    m_phaseStart = now;
    m_lastStep = now;
}

void CIntroPlayback::ApplyFlyIn(double t)
{
    const CTransform m = FlyInTransform(t, m_depth, m_offset);
    for (GeoIdent id : {INTRO_FIRST_LETTER, INTRO_SECOND_LETTER, INTRO_DISC})
        Place(Member(id), m);
}

void CIntroPlayback::ApplyPart(double t)
{
    CTransform a, b, c;
    PartTransforms(t, m_depth, m_offset, a, b, c);
    Place(Member(INTRO_FIRST_LETTER), a);
    Place(Member(INTRO_SECOND_LETTER), b);
    Place(Member(INTRO_DISC), c);
}

void CIntroPlayback::BeginMorph()
{
    for (GeoIdent id : {INTRO_FIRST_MORPH, INTRO_SECOND_MORPH})
        if (CGeo* g = Member(id))
            g->SetVisible(1);
    for (GeoIdent id : {INTRO_DISC, INTRO_FIRST_LETTER, INTRO_SECOND_LETTER})
        if (CGeo* g = Member(id))
            g->SetVisible(0);
    for (GeoIdent id : {INTRO_FIRST_MORPH, INTRO_SECOND_MORPH}) {
        CGeo* mesh = Member(id);
        if (!mesh)
            continue;
        CAnimationTrack track(CreateMorphProperty(mesh->GetUID()));
        const double last = track.Property().GetMaximum();
        track.AddKey(std::any(track.Property().GetMinimum()), 0.0);
        // The property's maximum serves as both key value and key time. A maximum of 1 matches the
        // 0 to 1 that Step passes to SetTime.
        track.AddKey(std::any(last), static_cast<double>(static_cast<float>(last)));
        m_animation->AddTrack(track);
    }
    m_animation->SetTime(0.0);
}

bool CIntroPlayback::Step(double now)
{
    if (!IsRunning())
        return false;
    if (!CGeo::FindByUIDGlobal(m_scene)) {
        Finish();
        return false;
    }
    // A clock read before the phase began counts as its start.
    const double t = std::max(now - m_phaseStart, 0.0);
    m_lastStep = now;
    switch (m_state) {
    case EState::FlyIn:
        // A step at 18.4 s still draws the 18 s frame, and the pause then counts from 18.4 s.
        ApplyFlyIn(std::min(t, kFlyInSeconds));
        if (t > kFlyInSeconds)
            Enter(EState::PauseAfterFlyIn, now);
        return true;
    case EState::PauseAfterFlyIn:
        if (t < kPauseSeconds)
            return false;
        Enter(EState::Part, now);
        ApplyPart(0.0);
        return true;
    case EState::Part:
        ApplyPart(std::min(t, kPartSeconds));
        if (t > kPartSeconds)
            Enter(EState::PauseAfterPart, now);
        return true;
    case EState::PauseAfterPart:
        if (t < kPauseSeconds)
            return false;
        Enter(EState::Morph, now);
        BeginMorph();
        return true;
    case EState::Morph:
        // Phase seconds become a fraction: 1.5 s of 3 s gives 0.5.
        m_animation->SetTime(std::min(t / kMorphSeconds, 1.0));
        if (t > kMorphSeconds)
            Enter(EState::PauseAtEnd, now);
        return true;
    case EState::PauseAtEnd:
        if (t >= kEndPauseSeconds)
            Finish();
        return false;
    default:
        return false;
    }
}

double CIntroPlayback::NextDelay() const
{
    // Measured at the last step, not at the time of the call: a step 1.2 s into a 2 s pause asks
    // for another 0.8 s.
    const double elapsed = m_lastStep - m_phaseStart;
    switch (m_state) {
    case EState::FlyIn:
        return kFlyInFrame;
    case EState::Part:
    case EState::Morph:
        return kMovingFrame;
    case EState::PauseAfterFlyIn:
    case EState::PauseAfterPart:
        return std::max(kPauseSeconds - elapsed, 0.0);
    case EState::PauseAtEnd:
        return std::max(kEndPauseSeconds - elapsed, 0.0);
    default:
        return 0.0;
    }
}

void CIntroPlayback::Stop()
{
    m_state = EState::Idle;
    m_animation = nullptr;
}

void CIntroPlayback::Finish()
{
    m_state = EState::Finished;
    m_animation = nullptr;
}
