/*
 * Stores the message and the place of a throw; what() and the base GetMessage both answer from the
 * same text.
 */
#include "Lumo_Basic/exception/CExceptionBase.h"

#include <utility>

// A null source file becomes an empty string; otherwise only the pointer is kept.
CExceptionBase::CExceptionBase(std::string message, int line, const char* sourceFile)
    : m_message(std::move(message)), m_line(line), m_sourceFile(sourceFile ? sourceFile : "")
{
}

CExceptionBase::~CExceptionBase() = default;

const char* CExceptionBase::what() const noexcept
{
    return m_message.c_str();
}

std::string CExceptionBase::GetMessage() const
{
    return m_message;
}
