#pragma once
// Mass-distribution curves as plain text (*.mas): one point per line, the
// position, a semicolon and the area, with a point as decimal separator.
// Lines end in CR LF when written; LF, CR LF and CR are read.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

class CMasListItem;
class CMassenverteilung;
class CPoint2DArray;

// Reads "x;y" lines (blanks before either number allowed, anything after the
// second number ignored) up to the end or the first line that is not a
// point; the points before that line remain. Close points (0.01) and
// middle points within 0.01 of their chord are dropped; the order is kept.
// Null with fewer than two points left after that. A line that stops the reading is named
// with its number in problem, unless only blank lines are left from it on.
std::unique_ptr<CPoint2DArray> ReadCurvePointsFromTextFile(std::istream& in, std::string* problem = nullptr);
// As above; problem names the file, also when it cannot be opened.
std::unique_ptr<CPoint2DArray> ReadCurvePointsFromTextFile(const std::filesystem::path& file,
                                                           std::string* problem = nullptr);

// A coordinate as the file writes it: "%g", with more digits only where six
// would not give the value back.
std::string FormatCurveNumber(double v);

// Writes the points, replacing the file only once the new one is complete.
// False, with problem set, when the file cannot be written.
bool WriteCurvePointsToTextFile(const std::filesystem::path& file, const CPoint2DArray& points,
                                std::string* problem = nullptr);

// Writes the curve's displayed points (computed even when the curve is
// hidden); false when it has none or the file cannot be written.
bool ExportCurveToTextFile(CMasListItem& curve, const std::filesystem::path& file, std::string* problem = nullptr);

// The curve an imported file becomes: plain, named after the file's title,
// red, starting at its first x.
CMasListItem MakeImportedCurve(CMassenverteilung* owner, const std::string& title, const CPoint2DArray& points);
