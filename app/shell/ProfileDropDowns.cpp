/*
 * Maps a drop-down's command number to its profile list, then either copies the names out for
 * display or makes one entry current. Both public functions pick the list in a switch and hand it
 * to a template, so the same steps serve lists of different entry types. Positions are indexes
 * into the list itself, so a choice made from the content filled here can be passed back
 * unchanged.
 */
#include "app/shell/ProfileDropDowns.h"

#include "app/shell/SFeatureSwitches.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/events/CEventManager.h"
#include "Lumo_Basic/profiles/ProfileLists.h"

namespace {

constexpr int kMadeCurrent = 17;

template <class T>
std::optional<SDropDownContent> ContentOf(CConfigStorage<T>& list)
{
    if (list.IsEmpty())
        return std::nullopt;
    SDropDownContent content;
    for (const T& entry : list.GetEntries())
        content.names.push_back(entry.name);
    content.current = list.GetCurrentIndex();
    return content;
}

template <class Event, class T>
bool Choose(CConfigStorage<T>& list, int position)
{
    if (position < 0 || static_cast<size_t>(position) >= list.GetCount())
        return false;
    if (!list.SetCurrent(position))
        return false;
    // Posted after SetCurrent has succeeded, so the list is already switched when listeners hear
    // of it.
    CEventManager::GetInstance().PostEvent(new Event(kMadeCurrent, 0, list[static_cast<size_t>(position)].id));
    return true;
}

} // namespace

std::optional<SDropDownContent> GetDropDownContent(int command)
{
    const SFeatureSwitches& on = GetFeatureSwitches();
    switch (command) {
    case dropdown::kMassDisProfiles:
        return on.massDistribution ? ContentOf(GetMassDisProfiles()) : std::nullopt;
    case dropdown::kExport3DProfiles:
    case dropdown::kExport3DProfilesTools:
        return on.export3DProfiles ? ContentOf(Get3DExportProfiles()) : std::nullopt;
    case dropdown::kViewSetups:
        return on.viewSetups ? ContentOf(GetViewSetups()) : std::nullopt;
    case dropdown::kToolDimensions:
        return on.toolDimensions ? ContentOf(GetToolDimProfiles()) : std::nullopt;
    default:
        return std::nullopt;
    }
}

bool ApplyProfileChoice(int command, int position)
{
    // The feature switches are not asked here; they decide just what GetDropDownContent offers.
    switch (command) {
    case dropdown::kExport3DProfiles:
    case dropdown::kExport3DProfilesTools:
        return Choose<C3DExportProfileChangedEvent>(Get3DExportProfiles(), position);
    case dropdown::kMassDisProfiles:
        return Choose<CMassDisProfileChangedEvent>(GetMassDisProfiles(), position);
    default:
        return false;
    }
}
