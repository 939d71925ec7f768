// The numeric edit, the curve-shift popup and the toolbar drop-down that
// opens it, driven by the events the user's actions give.

#include <gtest/gtest.h>

#include "Lumo_Dialog/controls/CDlgMassShift.h"
#include "Lumo_Dialog/controls/CFloatEdit.h"
#include "Lumo_Dialog/controls/CToolBarDropDownDialog.h"
#include "tests/Lumo_Dialog_gui/GridGuiHarness.h"

#include <fmt/format.h>
#include <wx/aui/auibar.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>

#include <cfloat>
#include <string>
#include <vector>

namespace {

// Each test gets its own shown frame as the parent of its controls. A test that provokes a message
// box must raise expectedBoxes, because TearDown compares it with the number of boxes the harness
// counted.
class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The count is global to the harness, so it is emptied here to keep boxes from before this
        // test out of the comparison in TearDown.
        gridtest::TakeBoxes();
        frame = new wxFrame(nullptr, wxID_ANY, "controls", wxPoint(20, 20), wxSize(400, 300));
        frame->Show();
        gridtest::Pump();
    }
    void TearDown() override
    {
        // Destroy only schedules a top-level window for deletion. The Pump after it lets the
        // deletion happen, so a box raised while the controls go away is still counted below.
        frame->Destroy();
        gridtest::Pump();
        EXPECT_EQ(gridtest::TakeBoxes(), expectedBoxes);
    }

    // The user types a text (the edit then counts as changed).
    static void Type(CFloatEdit& edit, const char* text)
    {
        // ChangeValue sets the text without sending a text event, so the edit must be marked as
        // changed by hand. Without MarkDirty, ReadValue would keep the stored value.
        edit.ChangeValue(text);
        edit.MarkDirty();
    }
    static void PressEnter(CFloatEdit& edit)
    {
        // The Enter event is handed straight to the edit's handler, so no keyboard focus is
        // needed.
        wxCommandEvent event(wxEVT_TEXT_ENTER, edit.GetId());
        event.SetEventObject(&edit);
        edit.GetEventHandler()->ProcessEvent(event);
        gridtest::Pump();
    }

    wxFrame* frame = nullptr;
    int expectedBoxes = 0;
};

} // namespace

TEST_F(Controls, FloatEditReadsAndReportsEnter)
{
    auto* edit = new CFloatEdit(frame, 77);
    std::vector<std::pair<int, double>> entered;
    edit->onEnter = [&](int id, double value) { entered.emplace_back(id, value); };
    edit->SetValue(2.5);
    EXPECT_EQ(edit->GetValue(), "2.5");

    // An untouched text never overwrites the stored value.
    edit->ChangeValue("7");
    // Reading an untouched edit still counts as a success: it returns true and the stored 2.5
    // stays, although the text shows 7.
    EXPECT_TRUE(edit->ReadValue(false));
    EXPECT_EQ(edit->Value(), 2.5);

    // The word MAX is accepted as a value and stands for the largest double.
    Type(*edit, "MAX");
    EXPECT_TRUE(edit->ReadValue(false));
    EXPECT_EQ(edit->Value(), DBL_MAX);

    // A comma is not taken as a decimal point. The stored value is therefore still DBL_MAX from
    // the step before, and that is what the Enter callback receives.
    Type(*edit, "1,5");
    PressEnter(*edit);
    EXPECT_EQ(edit->State(), FLOATEDIT_NOT_A_NUMBER);
    ASSERT_EQ(entered.size(), 1u) << "Enter reports even an invalid text";
    EXPECT_EQ(entered[0], std::make_pair(77, DBL_MAX)) << "with the last accepted value";
}

TEST_F(Controls, FloatEditOutOfRangeTellsTheLimitOnceAndKeepsTheValue)
{
    auto* edit = new CFloatEdit(frame, wxID_ANY);
    edit->limits = {true, -1000.0, 1000.0};
    edit->SetValue(3.0);
    Type(*edit, "2000");
    // The box must be announced before ReadValue opens it, or the harness reports a failure.
    // ExpectBox permits one box, and expectedBoxes makes TearDown agree with the count, which
    // includes permitted boxes.
    gridtest::ExpectBox();
    ++expectedBoxes;
    EXPECT_FALSE(edit->ReadValue(true));
    EXPECT_EQ(gridtest::LastBoxText(), "Value must be smaller than 1000.");
    EXPECT_EQ(gridtest::LastBoxCaption(), "Input Error");
    EXPECT_EQ(edit->Value(), 3.0);
    // With false the same text is refused silently. A second box would fail the test, since the
    // one permitted box is used up.
    EXPECT_FALSE(edit->ReadValue(false));
}

