// The intro logo played in the view: the scene is the view's own while it
// plays, stepped by the host's timer, so the program keeps answering input
// and closing the view or its project simply ends it.

#include "app/view/CCADViewEx.h"

#include "app/document/CCADDocEx.h"

#include "geometry/core/CGroupArray.h"
#include "platform/gl/IGLContextBinder.h"
#include "render/CAnimation.h"
#include "render/CIntroPlayback.h"
#include "render/CIntroScene.h"

#include <algorithm>

namespace {

// A timer asked for less than this would fire at once.
constexpr double kShortestTick = 0.001;

} // namespace

bool CCADViewEx::PlayIntro(double now)
{
    if (!m_document)
        return false;
    // The disc's colour texture needs the context current while it is made.
    m_glBinder.SetOffscreen(!m_host.GLBinder());
    m_glBinder.MakeCurrent();
    return PlayIntro(std::unique_ptr<CGroupArray>(CIntroScene::BuildIntroAnimation()), now);
}

bool CCADViewEx::PlayIntro(std::unique_ptr<CGroupArray> scene, double now)
{
    if (!m_document || !scene)
        return false;
    auto playback = std::make_unique<CIntroPlayback>();
    auto animation = std::make_unique<CAnimation>();
    if (!playback->Start(*scene, *animation, now))
        return false; // not an intro scene: the view stays as it was
    StopIntro();
    SetViewMode(ViewModeRecordOf(VIEWMODE_CAD));
    m_introScene = std::move(scene);
    m_introAnimation = std::move(animation);
    m_intro = std::move(playback);
    ResizeToClient();
    Invalidate();
    m_host.ScheduleTick(std::max(m_intro->NextDelay(), kShortestTick));
    return true;
}

void CCADViewEx::OnTimerTick(double now)
{
    if (!m_intro) {
        StepPlayingProducts();
        return;
    }
    if (m_intro->Step(now))
        Invalidate();
    if (m_intro->IsRunning()) {
        m_host.ScheduleTick(std::max(m_intro->NextDelay(), kShortestTick));
        return;
    }
    // Over: the project's own geometry shows again.
    StopIntro();
    ResizeToClient();
    Invalidate();
}

void CCADViewEx::StopIntro()
{
    if (!m_intro && !m_introScene)
        return;
    m_host.ScheduleTick(0);
    if (m_intro)
        m_intro->Stop();
    // The tracks find their meshes by UID; the animation goes before the
    // scene all the same.
    m_intro.reset();
    m_introAnimation.reset();
    if (m_introScene && m_hoverUid && m_introScene->Contains(CGeo::FindByUIDGlobal(m_hoverUid)))
        m_hoverUid = 0;
    m_introScene.reset();
    m_pressUid = 0;
    Invalidate();
}

bool CCADViewEx::IsIntroPlaying() const
{
    return m_intro && m_intro->IsRunning();
}
