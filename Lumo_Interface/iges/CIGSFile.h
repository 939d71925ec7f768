#pragma once
// An IGES file (fixed 80-column records in the sections Start, Global,
// Directory Entry, Parameter Data and Terminate) read into kernel geometry.
//
// Read takes the delimiters and the unit from the global section, reads the
// directory and the parameter data of every entity of a supported type into
// entity objects, then builds the geometry of what the top-level entities
// need in parallel passes and copies it into a new group. Every problem goes
// to the CAD message log; the reader never throws on bad input.
//
// One object serves one read.

#include "Lumo_Interface/front/CBodyTopology.h"
#include "Lumo_Interface/iges/IgesDirEntry.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <string>
#include <unordered_map>
#include <vector>

class CGeo;
class CGroupArray;
class CVertex;
class CIgesItem;
class CComposite;
class CMSBO;
class CSpline;
class CSurface;
class CVertexArray;
class CTrirep;
class CCircle;
struct SIgesCopyBudget;

class CIGSFile {
public:
    // Longest line taken into the record buffer; the rest of a longer line
    // is read as the next line.
    static constexpr std::size_t kMaxLineLength = 179;
    // Build passes before the reader gives up on entities that never become ready.
    static constexpr int kMaxBuildPasses = 20;
    // Geometry leaves the build passes may copy, besides 16 per entity.
    static constexpr long long kCopyLeavesPerFile = 1'000'000;

    explicit CIGSFile(std::string path);
    ~CIGSFile();
    CIGSFile(const CIGSFile&) = delete;
    CIGSFile& operator=(const CIGSFile&) = delete;

    // Reads the file into a new group named after the file (owned by the
    // caller); null when the log holds a fatal code or nothing could be read.
    void Read(CGroupArray** result);
    // The same for file text already in memory; the path only names it in
    // the messages.
    void ReadText(std::string text, CGroupArray** result);

    // ---- writing ---------------------------------------------------------------------
    // Sections of the file being written.
    enum Section : int { SECTION_START = 1, SECTION_GLOBAL = 2, SECTION_DIRECTORY = 3, SECTION_PARAMETER = 4,
                         SECTION_TERMINATE = 5 };

    // Starts a new file in memory; false (code 1) for an empty path.
    bool Open();
    bool WriteStartSection();
    bool WriteGlobalSection();
    void SetSection(int section) { m_section = section; }
    // Writes every visible entity of the tree (Algorithms of the geometry
    // export); false when nothing could be written.
    bool WriteEntity(const CGeo* entity);
    bool WriteTerminateSection();
    // Puts the parameter and terminate sections behind the others and
    // replaces the target file with the whole text (code 3 on failure).
    bool Close();
    // The whole file text as it stands (start, global, directory, then the
    // parameter and terminate sections).
    std::string GetFileText() const;

    void BeginEntity(int type);
    bool WriteDirectoryEntry();
    bool WriteToken(std::string_view piece);
    bool WriteReal(double value, char delimiter);
    bool WriteReals(const double* values, int count, char lastDelimiter);
    bool WriteInteger(long long value, char delimiter);
    bool WriteHollerith(std::string_view text, char delimiter);
    // IGES colour number 0 to 8 nearest to a colour word (red in the low byte).
    static int NearestIgesColorNumber(std::uint32_t color);

    // Entity writers the 2D drawing export builds on; each leaves its own
    // entity as the last one written.
    // 106 copious data: IP 1 (common z, then x, y per point) or IP 2 (x, y, z
    // per point) with the form given; false for no points.
    bool WriteCopiousData(int ip, int form, const CVertexArray& points);
    // 100 circular arc in the plane z = centre z.
    bool WriteCircularArc(const CCircle& circle);
    // 308 with use flag 2; false (nothing written) for an empty list.
    bool WriteSubfigureDefinition(std::string_view name, const std::vector<int>& pointers);
    // 408 of the definition at the position with a uniform scale.
    bool WriteSubfigureInstance(int definition, const CVertex& position, double scale);

    // Settings of the 3D export profile.
    bool exportNurbs = false;
    bool export3dBoundary = false;
    // Groups of surfaces that close into bodies go out as solids (186).
    bool exportSolids = false;
    double meshTolerance = 0.001;
    double integerTolerance = 1e-6;
    int precisionDigits = 0;
    bool fixedColor = false;
    // Directory defaults copied into each new entry.
    int defaultColor = 0;
    int defaultLineFont = 1;
    int defaultLevel = 0;
    int defaultView = 0;
    // Status counters composed into each new entry's status number.
    int blankCounter = 0;
    int physicalDependency = 0;
    int logicalDependency = 0;
    int useFlag = 0;
    int hierarchy = 0;
    // Directory pointer of the last entity written.
    int lastEntity = 0;
    // Fields of the entry being written that entity writers may change.
    int entryForm = 0;
    int entryLineFont = 1;
    int entryColor = 0;
    std::string entryLabel;

    // Leaves the build passes may copy in all (groups of copies of groups
    // grow fast); 0: kCopyLeavesPerFile plus 16 per entity.
    long long copyLeafLimit = 0;

    // ---- state the tests and the parameter readers look at ----------------------
    const std::vector<SIgesDirEntry>& Directory() const { return m_directory; }
    double GetUnitFactor() const { return m_unitFactor; }
    char GetParameterDelimiter() const { return m_paramDelimiter; }
    char GetRecordDelimiter() const { return m_recordDelimiter; }
    int GetLineNumber() const { return m_lineNumber; }

