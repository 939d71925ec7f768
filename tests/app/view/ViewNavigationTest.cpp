/*
 * Drives the headless view with wheel turns, drags, keys and commands, then checks how the 3D
 * camera or the 2D offset and scale have changed. Each test starts on the fixture's 3D page with
 * two planes, and those about flat pages switch over by command first. Changes are measured
 * against values read just before the input, so no absolute camera position is assumed. Where the
 * picture itself matters, a new frame is drawn before the pick, because picks answer from the last
 * frame drawn.
 */
#include "support/HeadlessView.h"

#include <cmath>

using namespace viewtest;

namespace {

// Only the sign of the delta counts: 1, 120 and 480 all zoom by 1.1. The zoom builds up from case
// to case, so each case reads its own starting value.
TEST_F(ViewFixture, EveryWheelNotchZoomsByOneFixedFactorInThreeAndTwoD)
{
    const struct {
        int delta;
        double factor;
    } cases[] = {{120, 1.1}, {480, 1.1}, {1, 1.1}, {-120, 0.9090909}, {-960, 0.9090909}};
    // The literal 0.9090909 is not the same as 1 / 1.1. The two differ by about 9e-9, more than
    // the relative tolerance of 1e-9, so replacing one with the other would fail here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delta);
        const double z = Camera().zoom;
        EXPECT_TRUE(view->OnMouseWheel(0, c.delta, {160, 120}));
        EXPECT_NEAR(Camera().zoom, z * c.factor, 1e-9 * z);
    }
    const double z = Camera().zoom;
    // A delta of zero is reported as not handled and must leave the zoom exactly equal, hence no
    // tolerance.
    EXPECT_FALSE(view->OnMouseWheel(0, 0, {160, 120}));
    EXPECT_EQ(Camera().zoom, z);

    // The point under the cursor stays: the left plane stays under it.
    ASSERT_TRUE(Frame());
    view->OnMouseWheel(0, 120, {kLeftX, kMidY});
    ASSERT_TRUE(Frame());
    EXPECT_EQ(PickAt(kLeftX, kMidY), left->GetUID());

    view->OnCommand(20358); // the drawing sheet, a 2D page
    const double s = view->GetScale2D();
    view->OnMouseWheel(0, -360, {100, 50});
    EXPECT_NEAR(view->GetScale2D(), s * 0.9090909, 1e-12);
}

// Drags work on the difference from the last position: 5 pixels to the right add 5 degrees, and a
// move to the same point adds nothing.
TEST_F(ViewFixture, LeftDragsRotateMiddleDragsPanAndRepeatedPositionsDoNothing)
{
    const std::vector<uint8_t> before = pixels;
    const double angle = Camera().angle1;
    view->OnMouseMove(0, {100, 100}); // the first move only sets the last position
    view->OnLButtonDown(MK_LEFT, {100, 100});
    view->OnMouseMove(MK_LEFT, {105, 100});
    EXPECT_DOUBLE_EQ(Camera().angle1, angle + 5) << "one degree a pixel";
    view->OnMouseMove(MK_LEFT, {105, 100});
    EXPECT_DOUBLE_EQ(Camera().angle1, angle + 5) << "same position again";
    view->OnLButtonUp(0, {105, 100});
    // Press and release lie 5 pixels apart, so the release must not pick.
    EXPECT_FALSE(left->IsSelected() || right->IsSelected()) << "a drag is no click";

    const CVertex pan = Camera().pan;
    view->OnMButtonDown(MK_MIDDLE, {105, 100});
    view->OnMouseMove(MK_MIDDLE, {115, 100});
    // The pan is in world units, so 10 pixels of mouse travel become 10 divided by the zoom.
    EXPECT_NEAR(Camera().pan.x, pan.x + 10 / Camera().zoom, 1e-9);
    view->OnMButtonUp(0, {115, 100});

    ASSERT_TRUE(Frame());
    EXPECT_NE(pixels, before) << "the picture follows the camera";
}

// The 3D camera still exists behind the flat presentation. If drags reached it, the user would
// find it turned or shifted on going back to 3D.
TEST_F(ViewFixture, DragsOverAFlatPresentationLeaveTheHiddenCameraAlone)
{
    view->OnCommand(20357); // the roller products, then their 2D presentation
    view->OnCommand(CMD_TOGGLE_2D);
    ASSERT_TRUE(view->GetShow2D());
    const double angle = Camera().angle1;
    const CVertex pan = Camera().pan;
    view->OnMouseMove(0, {100, 100});
    view->OnLButtonDown(MK_LEFT, {100, 100});
    view->OnMouseMove(MK_LEFT, {110, 100});
    view->OnLButtonUp(0, {110, 100});
    view->OnMButtonDown(MK_MIDDLE, {110, 100});
    view->OnMouseMove(MK_MIDDLE, {120, 100});
    view->OnMButtonUp(0, {120, 100});
    EXPECT_DOUBLE_EQ(Camera().angle1, angle);
    EXPECT_DOUBLE_EQ(Camera().pan.x, pan.x);
}

