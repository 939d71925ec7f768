/*
 * Exercises the running main window from outside: commands, update requests and messages go in as
 * toolkit events, and the tests read what the toolbars, panes, views and documents show
 * afterwards. Frame() and App() give the same window to the tests, so a test puts back the panes,
 * handlers and selection it changed and closes the projects it opened. Several tests need a
 * project to be open already when they start. Posted messages, output lines and window destruction
 * take effect only when events are processed, so Pump or PumpUntil stands between such an action
 * and its check.
 */
#include "tests/app/ui/WindowTestSupport.h"
#include "tests/support/WxTestApp.h"

#include "app/ui/CADViewFactory.h"
#include "app/ui/CAppMessageEvent.h"
#include "app/ui/CCADViewWindow.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CDocNotebook.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CExplorerPanel.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/explorer/CExplorerPaneCore.h"
#include "app/ui/COutputListCtrl.h"
#include "app/ui/COutputWnd.h"
#include "app/ui/CPropertiesWnd.h"
#include "app/ui/Clipboard.h"

#include "app/shell/AppCommands.h"
#include "app/shell/CDocManagerEx.h"
#include "app/shell/GeoIdClipboardBlock.h"
#include "app/shell/ToolbarResources.h"
#include "app/view/CCADViewEx.h"
#include "render/CGLRenderContext.h"
#include "app/document/CCADDocEx.h"

#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/profiles/ProfileLists.h"

#include <gtest/gtest.h>

#include <wx/aui/auibar.h>
#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/prntbase.h>
#include <wx/propgrid/propgrid.h>
#include <wx/slider.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>
#include <wx/weakref.h>

using namespace wxtest;

