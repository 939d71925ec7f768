/*
 * Keeps one process-wide pointer to the installed prompt and forwards both kinds of request to it.
 * Each call loads the pointer once into a local, so the null test and the call use the same
 * object.
 */
#include "Lumo_Basic/host/FilePrompt.h"

#include "Lumo_Basic/log/Log.h"

#include <atomic>

namespace {

std::atomic<IFilePrompt*> g_prompt{nullptr};

} // namespace

void SetFilePrompt(IFilePrompt* prompt)
{
    g_prompt = prompt;
}

IFilePrompt* GetFilePrompt()
{
    return g_prompt.load();
}

bool PromptFileName(const SFilePromptRequest& request, SFilePromptResult& result)
{
    IFilePrompt* prompt = g_prompt.load();
    if (!prompt) {
        WriteLog(LOG_DEBUG, "File prompt without a user interface: cancelled.");
        return false;
    }
    return prompt->PromptFileName(request, result);
}

bool BrowseForFolderPath(const std::string& title, std::string& folder)
{
    IFilePrompt* prompt = g_prompt.load();
    return prompt && prompt->PromptFolder(title, folder);
}