// Holding the right-hand Control or Shift as well as the plain one makes the step ten times as
// large: 1 per cent of zoom becomes 10, and 1 pixel of pan becomes 10.
TEST_F(ViewFixture, KeysRotatePanAndZoomByTheirSteps)
{
    struct SCase {
        ViewKey key;
        std::vector<ViewModifier> held;
        double zoomFactor; // 0: zoom unchanged
        double angle1Step; // change of angle1
        double panX;       // change of pan x times the zoom
    };
    const SCase cases[] = {
        {ViewKey::Right, {}, 0, 1, 0},
        {ViewKey::Left, {}, 0, -1, 0},
        {ViewKey::Up, {ViewModifier::Control}, 1.01, 0, 0},
        {ViewKey::Down, {ViewModifier::Control}, 1 / 1.01, 0, 0},
        {ViewKey::Up, {ViewModifier::Control, ViewModifier::RightControl}, 1.1, 0, 0},
        {ViewKey::Right, {ViewModifier::Shift}, 0, 0, 1},
        {ViewKey::Right, {ViewModifier::Shift, ViewModifier::RightShift}, 0, 0, 10},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        // Modifiers left from the previous case would change the meaning of this key.
        host.modifiers.clear();
        for (ViewModifier m : c.held)
            host.modifiers[m] = true;
        // The cases run on one camera and add up, so each is compared with a copy taken right
        // before its key.
        const CGLCameraState before = Camera();
        EXPECT_TRUE(view->OnKeyDown(c.key));
        EXPECT_NEAR(Camera().zoom, before.zoom * (c.zoomFactor ? c.zoomFactor : 1.0), 1e-9);
        EXPECT_NEAR(Camera().angle1, before.angle1 + c.angle1Step, 1e-9);
        // Multiplying by the zoom turns the pan back into pixels. After the three zoom cases the
        // zoom is 1.01 / 1.01 * 1.1 = 1.1 times the first, and the step must still come out as 1.
        EXPECT_NEAR((Camera().pan.x - before.pan.x) * before.zoom, c.panX, 1e-9);
    }
    // Alt turns by a quarter: the view's first axis changes.
    host.modifiers = {{ViewModifier::Alt, true}};
    const int axis = Camera().axis1;
    view->OnKeyDown(ViewKey::Right);
    EXPECT_NE(Camera().axis1, axis);
    EXPECT_FALSE(view->OnKeyDown(ViewKey::Other));
}

// On a flat page y grows downwards, so Up lowers the offset by 10. With Control held the arrows
// zoom instead, and Left undoes what Up did.
TEST_F(ViewFixture, TwoDPagesPanAndZoomWithTheKeys)
{
    view->OnCommand(20358);
    ASSERT_FALSE(view->Is3DState());
    const CVertex o = view->GetOffset2D();
    view->OnKeyDown(ViewKey::Right);
    view->OnKeyDown(ViewKey::Up);
    EXPECT_DOUBLE_EQ(view->GetOffset2D().x, o.x + 10);
    EXPECT_DOUBLE_EQ(view->GetOffset2D().y, o.y - 10);
    host.modifiers[ViewModifier::Control] = true;
    const double s = view->GetScale2D();
    view->OnKeyDown(ViewKey::Up);
    EXPECT_DOUBLE_EQ(view->GetScale2D(), s * 1.1);
    view->OnKeyDown(ViewKey::Left);
    EXPECT_NEAR(view->GetScale2D(), s, 1e-12);
}

// The states seen here are 1 for idle, 2 for armed and 3 for one corner placed. A right press goes
// back one step, and a finished box returns to 2, ready for the next.
TEST_F(ViewFixture, TheZoomBoxZoomsToItsRectangleAndARightPressStepsBack)
{
    view->OnCommand(20501);
    EXPECT_EQ(view->CursorId(), 544);
    view->OnRButtonDown(MK_RIGHT, {10, 10});
    EXPECT_EQ(view->GetNavState(), 1) << "an armed box is cancelled";
    view->OnCommand(20501);
    view->OnLButtonDown(MK_LEFT, {kRightX - 20, kMidY - 10});
    EXPECT_EQ(view->GetNavState(), 3);
    view->OnRButtonDown(MK_RIGHT, {10, 10});
    EXPECT_EQ(view->GetNavState(), 2) << "a placed corner only goes back to armed";
    const double z = Camera().zoom;
    view->OnLButtonDown(MK_LEFT, {kRightX - 20, kMidY - 15});
    view->OnLButtonDown(MK_LEFT, {kRightX + 20, kMidY + 15});
    EXPECT_EQ(view->GetNavState(), 2);
    // The box is 40 by 30 pixels in a window of 320 by 240, so both ratios are 8. The smaller one
    // counts, which keeps the whole box visible.
    EXPECT_NEAR(Camera().zoom, z * std::min(320.0 / 40, 240.0 / 30), 1e-9);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(PickAt(160, 120), right->GetUID()) << "the box's centre is the window's";
    EXPECT_EQ(PickAt(5, 5), right->GetUID()) << "the plane fills the window";
}

} // namespace
