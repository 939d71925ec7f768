#pragma once
// A STEP file: reads an ISO 10303-21 file into a new geometry group.
//
// Every failure of the read is a CSTEPException; nothing goes to the CAD
// file message log.

#include "Lumo_Interface/step/CP21Scanner.h"
#include "Lumo_Interface/step/STEPEntityRegistry.h"

#include <string>

class CGeo;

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

    // The handlers to evaluate with; null (the default) takes the
    // process-wide registry.
    void SetRegistry(const CSTEPEntityRegistry* registry) { m_registry = registry; }

    const std::string& GetPath() const { return m_path; }

private:
    std::string m_path;
    CP21Scanner m_scanner;
    const CSTEPEntityRegistry* m_registry = nullptr;
};
