#pragma once
// The window of one project: a page of the main frame's notebook with the
// eight page toolbars of the view (one shown per view mode) above the view.
// The view window comes from a factory, so the CAD view can take the place
// of the placeholder without this class changing. The window is one of the
// document's views: it follows the document's updates and closes with it.

#include "app/document/IDocView.h"
#include "app/shell/AppMessages.h"
#include "app/shell/CCommandRouter.h"
#include "app/shell/ProfileDropDowns.h"

#include <wx/panel.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CDocumentBase;
class CPopupDialog;
class CToolBarDropDownDialog;
class wxAuiToolBar;
class wxAuiToolBarEvent;
class wxMenu;
class wxUpdateUIEvent;
class wxScrollBar;

class CChildFrame : public wxPanel, public IDocView {
public:
    // Makes the view window of a project window (a child of `page`); the
    // view may add its commands to page.GetViewCommands() and its message
    // handler with SetMessageHandler.
    using ViewFactory = std::function<wxWindow*(CChildFrame& page, CDocumentBase& doc)>;
    // The factory of every project window made from now on; an empty one
    // restores the placeholder.
    static void SetViewFactory(ViewFactory factory);

    CChildFrame(wxWindow* parent, CDocumentBase& doc);
    ~CChildFrame() override;

    // Null once the document closed.
    CDocumentBase* GetDocument() const { return m_doc; }
    wxWindow* GetViewWindow() const { return m_view; }
    // Called once the document closed; the page is then taken away.
    void SetClosedHandler(std::function<void(CChildFrame&)> handler) { m_onClosed = std::move(handler); }

    // ---- page toolbars ----
    // Shows exactly the toolbar of that resource; 0 hides all.
    void ShowPageBar(int resourceId);
    wxAuiToolBar* GetPageBar(int resourceId) const;
    int GetShownPageBar() const { return m_shownBar; }
    // The first page toolbar (in search order) that has the command; null if none.
    wxAuiToolBar* FindBarWithCommand(int command) const;
    // Shows the names in the drop-down of the command, the current one
    // marked and named on its button. Nothing when no toolbar has it.
    void FillToolbarDropDownMenu(int command, const std::vector<std::string>& names, int current);
    const SDropDownContent* GetDropDownContent(int command) const;
    // The menu of a profile drop-down: one radio item per name, the current checked.
    std::unique_ptr<wxMenu> BuildDropDownMenu(int command) const;
    // A profile chosen in a drop-down (the main frame applies it).
    void SetProfileChoiceHandler(std::function<void(int command, int position)> handler)
    {
        m_onProfileChoice = std::move(handler);
    }

    // Opens the curve-shift popup under its button, as the button's arrow
    // does; null when it may not open (no project with curves).
    CPopupDialog* OpenShiftPopup();

    // Moves of the slider toolbar's slider (position), for the view.
    void SetSliderHandler(std::function<void(int position)> handler) { m_onSlider = std::move(handler); }
    // Puts the slider at the position without telling the handler.
    void SetSliderPosition(int position);

    // ---- the view's vertical scroll bar (a page taller than the window) ----
    void ShowViewScrollBar(bool show);
    // The page's height, the part shown and the top shown, in the view's units.
    void SetViewScroll(int range, int thumb, int position);
    // Moves of the bar by the user: the new top.
    void SetViewScrollHandler(std::function<void(int position)> handler) { m_onViewScroll = std::move(handler); }
    wxScrollBar* GetViewScrollBar() const { return m_viewScroll; }
    // The horizontal bar below the view: shown while the page is wider than
    // the part shown (range > thumb), hidden otherwise.
    void SetViewHScroll(int range, int thumb, int position);
    // Moves of the horizontal bar by the user: the new left edge.
    void SetViewHScrollHandler(std::function<void(int position)> handler) { m_onViewHScroll = std::move(handler); }
    wxScrollBar* GetViewHScrollBar() const { return m_viewHScroll; }

    // ---- routing ----
    CCommandTable& GetViewCommands() { return m_viewCommands; }
    CCommandTable& GetDocumentCommands() { return m_documentCommands; }
    // The check mark and enabled state of a view command, set on the event
    // for whichever bar or menu asks (the page's bars, the frame's menus and
    // toolbars); false when the view does not carry the command.
    using ViewUpdater = std::function<bool(wxUpdateUIEvent&)>;
    void SetViewUpdater(ViewUpdater updater) { m_viewUpdater = std::move(updater); }
    bool UpdateViewCommand(wxUpdateUIEvent& event) const { return m_viewUpdater && m_viewUpdater(event); }
    // Handlers of the program's messages for the view or the document.
    void SetMessageHandler(ECommandTarget target, std::function<long(const SAppMessage&)> handler);
    // Delivers a message to the view or document; 0 without a handler.
    long DeliverMessage(ECommandTarget target, const SAppMessage& message) const;

    // IDocView
    void OnUpdate(IDocView* sender, int hint) override;
    void OnDocumentClosing() override;
    int GetUpdateCount() const { return m_updateCount; }
    int GetLastHint() const { return m_lastHint; }

private:
    void CreatePageBars();
    void CreateShiftPopupButton();
    void OnProfileDropDown(wxAuiToolBarEvent& event);
    // A tool this window serves itself (menu buttons, profile lists, the
    // shift popup).
    bool HandlesToolHere(int command) const;
    void ShowCommandMenu(wxAuiToolBar& bar, int command);

    CDocumentBase* m_doc;
    wxWindow* m_view = nullptr;
    // In search order: 465, 2490, 21030, 21029, 483, 482, 2480, 494.
    std::vector<wxAuiToolBar*> m_bars;
    int m_shownBar = 0;
    std::map<int, SDropDownContent> m_dropDowns;
    std::unique_ptr<CToolBarDropDownDialog> m_shiftPopup;
    CCommandTable m_viewCommands;
    CCommandTable m_documentCommands;
    ViewUpdater m_viewUpdater;
    std::function<long(const SAppMessage&)> m_viewMessages;
    std::function<long(const SAppMessage&)> m_documentMessages;
    std::function<void(CChildFrame&)> m_onClosed;
    std::function<void(int, int)> m_onProfileChoice;
    std::function<void(int)> m_onSlider;
    wxScrollBar* m_viewScroll = nullptr;
    std::function<void(int)> m_onViewScroll;
    wxScrollBar* m_viewHScroll = nullptr;
    std::function<void(int)> m_onViewHScroll;
    int m_shownQuantityMode = 0; // on the mode button, as last refreshed
    int m_updateCount = 0;
    int m_lastHint = 0;
};
