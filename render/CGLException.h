#pragma once
// Failure of the shader build: compilation, linking or an include directive.
// The message names the shader source (and line, where the driver gave one).

#include "Lumo_Basic/exception/CExceptionBase.h"

class CGLException : public CExceptionBase {
public:
    explicit CGLException(std::string message, int line = -1, const char* sourceFile = nullptr);
    CGLException(const CGLException&) = default;
    CGLException& operator=(const CGLException&) = default;
    ~CGLException() override;
};
