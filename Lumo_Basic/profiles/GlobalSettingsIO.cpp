/*
 * Moves the process-wide settings and print margins between memory and their stored form. Loading
 * goes from a file through CArchive2 into a CArchiveNode tree and from there into the shared
 * objects; saving takes the same path backwards. The node functions work on whatever objects they
 * are handed, and the file functions bind them to the shared ones. The iso mode table has to be
 * filled before a settings node is read, because per-mode limits are stored under mode names and
 * matched against that table.
 */
#include "Lumo_Basic/profiles/GlobalSettingsIO.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"

#include <cstring>
#include <string>

namespace {
// The position in this array is the value held in uiLanguage, so reordering entries changes the
// meaning of an index in memory. Files store the text, not the index. Entry 0 is the fallback for
// both directions of the lookup.
const char* const kLanguageCodes[] = {
    "!x-sys-default-locale", "en-US", "de-DE", "tr-TR", "fr-FR", "es-ES_tradnl", "pt-PT", "zh-CN",
};
constexpr int kLanguageCount = static_cast<int>(sizeof(kLanguageCodes) / sizeof(kLanguageCodes[0]));
} // namespace

const char* UILanguageCode(int index)
{
    // Index 2 gives "de-DE"; 0, -1 and 8 all give entry 0.
    return index >= 1 && index < kLanguageCount ? kLanguageCodes[index] : kLanguageCodes[0];
}

int UILanguageIndex(const char* code)
{
    // The search can start at 1 because a match with entry 0 and no match at all both give 0.
    for (int i = 1; i < kLanguageCount; ++i)
        if (std::strcmp(code, kLanguageCodes[i]) == 0)
            return i;
    return 0;
}

void ReadUILanguage(const CArchiveNode& language, GlobalSettings& settings)
{
    // A missing key yields the text of entry 0 and so ends as index 0.
    const std::string code = language.GetString("interface", kLanguageCodes[0]);
    settings.uiLanguage = UILanguageIndex(code.c_str());
}

namespace {
void ReadIsoColor(const CArchiveNode& node, IsoColorSettings& iso, const IsoModeTable& modes)
{
    // The current mode is not restored: a new session starts without iso colouring.
    iso.isoMode = 0;
    iso.colorLimit = node.GetInt("color_limit", 2);
    iso.gradient = node.GetInt("gradient", 0);
    iso.colorMap = node.GetInt("color_map", 0);
    iso.signFilter = node.GetInt("show_convex", 2);
    iso.placement = node.GetInt("placement", 3);
    iso.colorLevels = node.GetInt("color_level", 10);
    // Stored children carry mode names, while perMode is keyed by mode number, so each child is
    // looked up by name in the mode table. A name the table does not hold is skipped, and with an
    // empty table no limits are restored.
    if (const CArchiveNode* perMode = node.GetChild("per_mode")) {
        for (const auto& [name, child] : perMode->m_children) {
            for (const auto& [mode, info] : modes) {
                if (info.name != name)
                    continue;
                // GetEntry creates a zeroed entry if the mode has none yet. A key missing in the
                // child then keeps what the entry held before, not a fixed default.
                SIsoModeEntry& e = iso.GetEntry(mode);
                e.minValue = child.GetDouble("min_value", e.minValue);
                e.maxValue = child.GetDouble("max_value", e.maxValue);
                e.topDown = child.GetBool("top_down", e.topDown);
                break;
            }
        }
    }
    if (iso.isoMode > IsoColorSettings::kMaxIsoMode)
        iso.isoMode = 4;
}

void WriteIsoColor(CArchiveNode& node, const IsoColorSettings& iso, const IsoModeTable& modes)
{
    node.SetInt("line_mode", iso.isoMode);
    node.SetInt("color_limit", iso.colorLimit);
    node.SetInt("gradient", iso.gradient);
    node.SetInt("color_map", iso.colorMap);
    node.SetInt("show_convex", iso.signFilter);
    node.SetInt("placement", iso.placement);
    node.SetInt("color_level", iso.colorLevels);
    CArchiveNode& perMode = node.AddChild("per_mode");
    for (const auto& [mode, info] : modes) {
        // Looked up with find because iso is const and GetEntry would insert. A mode without an
        // entry is written as zeros and false, so the file lists every mode of the table; entries
        // for modes outside the table are not written.
        auto it = iso.perMode.find(mode);
        const SIsoModeEntry e = it == iso.perMode.end() ? SIsoModeEntry{} : it->second;
        CArchiveNode& child = perMode.AddChild(info.name);
        child.SetDouble("min_value", e.minValue);
        child.SetDouble("max_value", e.maxValue);
        child.SetBool("top_down", e.topDown);
    }
}
} // namespace

