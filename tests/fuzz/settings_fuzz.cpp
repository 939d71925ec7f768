// Reads arbitrary bytes as a settings file (either archive form) and applies
// the tree to every section's settings: each outcome is applied settings or a
// CArchive2Exception, never a crash, hang or runaway allocation. What the
// settings took from the tree they write back, and that written section must
// read back and write the same bytes again.
#include "Lumo_Basic/exception/CArchive2Exception.h"
#include "Lumo_Basic/profiles/CColorSetup.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/profiles/GlobalSettingsIO.h"
#include "Lumo_Basic/profiles/IsoColorSettings.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

// The bytes of a written section, and the section those bytes load back to.
std::string Bytes(const CArchiveNode& node) { return CArchive2::SaveToString(node, CArchive2::modeBinary); }

CArchiveNode Reload(const std::string& bytes)
{
    CArchiveNode node;
    try {
        CArchive2 archive("fuzz-saved");
        archive.LoadFromMemory(bytes.data(), bytes.size(), node);
    } catch (const CArchive2Exception&) {
        Fail("a written settings section does not load");
    }
    return node;
}

// Fresh lists each run, so entries never pile up across inputs. What a list
// read and wrote must read back into a fresh list and write the same bytes.
template <class T>
void CheckProfiles(CConfigStorage<T>& list, const CArchiveNode& root)
{
    list = CConfigStorage<T>();
    list.ReadProfiles(root);
    CArchiveNode first;
    list.SetModified(true);
    list.WriteProfiles(first);
    const std::string firstBytes = Bytes(first);

    list = CConfigStorage<T>();
    list.ReadProfiles(Reload(firstBytes));
    CArchiveNode second;
    list.SetModified(true);
    list.WriteProfiles(second);
    if (Bytes(second) != firstBytes)
        Fail("a profile list writes other values after reading its own");
}

void CheckGlobalSettings(const CArchiveNode& root)
{
    ReadGlobalSettingsNode(root, GetGlobalSettings(), GetIsoColorSettings(), GetIsoModeTable());
    ReadPrintSettingsNode(root, GetPrintMargins());
    CArchiveNode first;
    WriteGlobalSettingsNode(first, GetGlobalSettings(), GetIsoColorSettings(), GetIsoModeTable());
    WritePrintSettingsNode(first, GetPrintMargins());
    const std::string firstBytes = Bytes(first);

    const CArchiveNode reloaded = Reload(firstBytes);
    ReadGlobalSettingsNode(reloaded, GetGlobalSettings(), GetIsoColorSettings(), GetIsoModeTable());
    ReadPrintSettingsNode(reloaded, GetPrintMargins());
    CArchiveNode second;
    WriteGlobalSettingsNode(second, GetGlobalSettings(), GetIsoColorSettings(), GetIsoModeTable());
    WritePrintSettingsNode(second, GetPrintMargins());
    if (Bytes(second) != firstBytes)
        Fail("the settings write other values after reading their own");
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
    CheckGlobalSettings(root);
    CheckProfiles(lumo::GetColorSetups(), root);
    CheckProfiles(GetMassDisProfiles(), root);
    CheckProfiles(Get2DExportProfiles(), root);
    CheckProfiles(Get3DExportProfiles(), root);
    CheckProfiles(GetViewSetups(), root);
    CheckProfiles(GetToolDimProfiles(), root);
    return 0;
}
