#pragma once
// The harness of the grid window tests: the toolkit started once, a frame
// holding one grid, and a guard that fails the test on any modal dialog or
// message box (the grid must never open one).

#include "Lumo_Dialog/grid/CPropertiesPropGrid.h"
#include "Lumo_Dialog/grid/CWxGridAdapter.h"

#include <wx/frame.h>

#include <memory>
#include <string>

namespace gridtest {

// Handles pending events and idle work.
void Pump();

// A shown frame with a grid and its adapter, counting the committed rows.
class CGridWindow {
public:
    CGridWindow();
    ~CGridWindow();

    CPropertiesPropGrid& Grid() { return *m_grid; }
    CWxGridAdapter& Adapter() { return *m_adapter; }
    // Commits reported since the last call.
    int TakeCommits();
    IGridRow* LastCommitted() const { return m_last; }

    // A left click (down and up) at a point of a row's value cell.
    void ClickValue(IGridRow& row, wxPoint inCell);
    // Opens the row's editor and types `text` into it (Enter not pressed).
    wxWindow* OpenEditor(IGridRow& row);
    void TypeText(IGridRow& row, const wxString& text);
    // Enter: the grid commits the editor.
    bool PressEnter();

private:
    wxFrame* m_frame = nullptr;
    CPropertiesPropGrid* m_grid = nullptr;
    std::unique_ptr<CWxGridAdapter> m_adapter;
    int m_commits = 0;
    IGridRow* m_last = nullptr;
};

// Modal dialogs and message boxes seen since the last call.
int TakeBoxes();
// The next message box is expected (and answered with its default button);
// its text is kept.
void ExpectBox();
const std::string& LastBoxText();
// The caption the last box asked for; empty for the program's title.
const std::string& LastBoxCaption();

} // namespace gridtest
