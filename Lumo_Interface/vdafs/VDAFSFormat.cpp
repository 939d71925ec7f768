/*
 * Joins the front end's import and export calls to CVDAFile, which does the reading and writing.
 */
#include "Lumo_Interface/vdafs/VDAFSFormat.h"

#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/vdafs/CVDAFile.h"

#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/profiles/SExportProfiles.h"
#include "Lumo_Basic/util/FileType.h"
#include "geometry/core/CGroupArray.h"

CGroupArray* ImportVDAFSFile(const std::string& path)
{
    // Stays null if Read delivers no group, and the caller receives that null.
    CGroupArray* result = nullptr;
    CVDAFile file(path);
    file.Read(&result);
    return result;
}

void ReadVDAFSForImport(const std::string& path, CGeo** out)
{
    if (!out) return;
    *out = ImportVDAFSFile(path);
}

bool ExportVDAFSFile(const CGeo* geometry, const std::string& path)
{
    if (!geometry) {
        // Checked here because CVDAFile::Write accepts null and would produce a file with an empty
        // set.
        CurrentCADFileMessages().Add(path, CADMsg_GeometryEmpty, -1);
        return false;
    }
    const lumo::S3DExportProfile& profile = Get3DExportProfiles().GetCurrent();
    CVDAFile file(path);
    file.SetExportPrecision(profile.precision, profile.decimalPoint);
    return file.Write(geometry);
}