namespace {

// Null when no project is selected or the selected document is of another type, so callers assert
// on it before use.
CCADDocEx* ActiveCadDocument()
{
    return dynamic_cast<CCADDocEx*>(Frame().GetSelectedDocument());
}

// Counts what the toolbar test counts on the built bar: everything but separators. A resource with
// three buttons and one separator gives 3.
size_t ButtonCount(const SToolbarResource& resource)
{
    size_t n = 0;
    for (const SToolButton& b : resource.buttons)
        n += b.kind != EToolButton::Separator;
    return n;
}

TEST(MainFrame, BuildsWithEveryMenuToolbarAndPane)
{
    CMainFrame& frame = Frame();
    // The resources are the reference here: each toolbar described there must exist, be shown and
    // have as many tools as its description.
    for (const SToolbarResource& resource : GetFrameToolbars()) {
        wxAuiToolBar* bar = frame.GetFrameToolBar(resource.id);
        ASSERT_NE(bar, nullptr) << resource.id;
        EXPECT_TRUE(frame.GetAuiManager().GetPane(bar).IsShown()) << resource.id;
        size_t tools = 0;
        for (size_t i = 0; i < bar->GetToolCount(); ++i)
            tools += bar->FindToolByIndex(static_cast<int>(i))->GetKind() != wxITEM_SEPARATOR;
        EXPECT_EQ(tools, ButtonCount(resource)) << resource.id;
    }
    EXPECT_TRUE(frame.GetFrameToolBar(463)->GetToolDropDown(20700)) << "the viewpoint menu button";
    EXPECT_TRUE(frame.GetFrameToolBar(464)->GetToolDropDown(20453)) << "the isolines menu button";

    // Both menu bars carry the commands of the frame and the application;
    // the project menu adds the document's.
    const int everywhere[] = {ID_FILE_NEW, ID_FILE_OPEN,     ID_FILE_CLOSE, CommandId(57606), ID_RESET_WORKSPACE,
                              ID_SEARCH_UPDATES, ID_APP_EXIT, CommandId(59393), 32106, 20600, 20606, 20609,
                              2921, 2922, 2923, 2924, ID_APP_ABOUT, ID_PLAY_INTRO};
    // Both bars are checked directly, because only one of them is attached to the frame at a time.
    for (wxMenuBar* bar : {frame.GetMainMenu(), frame.GetProjectMenu()})
        for (int id : everywhere)
            EXPECT_NE(bar->FindItem(id), nullptr) << id;
    EXPECT_EQ(frame.GetMainMenu()->FindItem(ID_FILE_SAVE), nullptr);
    EXPECT_NE(frame.GetProjectMenu()->FindItem(ID_FILE_SAVE), nullptr);
    EXPECT_NE(frame.GetProjectMenu()->FindItem(20351), nullptr) << "the view pages";
    EXPECT_FALSE(frame.GetMainMenu()->FindItem(32106)->IsEnabled()) << "no caption bar";
    // Which bar is attached depends on whether a project is selected, so this holds whatever the
    // tests before have left open.
    EXPECT_EQ(frame.GetMenuBar(), frame.GetSelectedDocument() ? frame.GetProjectMenu() : frame.GetMainMenu());

    // Explorer left and properties right without a close button, output at the bottom with one.
    wxAuiManager& aui = frame.GetAuiManager();
    const wxAuiPaneInfo& explorer = aui.GetPane(frame.GetExplorer());
    const wxAuiPaneInfo& properties = aui.GetPane(frame.GetPropertiesPane());
    const wxAuiPaneInfo& output = aui.GetPane(frame.GetOutputPane());
    EXPECT_EQ(explorer.dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_EQ(properties.dock_direction, wxAUI_DOCK_RIGHT);
    EXPECT_EQ(output.dock_direction, wxAUI_DOCK_BOTTOM);
    EXPECT_FALSE(explorer.HasCloseButton());
    EXPECT_FALSE(properties.HasCloseButton());
    EXPECT_TRUE(output.HasCloseButton());
    EXPECT_EQ(explorer.caption, "Project explorer");
    EXPECT_EQ(frame.GetStatusBar()->GetFieldsCount(), 4);

    // Every project window has its eight page toolbars, all hidden at start.
    CChildFrame* child = frame.GetActiveChild();
    // The page bars belong to the project window, so this part needs an open project.
    ASSERT_NE(child, nullptr);
    for (const SToolbarResource& resource : GetPageToolbars()) {
        ASSERT_NE(child->GetPageBar(resource.id), nullptr) << resource.id;
        EXPECT_FALSE(child->GetPageBar(resource.id)->IsShown()) << resource.id;
    }
    // Looks the bar up the other way round, from a command to the bar that holds its button.
    EXPECT_EQ(child->FindBarWithCommand(20669)->GetId(), 465);

    // The slider of the slider toolbar ticks every 5 and tells the view where it stands.
    auto* slider = dynamic_cast<wxSlider*>(child->GetPageBar(21029)->FindWindow(3961));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetTickFreq(), 5);
    int position = -1;
    child->SetSliderHandler([&](int p) { position = p; });
    slider->SetValue(35);
    // The event is built by hand as a user's drag would send it, with the position carried in its
    // integer.
    wxCommandEvent moved(wxEVT_SLIDER, slider->GetId());
    moved.SetInt(35);
    moved.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(moved);
    EXPECT_EQ(position, 35);
    // The handler refers to the local variable position, so it has to go before the test returns.
    child->SetSliderHandler(nullptr);
}

TEST(MainFrame, ACommandReachesTheHandlerItsTableNames)
{
    CMainFrame& frame = Frame();
    CChildFrame* child = frame.GetActiveChild();
    ASSERT_NE(child, nullptr);
    int viewCalls = 0;
    // Registered on the child's view commands while the event below goes to the frame, so the
    // count rises only if the frame routes the command on to the active view.
    child->GetViewCommands().Add(20705, [&](int) { ++viewCalls; });
    wxCommandEvent view(wxEVT_MENU, 20705);
    frame.GetEventHandler()->ProcessEvent(view);
    EXPECT_EQ(viewCalls, 1);
    // A click on a page toolbar's button climbs to the frame's routing too.
    wxCommandEvent tool(wxEVT_TOOL, 20705);
    // The event starts at the toolbar, not at the frame, and must find its way up through the
    // parent windows. The count of 2 also shows that the handler ran once per click.
    tool.SetEventObject(child->GetPageBar(465));
    child->GetPageBar(465)->GetEventHandler()->ProcessEvent(tool);
    EXPECT_EQ(viewCalls, 2);

    // FindTarget is asked instead of sending the command, so nothing is saved, closed or shown.
    EXPECT_EQ(frame.GetRouter().FindTarget(ID_FILE_SAVE), ECommandTarget::Document);
    EXPECT_EQ(frame.GetRouter().FindTarget(ID_FILE_CLOSE), ECommandTarget::Document);
    EXPECT_EQ(frame.GetRouter().FindTarget(2922), ECommandTarget::Frame);
    EXPECT_EQ(frame.GetRouter().FindTarget(ID_APP_ABOUT), ECommandTarget::App);

    // A preset size: the frame leaves the maximised state and takes the size.
    frame.Maximize();
    wxCommandEvent size(wxEVT_MENU, 2921);
    frame.GetEventHandler()->ProcessEvent(size);
    // The window system may apply the new size later, so the test waits for it before it looks at
    // the maximised state.
    EXPECT_TRUE(PumpUntil([&] { return frame.GetSize() == wxSize(1024, 768); }));
    EXPECT_FALSE(frame.IsMaximized());

    // The program's messages: the curve shift to the document, the refresh to the frame.
    double shift = 0;
    // Stands in for the document as receiver and keeps the message's value, which shows both the
    // target and that 2.5 arrives unchanged.
    child->SetMessageHandler(ECommandTarget::Document, [&](const SAppMessage& m) {
        shift = m.l;
        return 0L;
    });
    // Both messages are posted and have not been handled when these calls return; the waits below
    // let them through.
    PostAppMessage(frame, {AppMsg::CurveShiftApply, 0, 2.5});
    PostAppMessage(frame, {AppMsg::RefreshDropDowns, dropdown::kMassDisProfiles, 0});
    EXPECT_TRUE(PumpUntil([&] { return shift == 2.5; }));
    EXPECT_TRUE(PumpUntil([&] { return child->GetDropDownContent(dropdown::kMassDisProfiles) != nullptr; }));
    const SDropDownContent* content = child->GetDropDownContent(dropdown::kMassDisProfiles);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->names.size(), GetMassDisProfiles().GetCount());
    EXPECT_EQ(content->current, GetMassDisProfiles().GetCurrentIndex());
    // A choice of the current profile changes and writes nothing; another one is made current.
    const int other = (content->current + 1) % static_cast<int>(content->names.size());
    std::unique_ptr<wxMenu> menu = child->BuildDropDownMenu(dropdown::kMassDisProfiles);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetMenuItemCount(), content->names.size());
    EXPECT_FALSE(ApplyProfileChoice(dropdown::kMassDisProfiles, content->current));
    EXPECT_TRUE(ApplyProfileChoice(dropdown::kMassDisProfiles, other));
    // The choice changes the profile list; the child's stored content is compared only after this
    // refresh.
    frame.UpdateToolbarDropDowns(0);
    EXPECT_EQ(child->GetDropDownContent(dropdown::kMassDisProfiles)->current, other);
    // Removes the handler that writes to the local shift, before that variable goes out of scope.
    child->SetMessageHandler(ECommandTarget::Document, nullptr);
}

