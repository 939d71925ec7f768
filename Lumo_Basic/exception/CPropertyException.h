#pragma once
// Error of the animatable properties (a value that a property cannot take).

#include "Lumo_Basic/exception/CExceptionBase.h"

class CPropertyException : public CExceptionBase {
public:
    CPropertyException(std::string message, int line, std::string detail, const char* sourceFile = "property");

    const std::string& GetDetail() const { return m_detail; }

private:
    std::string m_detail;
};
