#pragma once
// Thrown by the fixed memory pool when no slot is free.

#include "Lumo_Basic/exception/CExceptionBase.h"

class CMemoryAllocateException : public CExceptionBase {
public:
    CMemoryAllocateException(std::string message, int line, const char* sourceFile = "FixedMemoryPool");
};
