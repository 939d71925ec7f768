#pragma once
// A file prompt for the window tests: it answers the program's file
// prompts with paths the test gives, in order, and keeps what was asked.
// Installed while it lives.

#include "Lumo_Basic/host/FilePrompt.h"

#include <deque>
#include <string>
#include <vector>

namespace wxtest {

// Answers the file prompts in order with the given paths (an empty path
// cancels) and keeps what was asked.
class CScriptedPrompt : public IFilePrompt {
public:
    CScriptedPrompt() : m_previous(GetFilePrompt()) { SetFilePrompt(this); }
    ~CScriptedPrompt() override { SetFilePrompt(m_previous); }
    void Answer(std::string path) { m_answers.push_back(std::move(path)); }
    bool PromptFileName(const SFilePromptRequest& request, SFilePromptResult& result) override
    {
        asked.push_back(request);
        if (m_answers.empty() || m_answers.front().empty()) {
            if (!m_answers.empty())
                m_answers.pop_front();
            return false;
        }
        result.paths = {m_answers.front()};
        m_answers.pop_front();
        result.filterIndex = 1;
        result.ascii = true;
        result.checkBox = true;
        return true;
    }
    bool PromptFolder(const std::string&, std::string&) override { return false; }
    bool AllAnswered() const { return m_answers.empty(); }
    std::vector<SFilePromptRequest> asked;

private:
    IFilePrompt* m_previous;
    std::deque<std::string> m_answers;
};

} // namespace wxtest
