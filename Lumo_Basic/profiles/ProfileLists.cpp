/*
 * Holds one shared list per profile kind and fills lists with their built-in entries. The Init
 * functions append to the list they are given without clearing it, so calling one twice duplicates
 * its entries. They then make the first entry of the list current, whether or not it was just
 * added.
 */
#include "Lumo_Basic/profiles/ProfileLists.h"

CConfigStorage<lumo::SMassDisProfile>& GetMassDisProfiles()
{
    static CConfigStorage<lumo::SMassDisProfile> list;
    return list;
}

CConfigStorage<lumo::S2DExportProfile>& Get2DExportProfiles()
{
    static CConfigStorage<lumo::S2DExportProfile> list;
    return list;
}

CConfigStorage<lumo::S3DExportProfile>& Get3DExportProfiles()
{
    static CConfigStorage<lumo::S3DExportProfile> list;
    return list;
}

CConfigStorage<kest::SViewSetup>& GetViewSetups()
{
    static CConfigStorage<kest::SViewSetup> list;
    return list;
}

CConfigStorage<pard::SPDTooldim>& GetToolDimProfiles()
{
    static CConfigStorage<pard::SPDTooldim> list;
    return list;
}

namespace {
// Makes the first entry the only current one, marking the list when that changes anything.
template <class T>
void MakeFirstCurrent(CConfigStorage<T>& list)
{
    // An empty list, or one whose first entry is already current, is left as it is and not marked
    // as modified.
    if (!list.IsEmpty() && !list[0].current) {
        for (size_t i = 0; i < list.GetCount(); ++i)
            list[i].current = false;
        list[0].current = true;
        list.SetModified();
    }
}
} // namespace

void InitDefaultMassDisProfiles(CConfigStorage<lumo::SMassDisProfile>& list)
{
    // Relies on the preset kinds being consecutive numbers; their numeric order becomes the order
    // in the list.
    for (int kind = lumo::SMassDisProfile::kLongPartAuto; kind <= lumo::SMassDisProfile::kRotationalSymmetric;
         ++kind) {
        list.Add(-1);
        // The new entry sits at the end, so it is addressed by the count after adding.
        list[list.GetCount() - 1].ApplyPreset(kind);
    }
    MakeFirstCurrent(list);
}

void InitDefault2DExportProfiles(CConfigStorage<lumo::S2DExportProfile>& list)
{
    list.Add(-1);
    // Index 0 is the entry just added only if the list was empty before.
    list.SetCurrent(0);
}

void InitDefault3DExportProfiles(CConfigStorage<lumo::S3DExportProfile>& list)
{
    list.Add(-1);
    list.SetCurrent(0);
}

void InitDefaultViewSetups(CConfigStorage<kest::SViewSetup>& list)
{
    // Same pattern as the mass-distribution presets, from the standard view to the flat view.
    for (int kind = kest::SViewSetup::kStandardView; kind <= kest::SViewSetup::kFlatView; ++kind) {
        list.Add(-1);
        list[list.GetCount() - 1].ApplyPreset(kind);
    }
    MakeFirstCurrent(list);
}

void InitDefaultToolDimProfiles(CConfigStorage<pard::SPDTooldim>& list)
{
    list.Add(-1);
    list.SetCurrent(0);
}