// A page over one number of the active project.
class CNumberPage : public IPropertyPage {
public:
    // The toolbar id is given by the caller, so the test decides which toolbar the pane has to
    // show with this page.
    CNumberPage(const SSelectionIdent& ident, int toolbar) : IPropertyPage(ident), m_toolbar(toolbar) {}
    // The row is filled from the current value, so a refill after an edit shows the edited text.
    void FillPropertyGrid(IPaneGrid& grid) override { grid.AddRow({7, "Number", value, "A number", false}); }
    // Takes the new text as it comes. The returned 4 is the hint for the views, and the test finds
    // it again as the child's last hint.
    int OnPropertyChanged(const SPaneRowChange& change) override
    {
        value = change.value;
        return 4;
    }
    int GetToolbarId() const override { return m_toolbar; }
    // Only records the id, so the test can see which commands reached the page and in what order.
    int OnCommand(int id) override
    {
        commands.push_back(id);
        return 0;
    }
    std::string value = "1";
    std::vector<int> commands;

private:
    int m_toolbar;
};

TEST(MainFrame, AnEditCommittedInThePropertiesPaneStampsTheDocumentAndUpdatesItsViews)
{
    CMainFrame& frame = Frame();
    CCADDocEx* doc = ActiveCadDocument();
    ASSERT_NE(doc, nullptr);
    CChildFrame* child = frame.GetActiveChild();
    SSelectionIdent ident;
    // The document id ties the page to the active project; the test then expects the edit to mark
    // that document and update its window.
    ident.kind = 35;
    ident.serial = 900;
    ident.documentId = static_cast<std::uint32_t>(doc->GetDocumentId());
    ident.objectId = 1;
    std::unique_ptr<IPropertyPage> owned = std::make_unique<CNumberPage>(ident, 480);
    // A second pointer to the page, kept because owned is handed over by reference below. It must
    // not be used once the selection is cleared at the end of the test.
    auto* page = static_cast<CNumberPage*>(owned.get());
    ASSERT_TRUE(frame.SetSelectedObject(owned));
    CPropertiesWnd* pane = frame.GetPropertiesPane();
    ASSERT_NE(pane->GetPageToolBar(), nullptr) << "the page's toolbar shows";

    // A value far from a usual stamp, so any new stamp differs from it.
    doc->SetLastChangeStamp(-100000);
    // Compared with "greater than" later, because one edit may update the views more than once.
    const int updates = child->GetUpdateCount();
    wxPGProperty* row = pane->GetGrid()->wxPropertyGridInterface::GetFirst(wxPG_ITERATE_DEFAULT);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetLabel(), "Number");
    // ChangePropertyValue validates and sends the change event as for user input; setting the
    // value silently would not reach the page.
    pane->GetGrid()->ChangePropertyValue(row, wxString("42")); // as a committed typed edit
    EXPECT_EQ(page->value, "42");
    EXPECT_NE(doc->GetLastChangeStamp(), -100000) << "stamped: the worker waits its second again";
    EXPECT_GT(child->GetUpdateCount(), updates);
    EXPECT_EQ(child->GetLastHint(), 4);

    // A button of the page toolbar reaches the page.
    wxCommandEvent button(wxEVT_TOOL, 20262);
    // The event names the page's toolbar as its source and is processed there, as for a real
    // click.
    button.SetEventObject(pane->GetPageToolBar());
    pane->GetPageToolBar()->GetEventHandler()->ProcessEvent(button);
    EXPECT_EQ(page->commands, std::vector<int>{20262});

    // Cleared: the toolbar goes with its page.
    std::unique_ptr<IPropertyPage> none;
    frame.SetSelectedObject(none);
    EXPECT_EQ(pane->GetPageToolBar(), nullptr);
    EXPECT_EQ(pane->GetGrid()->wxPropertyGridInterface::GetFirst(wxPG_ITERATE_DEFAULT), nullptr);
}

