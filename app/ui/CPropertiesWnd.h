#pragma once
// The properties pane: the toolbar of the shown page (if it has one) above
// a property grid with its description area. The page logic is the pane
// core's; this window shows the rows, hands committed edits, the selected
// row and the toolbar's buttons to it.

#include "app/shell/CPropertiesPaneCore.h"

#include <wx/panel.h>

#include <functional>
#include <memory>

class wxPropertyGridEvent;
class wxStaticText;
class wxPropertyGrid;
class CPropertiesPropGrid;
class CWxGridAdapter;
class wxToolBar;

class CPropertiesWnd : public wxPanel, public IPaneHost {
public:
    explicit CPropertiesWnd(wxWindow* parent);
    ~CPropertiesWnd() override;

    CPropertiesPaneCore& GetCore() { return *m_core; }
    wxPropertyGrid* GetGrid() const;
    wxToolBar* GetPageToolBar() const { return m_toolbar; }
    int GetToolbarId() const { return m_toolbarId; }
    // The pane's caption goes to its frame (the docking manager shows it).
    void SetCaptionHandler(std::function<void(const wxString&)> handler) { m_captionHandler = std::move(handler); }
    const wxString& GetCaption() const { return m_caption; }

    // IPaneHost
    void AddRow(const SPaneRow& row) override;
    void Freeze() override;
    void Thaw() override;
    void ClearRows() override;
    void CommitEdit() override;
    void SetCaption(const std::string& caption) override;
    void SetToolbar(int toolbarId) override;
    IPropertyGrid* GetPropertyGrid() override;

private:
    void OnGridChanged(wxPropertyGridEvent& event);
    void OnGridSelected(wxPropertyGridEvent& event);
    void AdjustLayout();
    void FitLabelColumn();
    void ToggleAlphabetic();

    std::unique_ptr<CPropertiesPaneCore> m_core;
    CPropertiesPropGrid* m_grid = nullptr;
    std::unique_ptr<CWxGridAdapter> m_adapter;
    wxStaticText* m_description = nullptr;
    wxToolBar* m_toolbar = nullptr;
    int m_toolbarId = 0;
    std::uint32_t m_selectedRow = 0;
    bool m_alphabetic = false;
    bool m_splitterPlaced = false; // the user dragged the splitter on this page
    wxString m_caption;
    std::function<void(const wxString&)> m_captionHandler;
};
