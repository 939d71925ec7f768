#pragma once
// STL triangle meshes in both encodings, ASCII and binary: read into one
// welded, cleaned mesh, and written from a (merged) mesh. Every problem is
// an entry of the CAD message log; nothing throws on bad input.
//
// One object serves one read or one write.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CGeo;
class CTrirep;
class CVertex;

class CSTLFile {
public:
    enum Mode : unsigned { ModeBinary = 0x8000, ModeText = 0x4000 };
    // Facet counts above this are refused (binary) or end the reading (ASCII).
    static constexpr std::uint32_t kMaxFacets = 100000000;
    // Facets welded and cleaned together before they join the result.
    static constexpr int kChunkFacets = 10000;
    // Scanners look at no more than this many characters of an ASCII line.
    static constexpr std::size_t kScanWindow = 80;

    explicit CSTLFile(std::string path);
    ~CSTLFile();
    CSTLFile(const CSTLFile&) = delete;
    CSTLFile& operator=(const CSTLFile&) = delete;

    // The file as one new mesh named after the file (owned by the caller),
    // or null when the log holds a fatal code.
    void Read(CTrirep** result);
    // The same for file bytes already in memory; the path only names them.
    void ReadBytes(std::string bytes, CTrirep** result);
    // Writes the meshes of the geometry in the current mode; false after a
    // logged failure. The target is replaced only by a complete file.
    bool Write(const CGeo* geometry);
    // The bytes Write would put into the file.
    bool Render(const CGeo* geometry, std::string& out);

    // Writer settings (the export profile's): significant digits (0 default
    // formatting), integer tolerance, decimal point on every number, encoding.
    int precision = 0;
    double tolerance = 1e-6;
    bool forceDecimalPoint = true;
    unsigned mode = ModeBinary;

    // The encoding the detection gives for the first bytes of a file; 0 when
    // there are none.
    static unsigned DetectFormat(std::string_view head);
    // Millimetres per file unit guessed from the largest extent of the points.
    static double UnitScaleFor(const std::vector<CVertex>& points);
    // The ASCII form of one number.
    std::string FormatNumber(double x) const;

private:
    void ReadLoaded(CTrirep** result);
    void ReadBinary(CTrirep& result);
    void ReadAscii(CTrirep& result);
    void AddFacets(const std::vector<CVertex>& points, const std::vector<CVertex>& normals, CTrirep& result,
                   bool reportProgress);
    void AddToChunk(const CVertex& p0, const CVertex& p1, const CVertex& p2, const CVertex& normal);
    void FinishChunk(CTrirep& result);
    void CleanUp(CTrirep& mesh) const;
    void Log(int code, int line) const;
    bool WriteTree(const CGeo* entity, std::string& out);
    void WriteMesh(const CTrirep& mesh, std::string& out);
    void WriteText(std::string_view piece, std::string& out);
    void WriteTriple(const CVertex& v, std::string& out);

    std::string m_path;
    std::string m_fileName;
    std::string m_data;
    double m_scale = 0.0;   // 0: not decided yet
    std::unique_ptr<CTrirep> m_chunk;
    int m_chunkFacets = 0;
    int m_facetsRead = 0;
    std::string m_line;     // ASCII output line being assembled
};
