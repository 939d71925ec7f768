#include "app/ui/CADViewFactory.h"

#include "app/pages/SpineLineDigitizing.h"
#include "app/shell/AppCommands.h"

#include "app/ui/CCADViewWindow.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CSketchDialogs.h"
#include "app/ui/CKestrovaPrintout.h"
#include "app/ui/ImageExport.h"
#include "app/view/CCADViewEx.h"
#include "app/document/CCADDocEx.h"

#include <memory>

namespace {

constexpr int CMD_COPY_IMAGE = 32035;
constexpr int CMD_EXPORT_IMAGE = 32037;
// The print commands by their toolkit ids (the top bit cleared), as the
// menus and the standard toolbar send them.
constexpr int CMD_PRINT = CommandId(57607);
constexpr int CMD_PRINT_DIRECT = CommandId(57608);
constexpr int CMD_PRINT_PREVIEW = CommandId(57609);

// The commands the view carries; others of its ranges (perspective, move
// centre) have no handler and show disabled.
constexpr int kViewCommandRanges[][2] = {
    {CMD_VIEW_PAGE_FIRST, CMD_VIEW_PAGE_LAST},
    {CMD_TOGGLE_2D, CMD_STYLE_TRIANGLES},
    {CMD_STYLE_3363, CMD_STYLE_3363},
    {CMD_STYLE_3475, CMD_STYLE_3475},
    {CMD_DYNAMIC_VIEW, CMD_SELECT_BY_RECT},
    {CMD_SELECT_HIDDEN, CMD_SHOW_HIDDEN},
    {CMD_DIAGRAM_TOOL_FIRST, CMD_DIAGRAM_TOOL_LAST},
    {CMD_STANDARD_VIEW_FIRST, CMD_STANDARD_VIEW_LAST},
    {CMD_ISO_MODE_FIRST, CMD_ISO_MODE_LAST},
    {CMD_VIEW2D_FIRST, CMD_VIEW2D_LAST},
    {2434, 2458}, // the sketch page's commands
    {CMD_PRODUCT_NEXT_CYCLIC, CMD_PRODUCT_FINISHED}, // the roller products page's
};

// The view's number of a command as the toolkit sends it: numbers above
// 0x7FFF (the 2D drawing contents, 33176-33194) travel with their top bit
// cleared on toolbar buttons and menus; 0 when the view has no such command.
int ViewCommandOf(int id)
{
    for (const auto& range : kViewCommandRanges) {
        if (id >= range[0] && id <= range[1])
            return id;
        if (range[1] > 0x7FFF && id >= CommandId(range[0]) && id <= CommandId(range[1]))
            return id | 0x8000;
    }
    return 0;
}

} // namespace

void InstallCADViewFactory()
{
    // The spine-line page's Digitize button hands the clicks to the view.
    SetSpineLineDigitizeStarter([](CLookupView& view) {
        if (auto* cad = dynamic_cast<CCADViewEx*>(&view))
            cad->StartSpineLineDigitizing();
    });
    CChildFrame::SetViewFactory([](CChildFrame& page, CDocumentBase& doc) -> wxWindow* {
        auto* project = dynamic_cast<CCADDocEx*>(&doc);
        if (!project)
            return nullptr; // the placeholder then
        auto* window = new CCADViewWindow(&page, project);
        window->SetPageBarHandler([&page](int toolbarId) { page.ShowPageBar(toolbarId); });
        window->SetScrollBarHandlers([&page](bool shown) { page.ShowViewScrollBar(shown); },
                                     [&page](int range, int thumb, int position) {
                                         page.SetViewScroll(range, thumb, position);
                                     });
        page.SetViewScrollHandler(
            [window](int position) { window->View().OnVScroll(CCADViewEx::SCROLL_THUMB, position); });
        window->SetHorizontalScrollHandler(
            [&page](int range, int thumb, int position) { page.SetViewHScroll(range, thumb, position); });
        page.SetViewHScrollHandler(
            [window](int position) { window->View().OnHScroll(CCADViewEx::SCROLL_THUMB, position); });
        // The products page's slider, both ways.
        page.SetSliderHandler([window](int position) { window->View().OnProductSlider(position); });
        window->SetProductSliderHandler([&page](int position) { page.SetSliderPosition(position); });
        // The page as a picture: the clipboard or a file.
        page.GetViewCommands().Add(CMD_COPY_IMAGE, CMD_COPY_IMAGE, [window](int) { window->View().OnCopyImage(); });
        page.GetViewCommands().Add(CMD_EXPORT_IMAGE, CMD_EXPORT_IMAGE,
                                   [window](int) { window->View().OnExportImage(); });
        page.GetViewCommands().Add(CMD_PRINT, CMD_PRINT_DIRECT, [window](int) { PrintViewWindow(*window); });
        page.GetViewCommands().Add(CMD_PRINT_PREVIEW, CMD_PRINT_PREVIEW, [window](int) { PreviewViewWindow(*window); });
        // Check marks and enabled state of the view's commands, on the
        // page toolbars here and on the frame's menus and toolbars through
        // the frame.
        page.SetViewUpdater([window](wxUpdateUIEvent& e) {
            const int command = ViewCommandOf(e.GetId());
            if (command == 0)
                return false;
            const SCommandState state = window->View().OnUpdateCommand(command);
            if (!state.handled)
                return false;
            e.Enable(state.enabled);
            if (e.IsCheckable())
                e.Check(state.checked);
            return true;
        });
        const auto updateOnPage = [&page](wxUpdateUIEvent& e) {
            if (!page.UpdateViewCommand(e))
                e.Skip();
        };
        for (const auto& range : kViewCommandRanges) {
            page.GetViewCommands().Add(range[0], range[1], [window](int id) { window->View().OnCommand(id); });
            page.Bind(wxEVT_UPDATE_UI, updateOnPage, range[0], range[1]);
            if (range[1] > 0x7FFF) {
                // The same commands from the page toolbars' buttons.
                page.GetViewCommands().Add(CommandId(range[0]), CommandId(range[1]),
                                           [window](int id) { window->View().OnCommand(ViewCommandOf(id)); });
                page.Bind(wxEVT_UPDATE_UI, updateOnPage, CommandId(range[0]), CommandId(range[1]));
            }
        }
        // The sketch dialogs' messages come back through the main frame.
        auto dialogs = std::make_shared<CSketchDialogs>(*window);
        window->View().SetSketchDialogs(dialogs.get());
        page.SetMessageHandler(ECommandTarget::View, [window, dialogs](const SAppMessage& m) {
            return window->View().OnSketcherMessage(static_cast<unsigned>(m.msg), m.w, m.l);
        });
        return window;
    });
}