TEST(MainFrame, OutputLinesShowInTheirTabAndCopyWhole)
{
    CMainFrame& frame = Frame();
    COutputWnd* output = frame.GetOutputPane();
    COutputListCtrl* list = output->GetList(COutputModel::kProjectTab);
    // Lets lines written earlier arrive first, otherwise they would be counted as lines of this
    // test.
    Pump();
    const int before = list->GetItemCount();
    WriteOutput(OUTPUT_PROJECT, "first \xc3\xa4");
    // Sits between the two visible lines on purpose: three writes must give two new rows, with
    // "second" directly after the first.
    WriteOutput(OUTPUT_TIMING, "never shown");
    WriteOutput(OUTPUT_PROJECT, "second");
    ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == before + 2; }));
    EXPECT_EQ(list->GetItemText(before + 1), "second");
    ASSERT_TRUE(list->CopyToClipboard());
    wxTextDataObject text;
    {
        // The locker holds the clipboard open only for this block and releases it at the end.
        wxClipboardLocker locker;
        ASSERT_TRUE(wxTheClipboard->GetData(text));
    }
    const std::string copied = text.GetText().utf8_string();
    // Only the end of the text is compared, since rows written before this test are copied too.
    // The lines end in carriage return and line feed, and the umlaut must come back as the same
    // two UTF-8 bytes.
    const std::string tail = "first \xc3\xa4\r\nsecond\r\n";
    ASSERT_GE(copied.size(), tail.size());
    EXPECT_EQ(copied.substr(copied.size() - tail.size()), tail);
    EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), before + 2) << "every line, each with its line end";
}

// A plan that cannot be rolled ends its report with a line longer than the
// pane is wide, its advice last; the list cut it short ("... the...") with
// no way to read the rest. The column is as wide as its longest line, so the
// list scrolls sideways to it.
TEST(MainFrame, AnOutputLineLongerThanThePaneScrollsInsteadOfBeingCut)
{
    // The test writes one line and compares the column's width with the text's own width, measured
    // in the list's font.
    COutputListCtrl* list = Frame().GetOutputPane()->GetList(COutputModel::kProjectTab);
    Pump();
    const int before = list->GetItemCount();
    std::string line = "Change the raw material's size";
    // Repeats the phrase until the line has at least 600 bytes, with the advice added after it, at
    // the far end where a cut would hide it.
    while (line.size() < 600)
        line += " from 30 mm to at least 93 mm";
    line += ", then choose \"Create new calibration\".";
    WriteOutput(OUTPUT_PROJECT, line);
    ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == before + 1; }));
    const int needed = list->GetTextExtent(wxString::FromUTF8(line)).x;
    // Without this the width check could pass on a wide pane even if the column never grew.
    ASSERT_GT(needed, list->GetClientSize().x) << "the line must be longer than the pane is wide";
    EXPECT_GE(list->GetColumnWidth(0), needed);
}

