#pragma once
// The node tree of a project file (".kpf"): the root holds "header",
// "calibration", "massdistribution" and "2DDrawing" and no values, and
// "cadgeometry" when the project has a part from a file (ProjectGeometry.h)
// and "sketcher" (the sketched contour, SRoundedProfile), both written by the
// document. The document builds it under its plan lock and
// hands it to the archive; the reader fills a fresh plan, mass distribution
// and layout from a loaded tree.

#include <cstdint>
#include <string>

class CArchiveNode;
class CKaliberplan;
class CMassenverteilung;
struct TemplateLayout;

struct SProjectHeader {
    bool present = false;
    std::string software;
    std::string productVersion;
};

// The header the program writes: identification, software, version,
// copyright, the path saved under and the save time (seconds since 1970).
void WriteProjectHeader(CArchiveNode& root, const std::string& projectPath, int64_t saveTime);

// Adds the four nodes; a missing plan or mass distribution leaves its node empty.
void WriteProjectTree(CArchiveNode& root, const std::string& projectPath, int64_t saveTime, const CKaliberplan* plan,
                      const CMassenverteilung* massDistribution, const TemplateLayout& layout);

// Reads a loaded tree into the parts. The header is looked at, never
// checked: a file of another program or version reads like our own. A
// missing node leaves its part as it was (an empty curve list, the default
// layout). Throws what the part readers throw.
SProjectHeader ReadProjectTree(const CArchiveNode& root, CKaliberplan& plan, CMassenverteilung& massDistribution,
                               TemplateLayout& layout);
