#pragma once
// The entries of a folder (and, when asked, of all its sub-folders) whose
// extension is the given one, compared exactly (".prj" lists no ".PRJ").
// Folders whose name ends in the extension are listed too. Symbolic links
// to folders are not followed. Entries come in the order the directory
// yields them.
//
// A missing or unreadable folder raises std::filesystem::filesystem_error.

#include <filesystem>
#include <string>
#include <vector>

std::vector<std::filesystem::path> ListFilesByExtension(const std::filesystem::path& folder,
                                                        const std::string& extension, bool recursive);