TEST(Clipboard, FailuresNameTheirFixedPlace)
{
    // Pairs of an error code and the line number the exception must report for it.
    const int places[][2] = {{1, 100}, {2, 105}, {3, 140}};
    for (const auto& [code, line] : places) {
        const lumo::CClipboardException e(code);
        EXPECT_EQ(e.GetCode(), code);
        EXPECT_EQ(e.GetLine(), line) << code;
    }
}

TEST(Clipboard, GeometryIdsAndAnImageRoundTrip)
{
    // The second id has its highest and its lowest bit set. Cut to 32 bits it would become 1, so a
    // loss of the upper half shows up in the comparison.
    const std::vector<std::uint64_t> uids = {7, 0x8000000000000001ull};
    ASSERT_TRUE(CopyGeoIdsToClipboard(uids, 1));
    std::uint8_t flag = 0;
    EXPECT_EQ(PasteGeoIdsFromClipboard(&flag), uids);
    EXPECT_EQ(flag, 1);
    // An empty list is refused and reported as a failure.
    EXPECT_FALSE(CopyGeoIdsToClipboard({}, 1));

    // A cut block under our format name is refused.
    {
        wxClipboardLocker locker;
        // The clipboard takes ownership of the data object in SetData, so it is not deleted here.
        auto* foreign = new wxCustomDataObject(wxDataFormat(kGeometryPrivateFormat));
        const char bytes[5] = {1, 2, 3, 4, 5};
        foreign->SetData(sizeof bytes, bytes);
        ASSERT_TRUE(wxTheClipboard->SetData(foreign));
    }
    EXPECT_FALSE(PasteGeoIdsFromClipboard());

    // Red is x * 50 and green y * 100, so both reach 200 at most and fit in a byte. Each pixel
    // depends on its position, which makes swapped or shifted rows visible.
    wxImage image(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(x * 50), static_cast<unsigned char>(y * 100), 30);
    lumo::ImageToClipboard(image);
    const wxImage back = ImageFromClipboard();
    ASSERT_TRUE(back.IsOk());
    ASSERT_EQ(back.GetSize(), image.GetSize());
    // The sum is formed as an int and does not wrap: the pixel at (4, 2) gives 200 + 200 = 400.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(back.GetRed(x, y) + back.GetGreen(x, y), x * 50 + y * 100) << x << "," << y;
    EXPECT_FALSE(PasteGeoIdsFromClipboard()) << "the image replaced the ids";
}

// What a bar or menu of the frame would show for the command.
wxUpdateUIEvent AskUpdate(wxEvtHandler& source, int id, wxObject* object)
{
    // The event comes back with the handler's answers in it. GetSetChecked and GetSetEnabled tell
    // whether a handler answered at all, so callers check them together with the state itself.
    wxUpdateUIEvent e(id);
    e.SetEventObject(object);
    source.ProcessEvent(e);
    return e;
}

// A new project shown in the CAD view, as the program shows it.
CChildFrame* NewProjectInTheCADView()
{
    // The factory must be in place before the project is made, because the child window gets its
    // view from it.
    InstallCADViewFactory();
    App().OnFileNew();
    CChildFrame::SetViewFactory({}); // later projects of other tests keep the placeholder
    return Frame().GetActiveChild();
}

