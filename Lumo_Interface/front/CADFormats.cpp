/*
 * Pairs each file type with its reader and writer and enters the pairs in the two lookup tables.
 * The tables also fill themselves from these maps when first used, so registering again puts the
 * built-in functions back over any replacements.
 */
#include "Lumo_Interface/front/CADFormats.h"

#include "Lumo_Basic/util/FileType.h"
#include "Lumo_Interface/edx/EdxFormat.h"
#include "Lumo_Interface/vdafs/VDAFSFormat.h"

std::map<int, CADReaderFunction> BuiltInCADReaders()
{
    return {
        {CADFileType_EDX, ReadEdxForImport},   {CADFileType_IGES, ReadIGESForImport},
        {CADFileType_VDAFS, ReadVDAFSForImport}, {CADFileType_STL, ReadSTLForImport},
        {CADFileType_STP, ReadSTEPForImport},  {CADFileType_STEP, ReadSTEPForImport},
    };
}

std::map<int, CADWriterFunction> BuiltInCADWriters()
{
    return {
        {CADFileType_EDX, WriteEdxForExport},     {CADFileType_IGES, WriteIGESForExport},
        {CADFileType_VDAFS, WriteVDAFSForExport}, {CADFileType_STL, WriteSTLForExport},
        {CADFileType_STP, WriteSTEPForExport},    {CADFileType_STEP, WriteSTEPForExport},
    };
}

void RegisterCADFormats()
{
    // The map is built anew for this loop, so moving its functions out takes nothing from later
    // callers.
    for (auto& [type, reader] : BuiltInCADReaders())
        RegisterCADReader(type, std::move(reader));
    for (auto& [type, writer] : BuiltInCADWriters())
        RegisterCADWriter(type, std::move(writer));
    InstallEdxGeometryDump();
}
