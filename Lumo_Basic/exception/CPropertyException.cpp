/*
 * Adds a detail text to the base exception; it is kept apart from the message, so what() does not
 * show it.
 */
#include "Lumo_Basic/exception/CPropertyException.h"

#include <utility>

CPropertyException::CPropertyException(std::string message, int line, std::string detail,
                                       const char* sourceFile)
    : CExceptionBase(std::move(message), line, sourceFile), m_detail(std::move(detail))
{
}