// Switches the view between its pages and asks the bars and the menu for their state after each
// switch. The order matters: camera commands are expected disabled on the sheet and enabled on the
// CAD page.
TEST(MainFrame, TheFramesViewButtonsAndMenusFollowTheActiveView)
{
    CMainFrame& frame = Frame();
    CChildFrame* child = NewProjectInTheCADView();
    ASSERT_NE(child, nullptr);
    auto* window = dynamic_cast<CCADViewWindow*>(child->GetViewWindow());
    ASSERT_NE(window, nullptr);
    Pump(); // the view's first mode
    wxAuiToolBar* pages = frame.GetFrameToolBar(460);
    wxAuiToolBar* zoom = frame.GetFrameToolBar(463);
    wxAuiToolBar* styles = frame.GetFrameToolBar(464);
    ASSERT_TRUE(pages && zoom && styles);

    window->View().OnCommand(20358); // the drawing sheet
    wxUpdateUIEvent sheet = AskUpdate(*pages->GetEventHandler(), 20358, pages);
    EXPECT_TRUE(sheet.GetSetChecked() && sheet.GetChecked()) << "the shown page's button is pressed";
    wxUpdateUIEvent cad = AskUpdate(*pages->GetEventHandler(), 20350, pages);
    // Answered but not pressed: an event that nobody handled would also read as unchecked, hence
    // the first half of the condition.
    EXPECT_TRUE(cad.GetSetChecked() && !cad.GetChecked());
    wxUpdateUIEvent viewpoint = AskUpdate(*zoom->GetEventHandler(), 20700, zoom);
    EXPECT_TRUE(viewpoint.GetSetEnabled() && !viewpoint.GetEnabled()) << "no camera on the sheet";
    // The menu bar's items ask the frame.
    wxMenuItem* item = frame.GetProjectMenu()->FindItem(20358);
    ASSERT_NE(item, nullptr);
    // The event carries the menu as its object but is processed by the frame, unlike the toolbar
    // requests above.
    wxUpdateUIEvent menu = AskUpdate(*frame.GetEventHandler(), 20358, item->GetMenu());
    EXPECT_TRUE(menu.GetSetChecked() && menu.GetChecked());

    window->View().OnCommand(20350); // the CAD page
    wxUpdateUIEvent shaded = AskUpdate(*styles->GetEventHandler(), 20452, styles);
    EXPECT_TRUE(shaded.GetSetChecked() && shaded.GetChecked()) << "shaded is on at start";
    EXPECT_TRUE(AskUpdate(*zoom->GetEventHandler(), 20700, zoom).GetEnabled());
    // Zoom out is enabled, and its button halves the scale.
    ASSERT_TRUE(PumpUntil([&] { return window->View().RenderContext() != nullptr; }));
    wxUpdateUIEvent zoomOut = AskUpdate(*zoom->GetEventHandler(), 20502, zoom);
    EXPECT_TRUE(zoomOut.GetSetEnabled() && zoomOut.GetEnabled());
    // Read just before the command, so the check is for half of whatever scale the view had, not
    // for a fixed number.
    const double zoomBefore = window->View().RenderContext()->Camera().zoom;
    ASSERT_TRUE(SendToMainFrame(20502));
    EXPECT_DOUBLE_EQ(window->View().RenderContext()->Camera().zoom, zoomBefore / 2);

    // The plan's 2D view buttons (33176, 33177 travel as 408, 409) reach the
    // view and show its state.
    window->View().OnCommand(20354);
    wxAuiToolBar* drawing = child->GetPageBar(494);
    ASSERT_NE(drawing, nullptr);
    ASSERT_NE(drawing->FindTool(CommandId(33177)), nullptr);
    // Route carries the command out as well as naming its target, so the view's state can be
    // checked right after it. FindTarget, used further down, only looks the target up.
    EXPECT_EQ(frame.GetRouter().Route(CommandId(33177)), ECommandTarget::View);
    EXPECT_EQ(window->View().GetPlanView2D(), 2) << "side view";
    EXPECT_TRUE(AskUpdate(*drawing->GetEventHandler(), CommandId(33176), drawing).GetSetEnabled());

    // The page as a picture and on paper: in the project's File menu and on
    // the standard toolbar, and the view takes them.
    for (int id : {CommandId(57607), CommandId(57609), 32035, 32037}) {
        EXPECT_NE(frame.GetProjectMenu()->FindItem(id), nullptr) << id;
        EXPECT_EQ(frame.GetRouter().FindTarget(id), ECommandTarget::View) << id;
    }
    EXPECT_NE(frame.GetFrameToolBar(140)->FindTool(CommandId(57607)), nullptr) << "the standard toolbar's Print";

    // The answer is queued only if the question will come. One left over would make AllAnswered
    // fail and could answer a box of a later test.
    if (child->GetDocument()->IsModified())
        CModalGuard::Instance().Expect(wxID_NO);
    frame.RequestClose(*child);
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
    Pump();
}

