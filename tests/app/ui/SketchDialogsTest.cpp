// The sketch page's scale and dimension dialogs: what they show, the steps
// of their up-down buttons, and the messages they post to the main frame.
#include "tests/support/WxTestApp.h"

#include "app/document/CCADDocEx.h"
#include "app/ui/CADViewFactory.h"
#include "app/ui/CAppMessageEvent.h"
#include "app/ui/CCADViewWindow.h"
#include "app/ui/CChildFrame.h"
#include "app/view/CCADViewEx.h"
#include "app/ui/CDlgDimension.h"
#include "app/ui/CDlgSketcherScale.h"
#include "app/ui/CSketchDialogs.h"

#include "Lumo_Dialog/controls/CFloatEdit.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/stattext.h>

using namespace wxtest;

namespace {

struct SPosted {
    unsigned message;
    int64_t w;
    double value;
    bool operator==(const SPosted&) const = default;
};

// A frame standing in for the main frame: it keeps the program messages
// that reach it.
class SketchDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "sketch");
        frame->Bind(EVT_APP_MESSAGE, [this](CAppMessageEvent& e) {
            const SAppMessage& m = e.GetMessage();
            posted.push_back({static_cast<unsigned>(m.msg), m.w, m.l});
        });
        frame->Show();
        Pump();
    }
    void TearDown() override
    {
        frame->Close(true);
        Pump();
    }
    void Click(wxWindow& dialog, int id)
    {
        wxWindow* button = dialog.FindWindow(id);
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    template <class Dialog>
    Dialog* Open()
    {
        Pump();
        for (wxWindow* child : frame->GetChildren())
            if (auto* d = dynamic_cast<Dialog*>(child))
                return d;
        return nullptr;
    }

    wxFrame* frame = nullptr;
    std::vector<SPosted> posted;
};

TEST_F(SketchDialogs, ScaleDialogStepsOnItsGridAndPostsApplyResetCancel)
{
    CSketchDialogs dialogs(*frame);
    ASSERT_TRUE(dialogs.ShowScaleDialog(2, 30, 40));
    auto* dialog = Open<CDlgSketcherScale>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->DirectionText().GetLabel(), "Direction Y");

    struct {
        double from;
        int delta;
        bool accepted;
        double to;
    } steps[] = {{0.14, +1, true, 0.2}, {0.0, -1, true, -0.1}, {10000.0, +1, false, 10000.0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.from);
        dialog->Edit().SetValue(s.from);
        EXPECT_EQ(dialog->SpinBy(s.delta), s.accepted);
        EXPECT_NEAR(dialog->Edit().Value(), s.to, 1e-12);
    }

    dialog->Edit().SetValue(12.5);
    Click(*dialog, CDlgSketcherScale::kApplyButton);
    Click(*dialog, CDlgSketcherScale::kResetButton);
    Click(*dialog, CDlgSketcherScale::kResetButton); // nothing stored: still posted
    EXPECT_EQ(dialog->Edit().Value(), 0.0);
    Click(*dialog, wxID_CANCEL);
    EXPECT_TRUE(PumpUntil([&] { return posted.size() == 4; }));
    EXPECT_EQ(posted, (std::vector<SPosted>{{0x8006, 2, 12.5}, {0x8007, 0, 0}, {0x8007, 0, 0}, {0x8008, 0, 0}}));
    EXPECT_EQ(Open<CDlgSketcherScale>(), nullptr) << "Cancel ends the dialog";
}


TEST_F(SketchDialogs, DimensionDialogKeepsItsLimitsAndSendsEveryStep)
{
    CSketchDialogs dialogs(*frame);
    SDimensionDialogRequest request;
    request.dimensionId = 77;
    request.value = 1.1;
    request.lower = 1.0; // a height
    request.upper = 1000.0;
    request.oldValueSuffix = " 1.1";
    ASSERT_TRUE(dialogs.ShowDimensionDialog(request));
    auto* dialog = Open<CDlgDimension>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->OldValueText().GetLabel(), "Old value 1.1");
    EXPECT_EQ(dialog->Edit().Value(), 1.1);

    EXPECT_TRUE(dialog->SpinBy(-1));  // 1.1 -> 1.0
    EXPECT_FALSE(dialog->SpinBy(-1)); // not below the height's 1
    dialog->Edit().SetValue(1000.0);
    EXPECT_FALSE(dialog->SpinBy(+1)); // not above 1000
    dialog->Edit().SetValue(42.0);
    EXPECT_TRUE(dialog->ApplyEdit());
    EXPECT_TRUE(PumpUntil([&] { return posted.size() == 2; }));
    EXPECT_EQ(posted, (std::vector<SPosted>{{0x8009, 77, 1.0}, {0x8009, 77, 42.0}}));

    // Closing (another window activated, or Cancel) sends nothing more.
    dialog->Edit().SetValue(50.0);
    dialog->ClosePopup();
    Pump();
    EXPECT_EQ(posted.size(), 2u);
    EXPECT_EQ(Open<CDlgDimension>(), nullptr);
}

TEST(SketchPage, ARightPressOfTheMeasuringToolOpensTheScaleDialogWhoseCancelEndsTheTool)
{
    InstallCADViewFactory();
    CCADDocEx doc;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "project window");
    auto* page = new CChildFrame(frame, doc);
    frame->SetClientSize(frame->FromDIP(wxSize(400, 300)));
    frame->Show();
    CChildFrame::SetViewFactory({});
    // The frame stands in for the main frame: it hands the messages to the page.
    frame->Bind(EVT_APP_MESSAGE, [page](CAppMessageEvent& e) { page->DeliverMessage(ECommandTarget::View, e.GetMessage()); });
    auto* window = dynamic_cast<CCADViewWindow*>(page->GetViewWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return window->View().GetFrameCount() > 0; }));

    const CCommandTable::Handler* sketchPage = page->GetViewCommands().Find(20353);
    const CCommandTable::Handler* measure = page->GetViewCommands().Find(2456);
    ASSERT_NE(sketchPage, nullptr);
    ASSERT_NE(measure, nullptr) << "the sketch commands are the view's";
    (*sketchPage)(20353);
    (*measure)(2456);
    ASSERT_EQ(window->View().GetActiveTool(), 21);

    wxMouseEvent press(wxEVT_RIGHT_DOWN);
    press.SetPosition(wxPoint(20, 30));
    press.m_rightDown = true;
    press.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(press);
    CDlgSketcherScale* dialog = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        for (wxWindow* child : window->GetChildren())
            if (auto* d = dynamic_cast<CDlgSketcherScale*>(child))
                dialog = d;
        return dialog != nullptr;
    }));
    EXPECT_EQ(dialog->DirectionText().GetLabel(), "Direction X");
    EXPECT_EQ(window->View().GetActiveTool(), 21) << "the tool stays while the dialog is open";
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    cancel.SetEventObject(dialog->FindWindow(wxID_CANCEL));
    dialog->FindWindow(wxID_CANCEL)->GetEventHandler()->ProcessEvent(cancel);
    EXPECT_TRUE(PumpUntil([&] { return window->View().GetActiveTool() == 0; }));

    doc.OnCloseDocument();
    frame->Close(true);
    Pump();
}

} // namespace
