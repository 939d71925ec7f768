// The start-up registration of the CAD formats: after it every format the
// program offers has its reader and its writer, whatever was entered before.
#include "Lumo_Interface/front/CADFormats.h"

#include "Lumo_Basic/util/FileType.h"

#include <gtest/gtest.h>

TEST(CADFormats, StartUpEntersEveryReaderAndWriter)
{
    const int formats[] = {CADFileType_EDX, CADFileType_IGES, CADFileType_VDAFS,
                           CADFileType_STL, CADFileType_STP,  CADFileType_STEP};
    // A table emptied (or changed by a test) before start-up.
    for (int type : formats) {
        RegisterCADReader(type, {});
        RegisterCADWriter(type, {});
    }
    RegisterCADFormats();
    for (int type : formats) {
        EXPECT_TRUE(bool(FindCADReader(type))) << type;
        EXPECT_TRUE(bool(FindCADWriter(type))) << type;
    }
    for (int type : {int(CADFileType_None), int(CADFileType_Brinmar), int(CADFileType_Spreadsheet),
                     int(CADFileType_CSV)}) {
        EXPECT_FALSE(bool(FindCADReader(type))) << type;
        EXPECT_FALSE(bool(FindCADWriter(type))) << type;
    }
}
