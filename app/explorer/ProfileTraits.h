/*
 * Each struct gives the same set of names for one profile list: record and event types, kinds,
 * captions, images, and static functions for the list, the event's id and the state pictures. Code
 * written against these names can serve all four lists, resolved at compile time. The colour
 * setups differ most, having separate uses for screen and printer where the other three have one
 * current profile.
 */
#pragma once
// What differs between the four profile lists of the explorer.

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/profiles/CColorSetup.h"
#include "Lumo_Basic/profiles/ProfileLists.h"

#include <cstdint>
#include <vector>

struct SColorSetupTraits {
    using Record = lumo::CColorSetup;
    using Event = CColorSetupChangedEvent;
    // True only here, the one struct that also has IsUsedFor and UseFor; code shared by the lists
    // must not call those two for the others.
    static constexpr bool kColorSetups = true;
    static constexpr int kDropDown = 0;
    static constexpr std::uint32_t kFolderKind = 10, kFolderCaption = 31053, kItemKind = 11, kItemCaption = 0;
    static constexpr std::int32_t kFolderImage = 651, kItemImage = 650;
    static CConfigStorage<Record>& List() { return lumo::GetColorSetups(); }
    static int Payload(const Event& ev) { return ev.m_setupId; }
    static std::vector<std::int32_t> StateImages(const Record& setup);
    // Takes a position in the list, not an id as UseFor does, and the position must be valid. It
    // sets the screen use only.
    static bool MakeCurrent(int index);
    static bool IsUsedFor(const Record& setup, bool screen);
    // Marks the setup as the one for the screen or the printer; false when
    // it is so already or the list does not hold it.
    static bool UseFor(std::int32_t id, bool screen);
};

struct SMassDisProfileTraits {
    using Record = lumo::SMassDisProfile;
    using Event = CMassDisProfileChangedEvent;
    static constexpr bool kColorSetups = false;
    static constexpr int kDropDown = 20669;
    static constexpr std::uint32_t kFolderKind = 14, kFolderCaption = 30860, kItemKind = 15, kItemCaption = 30926;
    static constexpr std::int32_t kFolderImage = 975, kItemImage = 1003;
    static CConfigStorage<Record>& List() { return GetMassDisProfiles(); }
    static int Payload(const Event& ev) { return ev.m_profileId; }
    // Up to three pictures in a fixed order: current mark, scheme, symmetry quadrants. Scheme 2
    // gives 1023; a scheme outside 1 to 4 gives none.
    static std::vector<std::int32_t> StateImages(const Record& profile);
    static bool MakeCurrent(int index) { return List().SetCurrent(index); }
};

struct S2DExportProfileTraits {
    using Record = lumo::S2DExportProfile;
    using Event = C2DExportProfileChangedEvent;
    static constexpr bool kColorSetups = false;
    static constexpr int kDropDown = 0;
    static constexpr std::uint32_t kFolderKind = 18, kFolderCaption = 31033, kItemKind = 19, kItemCaption = 30449;
    static constexpr std::int32_t kFolderImage = 1002, kItemImage = 938;
    static CConfigStorage<Record>& List() { return Get2DExportProfiles(); }
    static int Payload(const Event& ev) { return ev.m_profileId; }
    // Compares ids with the list's current entry instead of reading a flag from the record; a
    // profile with id 0 never gets the mark.
    static std::vector<std::int32_t> StateImages(const Record& profile);
    static bool MakeCurrent(int index) { return List().SetCurrent(index); }
};

struct S3DExportProfileTraits {
    using Record = lumo::S3DExportProfile;
    using Event = C3DExportProfileChangedEvent;
    static constexpr bool kColorSetups = false;
    static constexpr int kDropDown = 2495;
    static constexpr std::uint32_t kFolderKind = 16, kFolderCaption = 31055, kItemKind = 17, kItemCaption = 31277;
    static constexpr std::int32_t kFolderImage = 930, kItemImage = 1027;
    static CConfigStorage<Record>& List() { return Get3DExportProfiles(); }
    static int Payload(const Event& ev) { return ev.m_profileId; }
    static std::vector<std::int32_t> StateImages(const Record& profile);
    static bool MakeCurrent(int index) { return List().SetCurrent(index); }
};
