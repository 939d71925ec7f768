#include "Lumo_Interface/front/CADExport.h"

#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/util/FileType.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADWriterRegistry.h"

#include "geometry/core/CGroupArray.h"

#include <exception>

void ExportCADFile(const CGroupArray* group, const std::string& path, int type, CADFileMessages& log)
{
    CScopedCADFileMessages scoped(log);
    log.Clear();
    if (!group) {
        log.Add(path, CADMsg_GeometryEmpty, -1);
        return;
    }
    if (type < CADFileType_EDX || type > CADFileType_STEP)
        return; // not a CAD format
    const CADWriterFunction writer = FindCADWriter(type);
    if (!writer) {
        log.Add(path, CADMsg_AmbiguousFormat); // no writer for this format yet
        return;
    }
    const lumo::S3DExportProfile profile = Get3DExportProfiles().GetCurrent();
    try {
        writer(*group, path, profile);
    } catch (const std::exception& e) {
        // Writers report through the log; anything else (lack of memory) is
        // an unknown error of this file.
        log.Add(path, CADMsg_UnknownFileError);
        WriteLog(LOG_SEVERE, std::string("Export of ") + path + " failed: " + e.what());
    }
}

void ExportCADFile(const CGroupArray* group, const std::string& path, int type)
{
    ExportCADFile(group, path, type, CurrentCADFileMessages());
}
