#pragma once
// Message boxes and beeps for code below the user interface.
//
// The application installs callbacks that open a real box or ring the bell.
// The toolkit allows that on the UI thread only, so a call from any other
// thread is handed to the UI thread through the task queue and answers the
// default button at once: a worker never waits for the user (the UI thread
// may be waiting for the worker). Without an installed callback (tests,
// tools) the text goes to the log and the default button answers.

#include <functional>
#include <string>

// Buttons (low four bits), icon and default button of a box.
enum MessageBoxType : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    // With MB_YESNOCANCEL: the buttons read Save, Don't Save and Cancel.
    MB_SAVECHANGES = 0x1000,
};

// The button a box was closed with.
enum MessageBoxAnswer : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// The UI's box: shows `text` (UTF-8) with the buttons and icon of `type` and
// returns the answer. Runs on the UI thread only.
using MessageBoxCallback = std::function<int(const std::string& text, unsigned type)>;
// The UI's beep; `type` is the icon of the sound (0 the plain beep).
using BeepCallback = std::function<void(unsigned type)>;

// The UI's box with the caller's caption in place of the program's title.
using CaptionedMessageBoxCallback =
    std::function<int(const std::string& text, unsigned type, const std::string& caption)>;

// Install at start-up; an empty function restores the headless default.
void SetMessageBoxCallback(MessageBoxCallback callback);
// A box with a caption of its own goes here when installed, else to the
// plain box (which shows the program's title).
void SetCaptionedMessageBoxCallback(CaptionedMessageBoxCallback callback);
void SetBeepCallback(BeepCallback callback);

// Shows a message box and returns its answer (see above for threads).
int ShowMessageBox(const std::string& text, unsigned type = MB_OK);
// The same with a caption of its own (an error box of an input field says
// what kind of error it shows); an empty caption is the program's title.
int ShowMessageBox(const std::string& text, unsigned type, const std::string& caption);
// Rings the bell; nothing without an installed callback.
void MessageBeep(unsigned type = 0);

// The button that answers when nobody can: the default button of the type.
int DefaultMessageBoxAnswer(unsigned type);
