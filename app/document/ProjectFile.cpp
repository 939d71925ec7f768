/*
 * Turns a project's parts into the archive tree and back. Writing puts the header first, then has
 * plan, mass distribution and layout add their content; reading visits the parts in the same order
 * and returns a few header values. Plan and mass distribution are handed the root, while the
 * layout is handed its own drawing node, so only the layout's node is looked up here.
 */
#include "app/document/ProjectFile.h"

#include <algorithm>

#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Basic/strings/VersionInfo.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "drawing/layout/TemplateLayout.h"

namespace {

constexpr char kHeader[] = "header";
constexpr char kDrawing[] = "2DDrawing";
constexpr char kCopyright[] = "Copyright (c) the Kestrova developers";

} // namespace

void WriteProjectHeader(CArchiveNode& root, const std::string& projectPath, int64_t saveTime)
{
    CArchiveNode& header = root.AddChild(kHeader);
    header.SetString("identification", "KT");
    header.SetString("software", GetVersionInfoString("ProductName"));
    std::string version = GetVersionInfoString("ProductVersion");
    std::replace(version.begin(), version.end(), ',', '.');
    header.SetString("ProductVersion", version);
    header.SetString("copyright", kCopyright);
    // Holds the path just as the caller passes it, not a bare project name.
    header.SetString("projectname", projectPath);
    header.SetTime("createtime", saveTime);
}

void WriteProjectTree(CArchiveNode& root, const std::string& projectPath, int64_t saveTime, const CKaliberplan* plan,
                      const CMassenverteilung* massDistribution, const TemplateLayout& layout)
{
    WriteProjectHeader(root, projectPath, saveTime);
    if (plan)
        plan->WriteText(root);
    else
        root.AddChild("calibration");
    if (massDistribution)
        massDistribution->WriteText(root);
    else
        root.AddChild("massdistribution");
    layout.Save(root.AddChild(kDrawing));
}

SProjectHeader ReadProjectTree(const CArchiveNode& root, CKaliberplan& plan, CMassenverteilung& massDistribution,
                               TemplateLayout& layout)
{
    SProjectHeader header;
    if (const CArchiveNode* node = root.GetChild(kHeader)) {
        header.present = true;
        header.productVersion = node->GetString("ProductVersion", "");
        header.software = node->GetString("software", "");
    }
    // Runs whether or not a header was found; both parts look for their content under the root
    // themselves.
    plan.ReadText(root);
    massDistribution.ReadText(root);
    if (const CArchiveNode* drawing = root.GetChild(kDrawing))
        layout.Load(*drawing);
    return header;
}
