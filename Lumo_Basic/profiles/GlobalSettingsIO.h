#pragma once
// Keys of the sections "settings" and "print_settings".
//
// The node functions apply a loaded root node to the process-wide values, or
// build the root node from them; they never fail (a missing key or a key of
// another type gives its default, a missing child leaves its values alone).

#include "Lumo_Basic/profiles/IsoColorSettings.h"

#include <filesystem>

class CArchiveNode;
struct GlobalSettings;
struct PrintMargins;

// The locale name stored for a UI language index ("!x-sys-default-locale" for 0
// and for any index outside 1 to 7).
const char* UILanguageCode(int index);
// The index of a locale name: exact, case-sensitive; any other text gives 0.
int UILanguageIndex(const char* code);

// Sets the UI language from the "language" child of the "settings" root.
void ReadUILanguage(const CArchiveNode& language, GlobalSettings& settings);

void ReadGlobalSettingsNode(const CArchiveNode& root, GlobalSettings& settings, IsoColorSettings& iso,
                            const IsoModeTable& modes);
void WriteGlobalSettingsNode(CArchiveNode& root, const GlobalSettings& settings, const IsoColorSettings& iso,
                             const IsoModeTable& modes);

void ReadPrintSettingsNode(const CArchiveNode& root, PrintMargins& margins);
void WritePrintSettingsNode(CArchiveNode& root, const PrintMargins& margins);

// File level, for the section readers and writers of the settings folder.
// The readers return false, changing nothing, when the file does not exist;
// readers and writers throw CArchive2Exception for a damaged or unwritable
// file. Writers always write the whole section in the text form.
bool ReadGlobalSettingsFile(const std::filesystem::path& file);
void SaveGlobalSettingsFile(const std::filesystem::path& file);
bool ReadPrintSettingsFile(const std::filesystem::path& file);
void SavePrintSettingsFile(const std::filesystem::path& file);
