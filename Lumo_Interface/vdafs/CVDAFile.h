#pragma once
// VDA-FS file object: one object reads one file into kernel geometry or
// writes one geometry tree as a VDA-FS 2.0 file.
//
// Reading has two phases: statements become items in a name table
// (ReadStatements), then the wanted items that nothing refers to become
// geometry (ConvertItems). Every problem is an entry of the CAD file message
// log of the running import; nothing is thrown for bad input.
//
// Lines: a line of 80 columns or more carries its sequence number in columns
// 73 to 80 and data in 1 to 72; columns after 80 carry nothing. A shorter
// line is data throughout (many systems write free-format lines without
// sequence numbers), as is a longer one with other than letters, digits and
// blanks in columns 73 to 80. A line of more than 179 characters is read as
// several lines.

#include "Lumo_Interface/vdafs/VDAItemKind.h"
#include "Lumo_Interface/vdafs/VDAItems.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class CBezSurf;
class CCircle;
class CCseg;
class CGeo;
class CGroupArray;
class CSurface;
class CVertexArray;

class CVDAFile {
  public:
    explicit CVDAFile(std::string path);
    ~CVDAFile();
    CVDAFile(const CVDAFile&) = delete;
    CVDAFile& operator=(const CVDAFile&) = delete;

    // ---- reading -------------------------------------------------------------------
    // Sets *result to null, reads the file and on success stores a new group
    // named after the file (the caller owns it).
    void Read(CGroupArray** result);
    // Phase one alone: false when the file could not be opened (logged).
    bool ReadStatements();
    // Phase two: a new group of the converted items; null when the log holds
    // a fatal code. Items stay available until the object is destroyed.
    CGroupArray* ConvertItems();
    // The item stored under the name, or null.
    CVDAItem* FindItem(const std::string& name) const;
    // Items of this kind are wanted in phase two (by default CURVE, SURF,
    // CONS, FACE and GROUP).
    void SetConvertFlag(VDAItemKind kind, bool wanted);

    // ---- writing -------------------------------------------------------------------
    // Number format from the export precision d (digits, 0 for the default
    // form): precision and integer tolerance as the exports use them.
    void SetExportPrecision(int digits, bool decimalPoint);
    void SetNumberFormat(int precision, double integerTolerance, bool decimalPoint);
    // Records of this kind are written.
    void SetWriteFlag(VDAItemKind kind, bool write);
    // Writes the whole file: header, SET1 with the geometry, END. The target
    // is replaced only when everything was written; false otherwise.
    bool Write(const CGeo* geometry);

    // The steps of Write, for callers that write several sets.
    bool Open();
    bool WriteHeader(const std::string& fileName);
    bool WriteEntity(const CGeo* entity);
    // Appends one piece of text to the output line (see the .cpp).
    bool WriteText(std::string_view text);
    bool WriteReals(const double* values, int count, char lastSeparator);
    // One number as WriteReals writes it, without its separator.
    std::string FormatReal(double value) const;
    // Ends the write: the target is replaced by the temporary file when
    // commit is set and every line reached the disk; else it is dropped.
    bool Close(bool commit);
    int NextSetNumber() { return ++m_counters[VDA_SET]; }
    const std::string& GetFileName() const { return m_fileName; }

  private:
    // ---- scanner ---------------------------------------------------------------------
    bool ReadLine();
    bool ReadRawLine(std::string& line);
    bool IsCommentLine() const;
    bool ParseName(std::string& name);
    bool ParseKeyword(std::string& keyword);
    bool SkipToParameters();
    bool MoveToValue();
    bool ReadInt(int& value);
    bool ReadCount(int& value, int minimum, int maximum);
    bool ReadReal(double& value);
    bool ReadReals(double* values, int count);
    bool ReadName(std::string& name);
    bool ReadKnots(int spans, CKnots& knots);
    bool ReadPolynomial(int segments, int dimensions, int maxOrder, std::unique_ptr<CCpoly>& curve);
    bool ReadConsUses(std::vector<SVDAConsUse>& uses);
    CVDAItem* LookUp(const std::string& name, bool logUnknown);
    void LogSyntax();

    // ---- statements ------------------------------------------------------------------
    bool OnPoint(const std::string& name);
    bool OnPset(const std::string& name);
    bool OnMdi(const std::string& name);
    bool OnCircle(const std::string& name);
    bool OnCurve(const std::string& name);
    bool OnSurf(const std::string& name);
    bool OnCons(const std::string& name);
    bool OnFace(const std::string& name);
    bool OnTop(const std::string& name);
    bool OnHeader(const std::string& name);
    bool OnNameOnly(const std::string& name);
    bool OnGroup(const std::string& name);
    bool OnTmat(const std::string& name);
    bool OnTlist(const std::string& name);
    void Store(std::unique_ptr<CVDAItem> item);
    bool RunHandler(bool (CVDAFile::*handler)(const std::string&), const std::string& name);
    void AddGeometryOf(CVDAItem& item, CGroupArray& group);

    // ---- writer ----------------------------------------------------------------------
    bool WriteGroup(const CGeo* group);
    bool WriteCircle(const CCircle& circle);
    bool WriteFace(const CSurface& surface);
    bool WriteSurf(const CBezSurf& surface);
    bool WriteCurve(const CGeo& curve);
    bool WriteCurveRecord(const CCseg& chain);
    bool WriteCons(const CVertexArray& loop);
    bool WriteFormatted(const std::string& text) { return WriteText(text); }
    bool EndOutputLine();
    void AddName(int kind, int number);
    bool Wanted(int kind) const { return m_writeFlags[std::size_t(kind)] || m_insideFace; }

    struct SKeyword {
        const char* keyword;
        int code;
        bool (CVDAFile::*handler)(const std::string&);
    };
    static const std::array<SKeyword, 16>& KeywordTable();

    // file
    std::string m_path;
    std::string m_fileName;
    std::FILE* m_stream = nullptr;

    // writer
    std::vector<std::pair<int, int>> m_nameList;
    int m_precision = 0;
    double m_integerTolerance = 1e-6;
    bool m_decimalPoint = true;
    std::array<bool, kVDAKindSlots> m_writeFlags{};
    bool m_insideFace = false;
    double m_minConversionTolerance = 1e-6;
    double m_maxConversionTolerance = 1.0;
    double m_relConversionTolerance = 0.001;
    std::string m_outputLine;
    unsigned m_outputSequence = 0;
    std::array<int, 12> m_counters{};
    std::string m_tempPath;
    bool m_writeFailed = false;

    // reader
    std::array<bool, kVDAKindSlots> m_convertFlags{};
    std::vector<std::unique_ptr<CVDAItem>> m_items; // every item created, in file order
    std::unordered_map<std::string, CVDAItem*> m_names;
    std::string m_line;        // current input line without its line end
    std::size_t m_cursor = 0;  // scan position (0-based column)
    std::size_t m_dataEnd = 0; // end of the data columns of the current line
    long long m_fileLength = 0;
    long long m_charsRead = 0;
    long long m_sequence = 0;   // last sequence number of a numbered line
    int m_reportLine = -1;      // line the messages name
    int m_physicalLine = 0;     // lines read so far
    int m_memberReferences = 0; // references read, for the conversion budget
    SVDAConversionBudget m_budget;
};
