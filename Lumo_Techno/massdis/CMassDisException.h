#pragma once
// Failure of a mass-distribution derivation: 1 the brick matrix could not be
// built, 0 the spine-based reading failed.

#include "Lumo_Basic/exception/CExceptionBase.h"

class CMassDisException : public CExceptionBase {
public:
    CMassDisException(int code, int line) : CExceptionBase(std::string(), line, "Massenverteilung"), code(code) {}
    CMassDisException(const CMassDisException&) = default;
    CMassDisException& operator=(const CMassDisException&) = default;
    ~CMassDisException() override;

    int code;
};

#define THROW_MASSDIS(code) throw CMassDisException((code), __LINE__)
