#include "geometry/core/CWireframeAttachment.h"

CWireframeAttachment::~CWireframeAttachment()
{
    if (m_pWireframe)
        m_pfnDelete(m_pWireframe);
}

CAttachment* CWireframeAttachment::Clone() const
{
    return new CWireframeAttachment(m_pWireframe ? m_pfnCopy(*m_pWireframe) : nullptr, m_pfnDelete, m_pfnCopy);
}
