#pragma once
// The program's document manager: the toolkit-free manager of the open
// documents with the prompts of the file commands. The prompts go through
// the file-prompt and message-box hooks, so the commands run the same with
// the real dialogs and with scripted answers in tests.

#include "app/document/CDocManagerCore.h"

#include <string>

class CDocManagerEx : public CDocManagerCore {
public:
    // Asks for a file name for the template's documents (the first template
    // when none is given): its filter entry, then all files. A save prompt
    // offers the "Ascii" check box, ticked; its state comes back in *ascii.
    // `fileName` proposes a name and receives the chosen path. False when
    // the user cancelled.
    bool DoPromptFileName(std::string& fileName, const std::string& title, bool open, CDocTemplate* docTemplate,
                          bool* ascii = nullptr);

    // The file commands. Each reports a failure to the user itself.
    CDocumentBase* OnFileNew();
    // Prompts for a file, then opens it; null when cancelled or failed.
    CDocumentBase* OnFileOpen();
    // A CAD file (by its extension) is not opened: the message names the
    // import command instead.
    CDocumentBase* OpenFile(const std::string& path);
    // Saves to the document's path, prompting when it has none.
    bool Save(CDocumentBase& doc);
    bool SaveAs(CDocumentBase& doc);
    // A modified document asks whether to save it first: false when the
    // user cancelled (or the save failed), and the document then stays.
    bool SaveModified(CDocumentBase& doc);
    // Closes the document after SaveModified; false when it stays open.
    bool Close(CDocumentBase& doc);
    // SaveModified for every document, then closes them all; false (with
    // every document still open) when one was kept.
    bool CloseAll();

    // The state of the "Ascii" box at the last save prompt; a project
    // document takes it as the form of that save.
    bool GetLastAsciiChoice() const { return m_lastAscii; }

private:
    bool m_lastAscii = true;
};
