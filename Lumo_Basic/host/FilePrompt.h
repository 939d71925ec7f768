#pragma once
// File and folder prompts for code below the user interface.
//
// The application installs its dialogs as an IFilePrompt at start-up. Without
// one (tests, tools) every prompt answers as if the user cancelled, so no
// command ever waits for a window that cannot open. UI thread only.

#include <string>
#include <vector>

struct SFilePromptRequest {
    bool open = true;      // false: a save prompt
    bool multiple = false; // an open prompt that takes several files
    // "description|pattern|description|pattern", optionally ending in "||".
    std::string filter;
    std::string title;    // empty: the system's title
    std::string fileName; // proposed name or path
    std::string folder;   // the folder the prompt starts in; empty: the system's choice
    int filterIndex = 0;  // the filter entry chosen at the start, from 1; 0: the prompt's choice
    // A save prompt may offer the text-form check box ("Ascii").
    bool offerAscii = false;
    bool asciiChecked = true;
    // An open prompt may offer one check box of the caller's with this text
    // (empty: none), in the given state at the start.
    std::string checkBoxText;
    bool checkBoxChecked = true;
};

struct SFilePromptResult {
    std::vector<std::string> paths; // absolute, UTF-8; one unless multiple
    int filterIndex = 0;            // of the entry chosen, from 1
    bool ascii = true;              // the check box's state when it was offered
    bool checkBox = true;           // the caller's check box's state when it was offered
};

class IFilePrompt {
public:
    virtual ~IFilePrompt() = default;
    // True when the user confirmed; the result is filled only then.
    virtual bool PromptFileName(const SFilePromptRequest& request, SFilePromptResult& result) = 0;
    // True when the user chose a folder, which then replaces `folder`.
    virtual bool PromptFolder(const std::string& title, std::string& folder) = 0;
};

// Installs the prompt (not owned); null restores the headless default.
void SetFilePrompt(IFilePrompt* prompt);
IFilePrompt* GetFilePrompt();

// The installed prompt's answers; false without one.
bool PromptFileName(const SFilePromptRequest& request, SFilePromptResult& result);
bool BrowseForFolderPath(const std::string& title, std::string& folder);
