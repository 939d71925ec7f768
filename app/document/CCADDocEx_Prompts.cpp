// The commands that ask the user for files first.
#include "app/document/CCADDocEx.h"

#include "Lumo_Basic/host/AppProfile.h"
#include "Lumo_Basic/host/FilePrompt.h"
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/util/FileType.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADImport.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "app/document/ImportMessages.h"
#include "geometry/core/CGroupArray.h"

#include <filesystem>

namespace {

constexpr char kCadFilter[] =
    "All Supported Formats|*.edx;*.igs;*.vda;*.stl;*.stp;*.step|Euklid Files (*.edx)|*.edx|IGES Files "
    "(*.igs)|*.igs|VDAFS Files (*.vda)|*.vda|Stereolithographie Files (*.stl)|*.stl|STEP Files (*.step, "
    "*.stp)|*.step;*.stp||";
constexpr char kCurveFilter[] = "Mass distribution file (*.mas)|*.mas|Text file (*.txt)|*.txt|All files (*.*)|*.*||";
constexpr char kIgesFilter[] = "IGES Files (*.igs)|*.igs||";
constexpr int kAborted = 8;

// The file type of a chosen path: by its extension, else the filter entry
// (the entries after "All Supported Formats" are the types 1 to 5).
int ChosenType(const std::string& path, int filterIndex)
{
    const int byExtension = FileTypeFromExtension(GetFileExtension(path));
    return byExtension != 0 ? byExtension : (filterIndex > 1 ? filterIndex - 1 : 0);
}

bool Ask(SFilePromptRequest request, SFilePromptResult& result)
{
    return PromptFileName(request, result) && !result.paths.empty();
}

// The CAD dialogs start where the user chose a CAD file last, with the file
// type chosen then, in this session or an earlier one.
constexpr char kSettingsSection[] = "Settings";
constexpr char kCadFormatKey[] = "CAD Format";
constexpr char kCadFolderKey[] = "CAD directory";

void RecallCadChoice(SFilePromptRequest& request)
{
    request.filterIndex = GetProfileInt(kSettingsSection, kCadFormatKey, 1);
    request.folder = GetProfileString(kSettingsSection, kCadFolderKey);
}

void KeepCadChoice(const SFilePromptResult& result)
{
    if (result.paths.empty())
        return;
    WriteProfileString(kSettingsSection, kCadFolderKey, std::filesystem::path(result.paths.front()).parent_path().string());
    if (result.filterIndex > 0)
        WriteProfileInt(kSettingsSection, kCadFormatKey, result.filterIndex);
}

// The folder of the project's file; empty while it has none.
std::string ProjectFolder(const CCADDocEx& doc)
{
    return doc.GetPathName().empty() ? std::string()
                                     : std::filesystem::path(doc.GetPathName()).parent_path().string();
}

// Where the export dialogs start: the project's folder; for a project
// never saved, the folder the last export of this session went to (else
// the prompt's own choice, the user's documents).
std::string& LastExportFolder()
{
    static std::string folder; // UI thread only
    return folder;
}

std::string ExportFolder(const CCADDocEx& doc)
{
    const std::string folder = ProjectFolder(doc);
    return folder.empty() ? LastExportFolder() : folder;
}

// The file an export writes, asked of the user; a cancel is reported.
bool AskExportFile(const CCADDocEx& doc, const char* filter, const char* title, SFilePromptResult& result)
{
    SFilePromptRequest request;
    request.open = false;
    request.filter = filter;
    request.title = title;
    request.folder = ExportFolder(doc);
    if (!Ask(request, result)) {
        ReportCADFileError(kAborted, "NN");
        return false;
    }
    LastExportFolder() = std::filesystem::path(result.paths.front()).parent_path().string();
    return true;
}

} // namespace

bool CCADDocEx::OnImportCAD()
{
    SFilePromptRequest request;
    request.filter = kCadFilter;
    request.title = "Import CAD-Geometry";
    request.checkBoxText = "Replace existing geometry";
    request.checkBoxChecked = true;
    RecallCadChoice(request);
    SFilePromptResult result;
    result.checkBox = request.checkBoxChecked; // a prompt without the box leaves it as offered
    if (!Ask(request, result)) {
        ReportCADFileError(kAborted, "NN");
        return false;
    }
    KeepCadChoice(result);
    return ImportCAD(result.paths.front(), ChosenType(result.paths.front(), result.filterIndex), result.checkBox);
}

bool CCADDocEx::OnImportCurves()
{
    SFilePromptRequest request;
    request.multiple = true;
    request.filter = kCurveFilter;
    request.title = "Import Mass Distribution";
    SFilePromptResult result;
    return Ask(request, result) && ImportCurves(result.paths) > 0;
}

bool CCADDocEx::OnExportSelectedCurve()
{
    int selected = 0;
    std::string name;
    {
        CCPOwnerGuard lock(this);
        if (!m_massDistribution)
            return false;
        CMasListArray& curves = m_massDistribution->GetCurves();
        selected = curves.GetSelectedId();
        const int index = curves.IndexOfId(selected);
        if (index < 0)
            return false;
        name = curves[index].GetName();
    }
    SFilePromptRequest request;
    request.open = false;
    request.filter = kCurveFilter;
    request.title = "Export Mass Distribution";
    request.fileName = name;
    SFilePromptResult result;
    return Ask(request, result) && ExportCurve(selected, result.paths.front());
}

bool CCADDocEx::SelectCADFilesForMassDistribution(CGroupArray& group)
{
    SFilePromptRequest request;
    request.multiple = true;
    request.filter = kCadFilter;
    request.title = "Import CAD-Geometry";
    RecallCadChoice(request);
    if (const std::string folder = ProjectFolder(*this); !folder.empty())
        request.folder = folder;
    SFilePromptResult result;
    if (!Ask(request, result))
        return false;
    KeepCadChoice(result);
    // Every file a part of its own, named after the file: its curve is.
    // The chosen files are derived together or not at all.
    for (const std::string& path : result.paths) {
        const int type = FileTypeFromExtension(GetFileExtension(path));
        CADFileMessages log;
        CGeo* read = nullptr;
        if (type == 0 || !ImportCADFile(path, type, read, log) || !read) {
            delete read;
            WriteOutput(OUTPUT_PROJECT, "File " + GetFileNameFromPath(path) +
                                            " could not be read: no mass distribution was derived.");
            return false;
        }
        auto part = std::make_unique<CGroupArray>(GetFileNameFromPath(path));
        part->GetMembers().push_back(read);
        group.GetMembers().push_back(part.release());
    }
    return true;
}

bool CCADDocEx::OnExport3D()
{
    SFilePromptResult result;
    if (!AskExportFile(*this, kCadFilter, "Export roller products and roll geometries.", result))
        return false;
    return Export3D(result.paths.front(), ChosenType(result.paths.front(), result.filterIndex));
}

bool CCADDocEx::OnExport2DIges()
{
    SFilePromptResult result;
    return AskExportFile(*this, kIgesFilter, "Export 2D drawing", result) && Export2DIges(result.paths.front());
}
