/*
 * Passes its arguments on to CExceptionBase and adds no state.
 */
#include "Lumo_Basic/exception/CMemoryAllocateException.h"

#include <utility>

CMemoryAllocateException::CMemoryAllocateException(std::string message, int line, const char* sourceFile)
    : CExceptionBase(std::move(message), line, sourceFile)
{
}
