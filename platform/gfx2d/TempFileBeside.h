#pragma once
// A temporary file in the folder of a target, made with an unguessable name,
// renamed over the target when complete and removed otherwise, so that a
// failed write never leaves a half file under the target's name.

#include <cstdio>
#include <filesystem>
#include <string>

class CTempFileBeside {
public:
    explicit CTempFileBeside(const std::filesystem::path& target);
    CTempFileBeside(const CTempFileBeside&) = delete;
    CTempFileBeside& operator=(const CTempFileBeside&) = delete;
    // Removes the temporary file unless it was committed.
    ~CTempFileBeside();

    bool IsOpen() const { return m_file != nullptr; }
    std::FILE* File() const { return m_file; }
    const std::filesystem::path& Path() const { return m_temp; }

    // Closes the file (when still open), syncs it and renames it over the target.
    bool Commit(std::string* error = nullptr);
    // Closes the stream but keeps the file, for writers that reopen it by name.
    void CloseStream();

private:
    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    std::FILE* m_file = nullptr;
    bool m_committed = false;
};
