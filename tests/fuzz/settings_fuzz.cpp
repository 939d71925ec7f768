// Reads arbitrary bytes as a settings file (either archive form) and applies
// the tree to every section's settings: each outcome is applied settings or a
// CArchive2Exception, never a crash, hang or runaway allocation.
#include "Lumo_Basic/exception/CArchive2Exception.h"
#include "Lumo_Basic/profiles/CColorSetup.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/profiles/GlobalSettingsIO.h"
#include "Lumo_Basic/profiles/IsoColorSettings.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"

#include <cstdint>

namespace {

// Fresh lists each run, so entries never pile up across inputs.
template <class T>
void Apply(CConfigStorage<T>& list, const CArchiveNode& root)
{
    list = CConfigStorage<T>();
    list.ReadProfiles(root);
    CArchiveNode out;
    list.SetModified(true);
    list.WriteProfiles(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CArchiveNode root;
    try {
        CArchive2 archive("fuzz-input");
        archive.LoadFromMemory(data, size, root);
    } catch (const CArchive2Exception&) {
        return 0;
    }
    ReadGlobalSettingsNode(root, GetGlobalSettings(), GetIsoColorSettings(), GetIsoModeTable());
    ReadPrintSettingsNode(root, GetPrintMargins());
    Apply(lumo::GetColorSetups(), root);
    Apply(GetMassDisProfiles(), root);
    Apply(Get2DExportProfiles(), root);
    Apply(Get3DExportProfiles(), root);
    Apply(GetViewSetups(), root);
    Apply(GetToolDimProfiles(), root);
    return 0;
}
