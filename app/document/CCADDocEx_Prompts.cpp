// The commands that ask the user for files first.
#include "app/document/CCADDocEx.h"

#include "Lumo_Basic/host/FilePrompt.h"
#include "Lumo_Basic/util/FileType.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADImport.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "app/document/ImportMessages.h"
#include "geometry/core/CGroupArray.h"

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

} // namespace

bool CCADDocEx::OnImportCAD()
{
    SFilePromptRequest request;
    request.filter = kCadFilter;
    request.title = "Import CAD-Geometry";
    request.checkBoxText = "Replace existing geometry";
    request.checkBoxChecked = true;
    SFilePromptResult result;
    result.checkBox = request.checkBoxChecked; // a prompt without the box leaves it as offered
    if (!Ask(request, result)) {
        ReportCADFileError(kAborted, "NN");
        return false;
    }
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

bool CCADDocEx::OnDeriveFromFiles()
{
    SFilePromptRequest request;
    request.multiple = true;
    request.filter = kCadFilter;
    request.title = "Import CAD-Geometry";
    SFilePromptResult result;
    if (!Ask(request, result))
        return false;
    // Every file a part of its own. The chosen files are derived together
    // or not at all: a file that cannot be read ends the command.
    CGroupArray parts;
    for (const std::string& path : result.paths) {
        const int type = FileTypeFromExtension(GetFileExtension(path));
        CADFileMessages log;
        CGeo* read = nullptr;
        if (type == 0 || !ImportCADFile(path, type, read, log) || !read) {
            delete read;
            return false;
        }
        auto part = std::make_unique<CGroupArray>(GetFileNameFromPath(path));
        part->GetMembers().push_back(read);
        parts.GetMembers().push_back(part.release());
    }
    return !DeriveMassDistribution(&parts).empty();
}

bool CCADDocEx::OnExport3D()
{
    SFilePromptRequest request;
    request.open = false;
    request.filter = kCadFilter;
    request.title = "Export roller products and roll geometries.";
    SFilePromptResult result;
    if (!Ask(request, result)) {
        ReportCADFileError(kAborted, "NN");
        return false;
    }
    return Export3D(result.paths.front(), ChosenType(result.paths.front(), result.filterIndex));
}

bool CCADDocEx::OnExport2DIges()
{
    SFilePromptRequest request;
    request.open = false;
    request.filter = kIgesFilter;
    request.title = "Export 2D drawing";
    SFilePromptResult result;
    if (!Ask(request, result)) {
        ReportCADFileError(kAborted, "NN");
        return false;
    }
    return Export2DIges(result.paths.front());
}
