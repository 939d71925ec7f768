#pragma once
// The tree archive file: loads a file in either form into a node and saves a
// node in the form the caller asks for.
//
// Load tells the forms apart by the first four bytes. Save never loses the
// old file: it writes a temporary file beside the target and renames it over
// the target only when the write is complete.

#include "Lumo_Basic/serialize/ArchiveFormCommon.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

class CArchiveNode;

class CArchive2 {
public:
    // Modes of Save.
    enum : int { modeBinary = 0, modeText = 1 };

    explicit CArchive2(std::filesystem::path path);
    ~CArchive2();
    CArchive2(const CArchive2&) = delete;
    CArchive2& operator=(const CArchive2&) = delete;

    // Reads the file into node: a value replaces one of the same name, a child
    // merges into one of the same name. On failure node keeps what was read
    // before. Throws CArchive2Exception (kind 2: cannot open, kind 1: content).
    void Load(CArchiveNode& node);
    // Writes node in binary form (mode 0) or text form (any other mode).
    // Throws CArchive2Exception; the file at path is then as it was before.
    void Save(const CArchiveNode& node, int mode);

    // Load from bytes already in memory (the whole file, either form).
    void LoadFromMemory(const void* data, std::size_t size, CArchiveNode& node);
    // The bytes Save would write.
    static std::string SaveToString(const CArchiveNode& node, int mode);

    const std::filesystem::path& GetPath() const { return m_path; }
    // Second word of the binary file last loaded; not interpreted.
    std::uint32_t GetVersion() const { return m_version; }

private:
    static void WriteForm(const CArchiveNode& node, int mode, CArchiveOutput& out);

    std::filesystem::path m_path;
    std::uint32_t m_version = 0;
};
