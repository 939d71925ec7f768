/*
 * Collects the entries of a folder in one pass, either flat or through its sub-folders, and hands
 * each to the same filter.
 */
#include "Lumo_Basic/util/ListFilesByExtension.h"

namespace fs = std::filesystem;

std::vector<fs::path> ListFilesByExtension(const fs::path& folder, const std::string& extension, bool recursive)
{
    std::vector<fs::path> found;
    auto take = [&](const fs::directory_entry& entry) {
        // The extension includes its point, so ".prj" matches and "prj" does not.
        if (entry.path().extension() == fs::path(extension))
            found.push_back(entry.path());
    };
    if (recursive) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
            take(entry);
    } else {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            take(entry);
    }
    return found;
}
