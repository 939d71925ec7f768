#pragma once
// The binary form of the tree archive: magic, version word, then a recursive
// dump of the root node (little-endian, no padding).

#include "Lumo_Basic/serialize/ArchiveFormCommon.h"
#include "Lumo_Basic/serialize/CArchiveValue.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CArchiveNode;

class CArchiveBinaryWriter {
public:
    explicit CArchiveBinaryWriter(CArchiveOutput& out) : m_out(out) {}

    // Magic, version word and the root node.
    void Write(const CArchiveNode& root);

private:
    void WriteNode(const CArchiveNode& node, int depth);
    void WritePayload(const CArchiveValue& v, std::uint32_t type, int depth);
    void WriteCount(std::size_t n);
    void WriteString(const std::string& s);
    void U32(std::uint32_t v);
    void U64(std::uint64_t v);

    CArchiveOutput& m_out;
};

class CArchiveBinaryReader {
public:
    // data/size: the whole file, magic included.
    CArchiveBinaryReader(const std::uint8_t* data, std::size_t size) : m_p(data), m_end(data + size), m_budget(size) {}

    // Reads the version word and the root node into root (merging into what
    // root holds). Throws CArchive2Exception kind 1 on any damage.
    void Read(CArchiveNode& root, std::uint32_t& version);

private:
    void ReadNode(CArchiveNode& node, int depth);
    void ReadPayload(CArchiveValue& v, std::uint32_t type, int depth);
    // The n elements of an array of eight-byte scalars, whose bytes are
    // known to be there; false for other element types.
    bool ReadScalarElements(CArchiveValueArray& a, std::uint32_t elemType, std::uint32_t n);
    std::string ReadString();
    void Need(std::size_t n);
    std::uint32_t U32();
    std::uint64_t U64();
    std::size_t Remaining() const { return std::size_t(m_end - m_p); }

    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
    CArchiveMemoryBudget m_budget;
};