TEST(MainFrame, PrintPreviewOpensOverTheWholeMainWindow)
{
    CMainFrame& frame = Frame();
    CChildFrame* child = NewProjectInTheCADView();
    ASSERT_NE(child, nullptr);
    Pump(); // the view's first mode

    // The preview is left open by the command, so the test can look for its window afterwards.
    ASSERT_TRUE(Send(CommandId(57609)));
    Pump();
    wxPreviewFrame* preview = nullptr;
    // The command does not return the preview window, so it is searched among the top-level
    // windows by its type.
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* candidate = dynamic_cast<wxPreviewFrame*>(top))
            preview = candidate;
    ASSERT_NE(preview, nullptr) << "File > Print Preview opens a preview";
    EXPECT_EQ(preview->GetSize(), frame.GetSize()) << "a page in a small default frame is cut off";
    EXPECT_EQ(preview->GetPosition(), frame.GetPosition());
    // Closed by force, so the preview cannot refuse; the Pump after it lets the pending
    // destruction happen before the project goes.
    preview->Close(true);
    Pump();

    if (child->GetDocument()->IsModified())
        CModalGuard::Instance().Expect(wxID_NO);
    frame.RequestClose(*child);
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
    Pump();
}

// Opens two projects side by side, changes the toolbars and lists of each, then closes the second
// by its tab and checks that the first has kept its state.
TEST(MainFrame, TwoProjectsInTwoTabsKeepTheirOwnToolbarsAndATabClosesItsProject)
{
    CMainFrame& frame = Frame();
    App().OnFileNew();
    // Taken from the last notebook page, where a new project's tab is expected; the assertion
    // below that both windows differ guards this.
    CChildFrame* first = frame.GetNotebook()->GetChild(frame.GetNotebook()->GetPageCount() - 1);
    App().OnFileNew();
    CChildFrame* second = frame.GetActiveChild();
    ASSERT_NE(first, second);
    ASSERT_TRUE(first && second);
    auto* secondDoc = dynamic_cast<CCADDocEx*>(second->GetDocument());
    ASSERT_NE(secondDoc, nullptr);
    // Copied now, because the explorer is searched for this id after the document has been closed.
    const int32_t secondId = secondDoc->GetDocumentId();
    Pump(); // the explorer folders come with the projects' posted events
    ASSERT_TRUE(PumpUntil([&] {
        const auto folders = frame.GetExplorerFolders();
        return std::find(folders.begin(), folders.end(), secondId) != folders.end();
    }));

    // Each project's folder shows its own tab's colour.
    auto folderColour = [&](const CChildFrame* child) {
        SSelectionIdent ident;
        ident.kind = ENTRY_DOCUMENT;
        ident.documentId = static_cast<std::uint32_t>(dynamic_cast<CCADDocEx*>(child->GetDocument())->GetDocumentId());
        const CProjectExplorerEntry* folder = frame.GetExplorer()->GetCore().FindEntry(ident);
        return folder ? folder->GetItemColor() : 0u;
    };
    EXPECT_EQ(folderColour(first), frame.GetNotebook()->GetTabColour(first));
    EXPECT_EQ(folderColour(second), frame.GetNotebook()->GetTabColour(second));
    EXPECT_NE(folderColour(first), folderColour(second));
    EXPECT_NE(folderColour(second), CProjectExplorerEntry::kNoColor);

    first->ShowPageBar(465);
    second->ShowPageBar(482);
    // Fills only the first window's list, with names no profile list is expected to hold, so a
    // list shared by both windows would show up in the second.
    first->FillToolbarDropDownMenu(dropdown::kMassDisProfiles, {"a", "b"}, 1);
    // Goes to the first tab and back again, so the shown bars are checked after a real change of
    // the active project.
    frame.GetNotebook()->SetSelection(static_cast<size_t>(frame.GetNotebook()->GetPageIndex(first)));
    frame.GetNotebook()->SetSelection(static_cast<size_t>(frame.GetNotebook()->GetPageIndex(second)));
    EXPECT_EQ(first->GetShownPageBar(), 465);
    EXPECT_EQ(second->GetShownPageBar(), 482);
    EXPECT_NE(first->GetPageBar(465), second->GetPageBar(465));
    ASSERT_NE(second->GetDropDownContent(dropdown::kMassDisProfiles), nullptr) << "filled when the window came";
    EXPECT_NE(second->GetDropDownContent(dropdown::kMassDisProfiles)->names, (std::vector<std::string>{"a", "b"}))
        << "the first window's fill stays in the first window";
    EXPECT_EQ(first->GetDropDownContent(dropdown::kMassDisProfiles)->current, 1);

    // The tab's close: the project closes first (worker stopped, explorer
    // folder gone), then the page and its toolbars go.
    wxWeakRef<wxAuiToolBar> secondBar(second->GetPageBar(482));
    wxWeakRef<CChildFrame> secondPage(second);
    if (secondDoc->IsModified())
        CModalGuard::Instance().Expect(wxID_NO);
    CDocNotebook* notebook = frame.GetNotebook();
    wxAuiNotebookEvent close(wxEVT_AUINOTEBOOK_PAGE_CLOSE, notebook->GetId());
    // The event names the page by its index, so the index is taken right before sending.
    close.SetSelection(notebook->GetPageIndex(second));
    close.SetEventObject(notebook);
    notebook->GetEventHandler()->ProcessEvent(close); // the tab's close button
    EXPECT_FALSE(close.IsAllowed()) << "the notebook never destroys the page by itself";
    // Only the pointer's value is looked up in the list of open documents; the document itself is
    // not used after the close.
    EXPECT_FALSE(App().GetDocManager().IsOpen(secondDoc));
    const auto folders = frame.GetExplorerFolders();
    EXPECT_EQ(std::find(folders.begin(), folders.end(), secondId), folders.end());
    // The windows outlive the close event and are destroyed while events are processed, so the
    // test waits for both references to clear.
    EXPECT_TRUE(PumpUntil([&] { return !secondPage && !secondBar; }));
    EXPECT_EQ(first->GetShownPageBar(), 465);

    // The other new project goes too, as the user closes it.
    if (first->GetDocument()->IsModified())
        CModalGuard::Instance().Expect(wxID_NO);
    frame.RequestClose(*first);
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
}

} // namespace

