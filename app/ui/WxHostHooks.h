#pragma once
// The toolkit's side of the lower layers' hooks: message boxes, the bell,
// the message pump and the file prompts. Installed at start-up, removed at
// exit (the headless defaults come back).

#include <string>

class CCADApp;

void InstallWxHostHooks(CCADApp& app);
void RemoveWxHostHooks();

// The box behind the message-box hook: the text with the buttons, icon and
// default button of the type (MessageBoxType); returns a MessageBoxAnswer.
int ShowWxMessageBox(const std::string& text, unsigned type);
// The same box under a caption of its own in place of the program's title.
int ShowWxMessageBox(const std::string& text, unsigned type, const std::string& caption);
