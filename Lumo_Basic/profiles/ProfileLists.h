#pragma once
// The process-wide profile lists of the export, mass-distribution, view-setup
// and tool-dimension profiles (the colour setups are in CColorSetup.h), their
// feature switches and their built-in entries.

#include "Lumo_Basic/profiles/SExportProfiles.h"
#include "Lumo_Basic/profiles/SMassDisProfile.h"
#include "Lumo_Basic/profiles/SPDTooldim.h"
#include "Lumo_Basic/profiles/SViewSetup.h"
#include "Lumo_Basic/settings/CConfigStorage.h"

// Fixed when the program is built. A list that is switched off gets no
// built-in entries and its section is not read.
inline constexpr bool kMassDisProfilesEnabled = true;
inline constexpr bool k2DExportProfilesEnabled = true;
inline constexpr bool k3DExportProfilesEnabled = true;
inline constexpr bool kViewSetupsEnabled = false;
inline constexpr bool kToolDimProfilesEnabled = false;

CConfigStorage<lumo::SMassDisProfile>& GetMassDisProfiles();
CConfigStorage<lumo::S2DExportProfile>& Get2DExportProfiles();
CConfigStorage<lumo::S3DExportProfile>& Get3DExportProfiles();
CConfigStorage<kest::SViewSetup>& GetViewSetups();
CConfigStorage<pard::SPDTooldim>& GetToolDimProfiles();

// Built-in entries of one list, appended whatever its switch says (the caller
// checks the switch): the seven mass-distribution presets with the first
// current; one 2D or 3D export profile, current; the four view-setup presets
// with the first current; one tool-dimension profile, current.
void InitDefaultMassDisProfiles(CConfigStorage<lumo::SMassDisProfile>& list);
void InitDefault2DExportProfiles(CConfigStorage<lumo::S2DExportProfile>& list);
void InitDefault3DExportProfiles(CConfigStorage<lumo::S3DExportProfile>& list);
void InitDefaultViewSetups(CConfigStorage<kest::SViewSetup>& list);
void InitDefaultToolDimProfiles(CConfigStorage<pard::SPDTooldim>& list);
