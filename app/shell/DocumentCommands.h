#pragma once
// The commands of an open project: the project menu with its texts and
// shortcuts, the handlers that carry each command to the document (routed
// from the menu, the toolbars and the drop-down menus of a project window
// alike) and the rules that enable them and name Undo and Redo.
//
// Ids are the toolkit's (CommandId: numbers above 0x7FFF have their top bit
// cleared), so the tables answer exactly what a menu or a button sends.

#include "app/shell/CCommandRouter.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CKestrovaDoc;

struct SDocumentMenuItem {
    int command = 0;      // the program's number; 0 a separator
    std::string text;     // with its mnemonic
    std::string shortcut; // as the toolkit spells it ("Ctrl+Shift+T"), empty for none
    // Items of one submenu carry its title; empty: the menu itself.
    std::string submenu;
};

// The project menu, in its order.
const std::vector<SDocumentMenuItem>& GetDocumentMenu();

// What a document command asks of the window around the project.
struct SDocumentCommandServices {
    // Shows the page of the view mode in the project's window, fitted.
    std::function<void(int viewMode)> showViewMode;
    // Shows the property page of the project's curve with that id.
    std::function<void(int curveId)> showCurvePage;
    // Shows the undo history's entries (the steps Undo would take, newest
    // first, then those Redo would take) and returns the index chosen, -1
    // for none. Without it the history command does nothing.
    std::function<int(const std::vector<std::string>& entries)> chooseHistoryEntry;
};

// Adds every command of the project to the table: the menu's, the curve
// and pass-part buttons of the page toolbars and the commands of their
// drop-down menus. The document must outlive the table.
void AddDocumentCommands(CCommandTable& table, CKestrovaDoc& doc, SDocumentCommandServices services);

// Whether the command (as the toolkit sends it) is one of the project's.
bool IsDocumentCommand(int toolkitId);

struct SDocumentCommandState {
    bool enabled = true;
    // The item's new text without its shortcut; empty: the text stays.
    std::string text;
};

// Whether and how the document offers the command now; none for a command
// that is not the document's.
std::optional<SDocumentCommandState> GetDocumentCommandState(CKestrovaDoc& doc, int toolkitId);
