#pragma once
// Imports a CAD file through the front end and hands back its group; the
// tests of exports and format copies compare such groups.
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADImport.h"
#include "geometry/core/CGroupArray.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace importtest {

// Null when the file gives no group; a fatal log entry fails the test.
inline std::unique_ptr<CGroupArray> ImportGroup(const std::string& path)
{
    CADFileMessages log;
    CGeo* out = nullptr;
    ImportCADFile(path, 0, out, log);
    EXPECT_LT(log.FirstFatalIndex(), 0) << path;
    auto* group = dynamic_cast<CGroupArray*>(out);
    if (!group)
        delete out;
    return std::unique_ptr<CGroupArray>(group);
}

} // namespace importtest
