/*
 * Deletes and copies the held mesh through the function pointers stored with it.
 */
#include "geometry/core/CTrirepAttachment.h"

CTrirepAttachment::~CTrirepAttachment()
{
    if (m_pTrirep)
        m_pfnDelete(m_pTrirep);
}

CAttachment* CTrirepAttachment::Clone() const
{
    return new CTrirepAttachment(m_pTrirep ? m_pfnCopy(*m_pTrirep) : nullptr, m_pfnDelete, m_pfnCopy);
}
