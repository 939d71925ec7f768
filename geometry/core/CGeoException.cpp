/*
 * Pairs an error message with the entity concerned.
 */
#include "geometry/core/CGeoException.h"

// The entity pointer is stored unchecked, null included.
CGeoException::CGeoException(CGeo* entity, const std::string& message)
    : CExceptionBase(message, -1, "???"), m_pGeo(entity)
{
}
