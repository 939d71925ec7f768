#pragma once
// The file and folder prompts of the program, installed for the lower layers.

#include "Lumo_Basic/host/FilePrompt.h"

class CWxFilePrompt : public IFilePrompt {
public:
    bool PromptFileName(const SFilePromptRequest& request, SFilePromptResult& result) override;
    bool PromptFolder(const std::string& title, std::string& folder) override;
};
