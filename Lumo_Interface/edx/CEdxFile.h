#pragma once
// EDX file object: one object reads one EDX file into kernel geometry or
// writes one geometry tree as an EDX file.
//
// EDX is brace-structured text: named groups, Bezier segment chains (typed
// block UT1024) and trimmed Bezier patch surfaces (UT1042, with their trim
// loops in a UT1034 block, a name and a colour index). Line ends carry no
// meaning except for the line numbers of messages.
//
// Reading treats the file as hostile: every problem is an entry of the CAD
// file message log of the running import (code 16 with the line of a syntax
// error, 12 with the line where a block of invalid geometry began); the
// element in error is dropped and reading goes on after it. Nothing throws.
//
// Writing renders the whole file in memory and replaces the target only
// when it is complete.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CBezSurf;
class CCseg;
class CGeo;
class CGroupArray;
class COrder;
class CVertex;
class CVertexMatrix;
template <class T>
class CMatrix2D;

class CEdxFile {
public:
    // Deepest nesting of groups a file may have; deeper files are refused
    // there as a syntax error rather than exhausting the stack.
    static constexpr int kMaxDepth = 200;
    // Longest name the reader keeps of a group and of a surface.
    static constexpr std::size_t kMaxGroupName = 255;
    static constexpr std::size_t kMaxSurfaceName = 511;
    // Longest quoted name the writer puts out (bytes of the ANSI text).
    static constexpr std::size_t kMaxWrittenName = 255;
    // Characters a line of output holds at most.
    static constexpr std::size_t kLineWidth = 80;

    explicit CEdxFile(std::string path);
    CEdxFile(const CEdxFile&) = delete;
    CEdxFile& operator=(const CEdxFile&) = delete;

    // ---- reading -------------------------------------------------------------------
    // Sets *result to null, reads the file and stores a new group named after
    // the file name without folder (the caller owns it). False when the file
    // could not be read at all (logged as code 1 or 2).
    bool ReadGeometry(CGroupArray** result);
    // The same for file bytes already in memory; the path only names them.
    void ReadText(std::string text, CGroupArray** result);

    // ---- writing -------------------------------------------------------------------
    // Number settings: significant digits of "%.*G" (0: "%G") and the distance
    // within which a value is written as an integer.
    int precisionDigits = 10;
    double integerTolerance = 1e-8;

    // Writes the group; true when everything was written. A group without
    // elements logs code 14 and creates no file.
    bool WriteGeometry(const CGeo* group);
    // The text WriteGeometry would write (lines end with CR LF); false when
    // the geometry is empty or a piece could not be written.
    bool Render(const CGeo* group, std::string& out);

    // The EDX colour table (index 0 to 15) as colour words (red in the low byte).
    static std::uint32_t ColorOfIndex(int index);
    // Index of the table entry nearest to a direct colour word (squared RGB
    // distance, the first of equal ones); 0 for a colour-setup word.
    static int NearestColorIndex(std::uint32_t color);

    const std::string& GetPath() const { return m_path; }
    const std::string& GetFileName() const { return m_fileName; }

private:
    // ---- reader ----------------------------------------------------------------------
    char Peek(std::size_t ahead = 0) const;
    // One character on; braces change the depth, line ends the line count.
    void Advance();
    // The same inside a quoted name, where braces are text.
    void AdvanceInQuote();
    void SkipBlanks();
    void SkipBlanksAndCommas();
    // A field tag (digits and a colon) and the blanks around it.
    void SkipTag();
    void SkipQuoted();
    // On until the brace depth is back at the value; false at the end of the text.
    bool SkipToDepth(int depth);
    bool AtPointMarker() const;
    // Separators, the opening brace of a list and its tag.
    bool OpenList();
    void ParseGroup(CGroupArray& group, int depth);
    // After the opening brace of an element: false when the element is to
    // be skipped.
    bool ReadMember(CGroupArray& group, int depth, int elementLine);
    bool ReadQuoted(std::string& text, std::size_t maxLength);
    bool ReadNumber(double& value);
    bool ReadInteger(long& value);
    bool ReadPoint(CVertex& point, int components);
    bool ReadPointList(std::vector<CVertex>& points);
    bool ReadOrders(COrder& orders);
    bool ReadPointMatrix(CMatrix2D<CVertex>& net);
    bool ReadTrimLoops(CVertexMatrix& loops);
    bool ReadSurfaceName(std::string& name);
    bool ReadColorIndex(int& index);
    CGeo* ReadCurve(int blockLine);
    CGeo* ReadSurface(int blockLine);
    static CGeo* BuildCurve(const std::vector<CVertex>& points, const COrder& orders);
    void ReportProgress();
    void LogAt(int code, int line);
    void LogUnexpectedEnd();

    // ---- writer ----------------------------------------------------------------------
    // depth: the groups the entity is written inside (0 for the geometry
    // given to Render).
    bool WriteEntity(const CGeo* entity, int depth);
    bool WriteGroup(const CGroupArray& group, int depth);
    bool WriteCurve(const CCseg& curve);
    bool WriteSurface(const CBezSurf& surface);
    // Appends a piece to the output line (see the .cpp for the line rule).
    bool WriteText(std::string_view piece);
    bool WriteName(const std::string& name);
    bool WritePointRow(const CVertex* points, std::size_t count);
    // ".(" the first n values without the trailing zeros ")" and the separator.
    bool WritePoint(const double* values, int n, std::string_view separator);
    std::string FormatNumber(double value) const;
    bool WriteOrders(const std::vector<int>& degrees);
    bool WriteTrimLoops(const CVertexMatrix& loops);
    void EndLine();

    std::string m_path;
    std::string m_fileName;

    // reader state
    std::string m_text;        // the whole file, followed by a zero byte
    std::size_t m_pos = 0;     // read position
    int m_line = 0;            // current line, counted from 0
    int m_braceDepth = 0;      // open braces at the read position
    bool m_endReported = false;
    std::pair<int, int> m_lastLogged{0, 0}; // code and line of the last entry
    int m_lastPercent = -1;    // last progress step sent
    int m_surfacesRead = 0;
    std::string m_unnamedGroup; // name of a group without one, in the UI language

    // writer state
    std::string m_output;      // finished lines
    std::string m_lineBuffer;  // the line being assembled
};
