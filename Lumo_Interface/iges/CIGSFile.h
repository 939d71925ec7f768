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

#include "Lumo_Interface/iges/IgesDirEntry.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CGroupArray;
class CIgesItem;

class CIGSFile {
public:
    // Longest line taken into the record buffer; the rest of a longer line
    // is read as the next line.
    static constexpr std::size_t kMaxLineLength = 179;
    // Build passes before the reader gives up on entities that never become ready.
    static constexpr int kMaxBuildPasses = 20;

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

    std::string m_path;
    std::string m_title;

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
    std::vector<SIgesDirEntry> m_directory;
    std::unordered_map<int, std::size_t> m_parameterLines;
    bool m_parameterIndexed = false;
};