// Root keys that are missing go back to fixed defaults, whereas keys missing in "tridesign" or
// "image_export" keep the current values. Reading into settings that were already changed
// therefore resets the first group and leaves the second alone.
void ReadGlobalSettingsNode(const CArchiveNode& root, GlobalSettings& s, IsoColorSettings& iso,
                            const IsoModeTable& modes)
{
    // Held at single precision, as the lighting takes it.
    s.lightIntensity = static_cast<double>(static_cast<float>(root.GetDouble("light_intensity", 0.3)));
    // Only the low byte is kept: 257 becomes 1 and -1 becomes 255.
    s.coldWarm = static_cast<uint8_t>(root.GetInt("cold_warm", 1) & 0xFF);
    s.cpecidOrientation = root.GetInt("cpecid_orientation", 0);
    s.updateCheck = root.GetBool("update_check", true);
    s.playIntro = root.GetBool("play_intro", true);
    // The fallback has to be the same constant that WriteGlobalSettingsNode compares with, since
    // that function leaves the key out for the default server.
    s.updateServer = root.GetString("update_server", kDefaultUpdateServer);
    s.viewMode = root.GetInt("viewmode", 1);
    s.view2D = root.GetBool("viewmode2D", false);
    s.initAnimation = root.GetBool("init_animation", false);

    if (const CArchiveNode* t = root.GetChild("tridesign")) {
        // Taken as read; the tessellation clamps where it uses the design.
        s.tridesign.sektol = t->GetDouble("sektol", s.tridesign.sektol);
        s.tridesign.trisize = t->GetDouble("trisize", s.tridesign.trisize);
        s.tridesign.tanangle = t->GetDouble("tanangle", s.tridesign.tanangle);
        s.tridesign.submin = t->GetInt("submin", s.tridesign.submin);
    }
    if (const CArchiveNode* img = root.GetChild("image_export")) {
        s.imageWidth = img->GetInt("width", s.imageWidth);
        s.imageHeight = img->GetInt("height", s.imageHeight);
        s.fitContent = img->GetInt("fitcontent", s.fitContent);
        s.maxSize = img->GetInt("maxsize", s.maxSize);
    }
    if (const CArchiveNode* lang = root.GetChild("language"))
        ReadUILanguage(*lang, s);
    if (const CArchiveNode* isoNode = root.GetChild("iso_color"))
        ReadIsoColor(*isoNode, iso, modes);
}

void WriteGlobalSettingsNode(CArchiveNode& root, const GlobalSettings& s, const IsoColorSettings& iso,
                             const IsoModeTable& modes)
{
    root.SetDouble("light_intensity", s.lightIntensity);
    root.SetInt("cold_warm", s.coldWarm);
    root.SetInt("cpecid_orientation", s.cpecidOrientation);
    root.SetBool("update_check", s.updateCheck);
    root.SetBool("play_intro", s.playIntro);
    // Written only when set, so files of the standard setup stay as they were.
    if (s.updateServer != kDefaultUpdateServer)
        root.SetString("update_server", s.updateServer);
    root.SetInt("viewmode", s.viewMode);
    root.SetBool("viewmode2D", s.view2D);
    root.SetBool("init_animation", s.initAnimation);

    CArchiveNode& t = root.AddChild("tridesign");
    t.SetDouble("sektol", s.tridesign.sektol);
    t.SetDouble("trisize", s.tridesign.trisize);
    t.SetDouble("tanangle", s.tridesign.tanangle);
    t.SetInt("submin", s.tridesign.submin);

    CArchiveNode& img = root.AddChild("image_export");
    img.SetInt("width", s.imageWidth);
    img.SetInt("height", s.imageHeight);
    img.SetInt("fitcontent", s.fitContent);
    img.SetInt("maxsize", s.maxSize);

    // Going through the code table also normalises the index: a value out of range is stored as
    // the system default.
    root.AddChild("language").SetString("interface", UILanguageCode(s.uiLanguage));
    WriteIsoColor(root.AddChild("iso_color"), iso, modes);
}

void ReadPrintSettingsNode(const CArchiveNode& root, PrintMargins& m)
{
    // Margins fall back to 0, not to their present values, so an empty node clears all four.
    m.left = root.GetInt("margin-left", 0);
    m.top = root.GetInt("margin-top", 0);
    m.right = root.GetInt("margin-right", 0);
    m.bottom = root.GetInt("margin-bottom", 0);
}

void WritePrintSettingsNode(CArchiveNode& root, const PrintMargins& m)
{
    root.SetInt("margin-left", m.left);
    root.SetInt("margin-top", m.top);
    root.SetInt("margin-right", m.right);
    root.SetInt("margin-bottom", m.bottom);
}

bool ReadGlobalSettingsFile(const std::filesystem::path& file)
{
    // The overload with an error code does not throw; a path that cannot be examined counts as
    // missing and gives false.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return false;
    CArchiveNode root;
    // The whole file is loaded into a local tree first. If Load throws, the shared settings have
    // not been touched.
    CArchive2(file).Load(root);
    ReadGlobalSettingsNode(root, GetGlobalSettings(), GetIsoColorSettings(), GetIsoModeTable());
    return true;
}

void SaveGlobalSettingsFile(const std::filesystem::path& file)
{
    // The tree is built from nothing, so keys that an earlier file held but
    // WriteGlobalSettingsNode does not know are not carried over.
    CArchiveNode root;
    WriteGlobalSettingsNode(root, GetGlobalSettings(), GetIsoColorSettings(), GetIsoModeTable());
    CArchive2(file).Save(root, CArchive2::modeText);
}

bool ReadPrintSettingsFile(const std::filesystem::path& file)
{
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return false;
    CArchiveNode root;
    // As with the settings, a failing Load leaves the shared margins unchanged because they are
    // assigned afterwards.
    CArchive2(file).Load(root);
    ReadPrintSettingsNode(root, GetPrintMargins());
    return true;
}

void SavePrintSettingsFile(const std::filesystem::path& file)
{
    CArchiveNode root;
    WritePrintSettingsNode(root, GetPrintMargins());
    CArchive2(file).Save(root, CArchive2::modeText);
}
