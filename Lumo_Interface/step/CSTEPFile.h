#pragma once
// A STEP file: reads an ISO 10303-21 file into a new geometry group, or
// writes a geometry group as one product with one solid.
//
// Every failure of the read or the write is a CSTEPException; nothing goes
// to the CAD file message log.

#include "Lumo_Interface/step/CP21Scanner.h"
#include "Lumo_Interface/step/STEPEntityRegistry.h"

#include <string>

class CGeo;
class CGroupArray;

class CSTEPFile {
public:
    // path: UTF-8, as the caller gave it.
    explicit CSTEPFile(std::string path);
    CSTEPFile(const CSTEPFile&) = delete;
    CSTEPFile& operator=(const CSTEPFile&) = delete;
    ~CSTEPFile();

    // Reads the file. On success *out receives a new CGroupArray owned by
    // the caller, named after the product (or the file); when the model
    // holds no geometry group *out is left unchanged. Throws CSTEPException.
    void Read(CGeo** out);

    // Writes the group's surfaces as faces of one solid under the AP214
    // schema. The file is built in memory and replaces the target only when
    // complete; a target that cannot be written throws and leaves the old
    // file as it was. The group is only read.
    bool Write(const CGroupArray& group);

    // The handlers to evaluate with; null (the default) takes the
    // process-wide registry.
    void SetRegistry(const CSTEPEntityRegistry* registry) { m_registry = registry; }

    const std::string& GetPath() const { return m_path; }

private:
    std::string m_path;
    CP21Scanner m_scanner;
    const CSTEPEntityRegistry* m_registry = nullptr;
};
