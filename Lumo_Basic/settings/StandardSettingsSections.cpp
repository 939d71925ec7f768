/*
 * Fills one hook set per settings section and hands it to the section code, which later calls the
 * hooks to build defaults, load and save. The two global sections use handwritten lambdas that
 * fetch the settings objects each time they run. The profile sections go through
 * MakeProfileListHooks, whose hooks keep a reference to the list fetched here, so each list must
 * outlive its registered hooks.
 */
#include "Lumo_Basic/settings/StandardSettingsSections.h"

#include "Lumo_Basic/profiles/CColorSetup.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/profiles/GlobalSettingsIO.h"
#include "Lumo_Basic/profiles/IsoColorSettings.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Basic/settings/SettingsSections.h"

void RegisterStandardSettingsSections()
{
    // With no enabled hook the section has no feature switch, and with no initDefaults hook
    // InitDefaultSettings has nothing to add for it.
    SSettingsSectionHooks settings;
    settings.read = [](const CArchiveNode& root) {
        ReadGlobalSettingsNode(root, GetGlobalSettings(), GetIsoColorSettings(), GetIsoModeTable());
    };
    settings.write = [](CArchiveNode& root) {
        WriteGlobalSettingsNode(root, GetGlobalSettings(), GetIsoColorSettings(), GetIsoModeTable());
        // Returning true means there is always something to write; unlike a profile list, this
        // section has no modified flag to consult.
        return true;
    };
    SetSettingsSectionHooks(ESettingsSection::Settings, std::move(settings));

    SSettingsSectionHooks print;
    print.read = [](const CArchiveNode& root) { ReadPrintSettingsNode(root, GetPrintMargins()); };
    print.write = [](CArchiveNode& root) {
        WritePrintSettingsNode(root, GetPrintMargins());
        return true;
    };
    SetSettingsSectionHooks(ESettingsSection::PrintSettings, std::move(print));

    // The empty second argument leaves colour setups without a feature switch, so they always get
    // their defaults and are read.
    SetSettingsSectionHooks(ESettingsSection::Colors,
                            MakeProfileListHooks(lumo::GetColorSetups(), {}, [] { lumo::InitDefaultColorSetups(); }));
    SetSettingsSectionHooks(
        ESettingsSection::MassDis,
        MakeProfileListHooks(GetMassDisProfiles(), [] { return kMassDisProfilesEnabled; },
                             [] { InitDefaultMassDisProfiles(GetMassDisProfiles()); }));
    SetSettingsSectionHooks(
        ESettingsSection::Export2D,
        MakeProfileListHooks(Get2DExportProfiles(), [] { return k2DExportProfilesEnabled; },
                             [] { InitDefault2DExportProfiles(Get2DExportProfiles()); }));
    SetSettingsSectionHooks(
        ESettingsSection::Export3D,
        MakeProfileListHooks(Get3DExportProfiles(), [] { return k3DExportProfilesEnabled; },
                             [] { InitDefault3DExportProfiles(Get3DExportProfiles()); }));
    // View setups and tool-dimension profiles have no writer: never written.
    SSettingsSectionHooks views = MakeProfileListHooks(GetViewSetups(), [] { return kViewSetupsEnabled; },
                                                       [] { InitDefaultViewSetups(GetViewSetups()); });
    // MakeProfileListHooks always sets a writer, so it has to be cleared before the hooks are
    // moved into the registration.
    views.write = nullptr;
    SetSettingsSectionHooks(ESettingsSection::ViewSetups, std::move(views));
    SSettingsSectionHooks tools = MakeProfileListHooks(GetToolDimProfiles(), [] { return kToolDimProfilesEnabled; },
                                                       [] { InitDefaultToolDimProfiles(GetToolDimProfiles()); });
    tools.write = nullptr;
    SetSettingsSectionHooks(ESettingsSection::ToolDim, std::move(tools));
}