    // ---- record and field reading (also used by the per-type readers) -----------
    bool ReadRecord();
    bool ReadGlobalSection();
    bool ReadDirectorySection();
    void ReadParameterData();
    bool SeekParameterLine(int line);
    bool SkipBlanks();
    bool ReadInt(int& value);
    bool ReadReal(double& value);
    bool ReadHollerith(std::string& text);
    bool ReadPointerList(int n, std::vector<int>& indices);
    // A directory pointer that must be 1 or more, stored as an index.
    bool ReadPointer(int& index);
    // A directory pointer that may be 0 (stored as -1).
    bool ReadPointerOrNone(int& index);
    // Whether a counted list of n values can still be read from this entity:
    // no list is longer than what is left of the file, and none continues
    // past the entity's record delimiter.
    bool CanRead(long long n) const;
    bool AtRecordDelimiter() const { return m_atRecordDelimiter; }

    // Adds a message for this file to the current CAD message log.
    void Log(int code, int line) const;
    void Log(int code) const { Log(code, m_lineNumber); }
    const std::string& GetPath() const { return m_path; }
    const std::string& GetTitle() const { return m_title; }
    // Cleared when a face says which of its loops is the outer one.
    void ClearNoOuterLoopFlag() { m_noOuterLoop = false; }

private:
    bool LoadFile();
    void ReadLoaded(CGroupArray** result);
    static bool NextLine(const std::string& data, std::size_t& offset, std::string& line);
    void IndexParameterLines();
    char SectionLetter() const;
    bool ReadDirField(int k, int& value);
    bool ReadStatusField(int k, int& value);
    bool ReadEntityParameters(SIgesDirEntry& entry);
    void ReportParameterProgress(int handled);
    char CurrentChar() const;
    // Passes over the delimiter that ends a field (nothing at the record delimiter).
    bool FinishField();

    // The evaluation after reading.
    void MarkRoots();
    void PropagateSpaces();
    void TransformAndScale();
    void LogZeroAreaSurfaces();
    void BuildInPasses();
    void FinishEntries();
    CGroupArray* CollectResult();
    void MarkConsumedFrom(SIgesDirEntry& entry);
    double TranslationFactorOf(const SIgesDirEntry& entry) const;

    // Writing.
    void FlushRecord();
    bool WriteLine(std::string_view text);
    bool WriteCurve(const CGeo& curve);
    bool WriteSpline(const CSpline& spline);
    bool WriteGroup(const CGroupArray& group);
    bool WriteCompositeCurve(const CComposite& composite);
    bool WriteSurface(const CSurface& surface);
    bool WriteBaseSurface(const CSurface& surface);
    // One flat surface per coplanar region of the mesh.
    bool WriteMesh(const CTrirep& mesh);
    // A solid as 186 over its shell (514) of faces (510) with loops (508),
    // its edge list (504) and vertex lists (502).
    bool WriteSolid(const CMSBO& solid);
    bool WriteShell(const CMSBO& solid);
    // The 502 of the solid's vertex members; 0 as the pointer when it has none.
    bool WriteVertexMembers(const CMSBO& solid, int& vertexList);
    bool WriteEdgeList(const CMSBO& solid, int& edgeList);
    bool WriteVertexList(const std::vector<CVertex>& points);
    bool WriteFace(const CMSBO& solid, int face, int vertexList, int edgeList);
    // The group's surfaces as 186 solids when all of them close into
    // bodies: 1 written (the solids' pointers appended), 0 not bodies
    // (nothing written), -1 a write failed.
    int WriteClosedBodies(const CGroupArray& group, std::vector<int>& solids);
    bool WriteTopologyFace(const CBodyTopology::SFace& face, int vertexList, int edgeList);
    bool WriteLoop(const CMSBO& solid, int face, int loop, int vertexList, int edgeList);
    // A face (510) on the surface entity `base` bounded by the loop entities
    // (508) `loops`, the outer loop first.
    bool WriteFaceEntity(int base, const std::vector<int>& loops);
    bool WriteCopiousData(int form, const CVertexArray& points) { return WriteCopiousData(1, form, points); }
    bool WriteDirection(const CVertex& direction);
    std::string FormatReal(double value) const;

    std::string m_path;
    std::string m_title;
    std::string m_front;       // start, global and directory records
    std::string m_back;        // parameter and terminate records
    std::string m_recordText;  // the record being filled
    int m_section = SECTION_START;
    int m_lineCounts[6] = {0, 0, 0, 0, 0, 0};
    int m_entryType = 0;
    int m_entryFirstParameterLine = 0;
    int m_entryStatus = 0;
    int m_entryLevel = 0;
    int m_entryView = 0;

    // The whole file and the read position in it.
    std::string m_data;
    std::size_t m_fileOffset = 0;
    bool m_loaded = false;

    std::string m_record;        // the record last read, without its line break
    int m_lineNumber = 0;
    std::size_t m_dataWidth = 72;
    std::size_t m_pos = 0;
    bool m_haveRecord = false;
    int m_sectionState = 0;

    char m_paramDelimiter = ',';
    char m_recordDelimiter = ';';
    bool m_atParamDelimiter = false;
    bool m_atRecordDelimiter = false;
    char m_lastPassedOver = 0;

    double m_unitFactor = 1.0;
    bool m_noOuterLoop = true;
    std::unique_ptr<SIgesCopyBudget> m_copyBudget;
    std::vector<SIgesDirEntry> m_directory;
    std::unordered_map<int, std::size_t> m_parameterLines;
    bool m_parameterIndexed = false;
};
