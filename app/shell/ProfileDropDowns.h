#pragma once
// The profile drop-downs of the project windows' toolbars: what each shows
// (the names of its profile list with the current one marked) and what a
// choice does (the chosen profile becomes current; only a real change is
// announced, so choosing the current one writes nothing).

#include <optional>
#include <string>
#include <vector>

namespace dropdown {

// The drop-down commands.
inline constexpr int kMassDisProfiles = 20669;
inline constexpr int kExport3DProfiles = 2495;
inline constexpr int kExport3DProfilesTools = 33184;
inline constexpr int kViewSetups = 33185;
inline constexpr int kToolDimensions = 33186;
inline constexpr int kMassDisMode = 20626;

} // namespace dropdown

struct SDropDownContent {
    std::vector<std::string> names;
    int current = 0;
};

// The names and current entry of the drop-down's list; none for another
// command or a list whose feature is switched off (or empty).
std::optional<SDropDownContent> GetDropDownContent(int command);

// Makes the profile at that position of the drop-down's list current; when
// that changed the current profile, posts the list's change event (kind 17,
// the profile's id) and returns true. A position past the end or another
// command changes nothing.
bool ApplyProfileChoice(int command, int position);
