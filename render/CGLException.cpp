/*
 * Passes message, line and source file on to the base.
 */
#include "render/CGLException.h"

CGLException::CGLException(std::string message, int line, const char* sourceFile)
    : CExceptionBase(std::move(message), line, sourceFile)
{
}

CGLException::~CGLException() = default;