TEST_F(Controls, MassShiftPopupPreviewsAppliesAndWithdraws)
{
    std::vector<std::string> posted;
    auto* popup = new CDlgMassShift(frame, [&](CMassShiftModel::Message m, double shift) {
        posted.push_back(fmt::format("{} {}", m == CMassShiftModel::kApply ? "apply" : "preview", shift));
    });
    popup->Show();
    gridtest::Pump();
    wxSlider& slider = popup->Slider();
    // Setting a slider's position from code sends no scroll event, so the event is built by hand
    // after the position is set, as a drag would leave both.
    auto scroll = [&](wxEventType type, int position) {
        slider.SetValue(position);
        wxScrollEvent event(type, slider.GetId(), position, wxHORIZONTAL);
        event.SetEventObject(&slider);
        slider.GetEventHandler()->ProcessEvent(event);
        gridtest::Pump();
    };
    // One slider position is a tenth of a unit, so 20 previews a shift of 2 and 50 a shift of 5.
    scroll(wxEVT_SCROLL_THUMBTRACK, 20);
    scroll(wxEVT_SCROLL_THUMBTRACK, 50);
    scroll(wxEVT_SCROLL_THUMBRELEASE, 50);
    // After the release the slider stands at 0 again, and the change event for that position must
    // not be read as a shift of 0. The shift stays 5 and nothing is posted for it.
    scroll(wxEVT_SCROLL_CHANGED, 0);
    EXPECT_EQ(popup->Shift(), 5.0);
    EXPECT_EQ(slider.GetValue(), 0);
    EXPECT_EQ(popup->Edit().GetValue(), "5");

    wxCommandEvent apply(wxEVT_BUTTON, CDlgMassShift::kApplyButton);
    wxWindow* applyButton = popup->FindWindow(CDlgMassShift::kApplyButton);
    ASSERT_NE(applyButton, nullptr);
    apply.SetEventObject(applyButton);
    applyButton->GetEventHandler()->ProcessEvent(apply);
    // The three drag events give the three previews. Applying then posts the shift followed by a
    // preview of 0, so the applied shift is not shown on top of its own preview.
    EXPECT_EQ(posted, (std::vector<std::string>{"preview 2", "preview 5", "preview 5", "apply 5", "preview 0"}));
    posted.clear();

    // At the maximum the spin up is refused and nothing is posted.
    Type(popup->Edit(), "1000");
    // Enter takes 1000 over as the shift. What it posts is cleared, so the checks below see the
    // spin button's messages alone.
    PressEnter(popup->Edit());
    posted.clear();
    wxSpinEvent up(wxEVT_SPIN_UP, CDlgMassShift::kSpin);
    up.SetEventObject(&popup->Spin());
    popup->Spin().GetEventHandler()->ProcessEvent(up);
    EXPECT_TRUE(posted.empty());
    wxSpinEvent down(wxEVT_SPIN_DOWN, CDlgMassShift::kSpin);
    down.SetEventObject(&popup->Spin());
    popup->Spin().GetEventHandler()->ProcessEvent(down);
    // A step is 0.1, so one step down from 1000 previews 999.9.
    EXPECT_EQ(posted, (std::vector<std::string>{"preview 999.9"}));
    posted.clear();

    // Closing withdraws the unapplied preview, once.
    popup->ClosePopup();
    popup->ClosePopup();
    gridtest::Pump();
    EXPECT_EQ(posted, (std::vector<std::string>{"preview 0"}));
}

TEST_F(Controls, DropDownArrowOpensThePopupAndTheFaceRunsTheCommand)
{
    auto* bar = new wxAuiToolBar(frame, wxID_ANY);
    bar->AddTool(20650, "Shift", wxBitmap(16, 16));
    bar->Realize();
    int opened = 0;
    bool documentOpen = false;
    // The drop-down works on the bar by reference and its callbacks refer to the locals above. It
    // is a local itself, so it goes before TearDown destroys the frame with the bar.
    CToolBarDropDownDialog dropDown(
        *bar, 20650,
        [&](wxWindow* parent) {
            ++opened;
            return new CDlgMassShift(parent, [](CMassShiftModel::Message, double) {});
        },
        [&] { return documentOpen; });
    int commands = 0;
    // Toolbar events travel up to the parent window unless a handler consumes them. This counter
    // on the frame therefore shows which clicks the drop-down let through.
    frame->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, [&](wxAuiToolBarEvent&) { ++commands; }, 20650);

    auto click = [&](bool onArrow) {
        wxAuiToolBarEvent event(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, 20650);
        event.SetDropDownClicked(onArrow);
        event.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(event);
        gridtest::Pump();
    };
    click(true);
    EXPECT_EQ(opened, 0) << "no active document: nothing opens";
    documentOpen = true;
    click(false);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(commands, 1) << "the face click goes on as a command";
    // An arrow click that opens the popup is consumed, so the command count stays at 1.
    click(true);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(commands, 1);
}
