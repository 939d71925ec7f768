/*
 * Turns one toolbar tool into a split button that opens a popup made by the factory. A click on
 * the arrow reaches Open, which asks canOpen, calls the factory and then places and shows the
 * window. The bar is held by reference and used again in the destructor, so it must outlive this
 * object.
 */
#include "Lumo_Dialog/controls/CToolBarDropDownDialog.h"

#include "Lumo_Dialog/controls/CPopupDialog.h"

CToolBarDropDownDialog::CToolBarDropDownDialog(wxAuiToolBar& bar, int toolId, Factory factory,
                                               std::function<bool()> canOpen)
    : m_bar(bar), m_toolId(toolId), m_factory(std::move(factory)), m_canOpen(std::move(canOpen))
{
    m_bar.SetToolDropDown(m_toolId, true);
    m_bar.Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &CToolBarDropDownDialog::OnDropDown, this, m_toolId);
}

CToolBarDropDownDialog::~CToolBarDropDownDialog()
{
    // Unbind needs the same method, object and id as Bind had; a handler left behind would be
    // called on a destroyed object.
    m_bar.Unbind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &CToolBarDropDownDialog::OnDropDown, this, m_toolId);
}

CPopupDialog* CToolBarDropDownDialog::Open()
{
    if (m_canOpen && !m_canOpen())
        return nullptr;
    CPopupDialog* popup = m_factory ? m_factory(&m_bar) : nullptr;
    if (!popup)
        return nullptr;
    // Under the button on a horizontal bar, beside it on a vertical one.
    const wxRect tool = m_bar.GetToolRect(m_toolId);
    const bool vertical = m_bar.HasFlag(wxAUI_TB_VERTICAL);
    const wxPoint corner = vertical ? tool.GetTopRight() : tool.GetBottomLeft();
    // The tool's rectangle is in the bar's client coordinates, while a top-level window moves in
    // screen coordinates.
    popup->Move(m_bar.ClientToScreen(corner));
    popup->Show();
    return popup;
}

void CToolBarDropDownDialog::OnDropDown(wxAuiToolBarEvent& event)
{
    // A click on the button's face runs its command.
    if (!event.IsDropDownClicked()) {
        event.Skip();
        return;
    }
    Open();
}