namespace {

// Saves a layout with the output pane hidden, changes visibility and a caption, and restores it.
// Visibility must come from the stored text, the caption from the running session.
TEST(MainFrame, TheLayoutComesBackWithTheSessionsCaptions)
{
    CMainFrame& frame = Frame();
    wxAuiManager& aui = frame.GetAuiManager();
    aui.GetPane(frame.GetOutputPane()).Hide();
    aui.Update();
    const wxString layout = frame.GetLayout();
    // The pane is shown again so that the restore has something to undo.
    aui.GetPane(frame.GetOutputPane()).Show();
    // Set after the layout was stored, so the stored text still holds the older caption and a
    // plain reload would bring that back.
    aui.GetPane(frame.GetPropertiesPane()).Caption("Page caption");
    aui.Update();

    frame.RestoreLayout(layout);
    EXPECT_FALSE(aui.GetPane(frame.GetOutputPane()).IsShown());
    EXPECT_EQ(aui.GetPane(frame.GetPropertiesPane()).caption, "Page caption") << "not the stored caption";
    // The pane is still hidden from the restore before, so a text that reset the layout to its
    // defaults could be noticed here.
    frame.RestoreLayout("not a layout");
    EXPECT_FALSE(aui.GetPane(frame.GetOutputPane()).IsShown()) << "a broken layout changes nothing";
    // Puts the output pane back for the tests that use the same frame later.
    aui.GetPane(frame.GetOutputPane()).Show();
    aui.Update();
}

} // namespace

// Follows a selection from the explorer through the page factory into the grid, with the entry's
// identity as the only input.
TEST(MainFrame, AnExplorerSelectionShowsItsObjectsPageInThePropertiesPane)
{
    CMainFrame& frame = Frame();
    CCADDocEx* doc = ActiveCadDocument();
    ASSERT_NE(doc, nullptr);
    // The raw material (the plan's first product), as a click on its entry selects it.
    SSelectionIdent ident =
        MakeEntryIdent(ENTRY_RAW_MATERIAL, static_cast<std::uint32_t>(doc->GetDocumentId()), 0, 30109, 983);
    // The index picks the product within the plan, and 0 is the first one.
    ident.index1 = 0;
    ASSERT_TRUE(frame.GetExplorer()->GetCore().SelectIdent(ident));

    CPropertiesWnd* pane = frame.GetPropertiesPane();
    IPropertyPage* page = pane->GetCore().GetPage();
    ASSERT_NE(page, nullptr) << "the page factory made the raw-material page";
    // The page carries a selection kind of its own, not the explorer's entry kind used to build
    // the identity.
    EXPECT_EQ(page->GetIdent().kind, static_cast<std::uint32_t>(SELKIND_FIRST_PRODUCT));
    EXPECT_NE(pane->GetGrid()->wxPropertyGridInterface::GetFirst(wxPG_ITERATE_DEFAULT), nullptr)
        << "its rows reach the grid through the adapter";

    // Clears the pane, so no page for this project stays selected after the test.
    std::unique_ptr<IPropertyPage> none;
    frame.SetSelectedObject(none);
}
