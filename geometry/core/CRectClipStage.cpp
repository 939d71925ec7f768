/*
 * Clips a polygon against one rectangle side per stage, without storing the polygon between
 * stages. Each point is tested against the stage's limit, and the surviving points and computed
 * crossings go to the next stage or to the output list. What a stage emits for a point also
 * depends on the point before it, so it keeps state between calls and needs Flush after the last
 * point.
 */
#include "geometry/core/CRectClipStage.h"

#include "geometry/core/CVertexArray.h"

CRectClipStage::CRectClipStage(Side side, double limit, CRectClipStage* next)
    : m_side(side), m_limit(limit), m_next(next)
{
}

CRectClipStage::CRectClipStage(Side side, double limit, std::vector<CVertex>* output)
    : m_side(side), m_limit(limit), m_output(output)
{
}

CRectClipStage::CRectClipStage(Side side, double limit, CVertexArray* output)
    : m_side(side), m_limit(limit), m_output(output ? &output->Points() : nullptr)
{
}

void CRectClipStage::Process(const CVertex& p)
{
    switch (m_side) {
    case MaxX: ClipMaxX(p); break;
    case MaxY: ClipMaxY(p); break;
    case MinX: ClipMinX(p); break;
    case MinY: ClipMinY(p); break;
    }
}

void CRectClipStage::Clip(const CVertex& p, bool inside)
{
    // The first point is only remembered here; it is passed on, if inside, when Flush feeds it in
    // again.
    if (m_firstPending) {
        m_first = p;
        m_firstPending = false;
    } else if (inside) {
        if (!m_previousInside) {
            Pass(Crossing(m_previous, p));
            m_clipped = true;
        }
        Pass(p);
    } else if (m_previousInside) {
        Pass(Crossing(m_previous, p));
        m_clipped = true;
    }
    m_previous = p;
    m_previousInside = inside;
}

void CRectClipStage::Pass(const CVertex& p)
{
    if (m_next)
        m_next->Process(p);
    else if (m_output)
        m_output->push_back(p);
}

CVertex CRectClipStage::Crossing(const CVertex& q, const CVertex& p) const
{
    CVertex c(0.0, 0.0, q.z);
    if (m_side == MaxX || m_side == MinX) {
        c.x = m_limit;
        if (q.y == p.y || q.x == p.x) {
            c.y = q.y;
        } else {
            // With limit 10, q = (8, 0) and p = (12, 4), f is 0.5 and the crossing is (10, 2).
            const double f = (m_limit - q.x) / (p.x - q.x);
            c.y = (1.0 - f) * q.y + f * p.y;
        }
    } else {
        c.y = m_limit;
        if (q.x == p.x) {
            c.x = q.x;
        } else {
            const double f = (m_limit - q.y) / (p.y - q.y);
            c.x = (1.0 - f) * q.x + f * p.x;
        }
    }
    return c;
}

bool CRectClipStage::Flush()
{
    // Each stage closes its polygon after the stages before it have fed it
    // everything, their closing edges included.
    for (CRectClipStage* s = this; s; s = s->m_next)
        if (!s->m_firstPending)
            s->Process(s->m_first);
    bool clipped = false;
    std::vector<CRectClipStage*> chain;
    for (CRectClipStage* s = this; s; s = s->m_next)
        chain.push_back(s);
    // Walking from the last stage back leaves in each stage whether it or a later one clipped, so
    // the first holds the answer for the chain.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        clipped = clipped || (*it)->m_clipped;
        (*it)->m_clipped = clipped;
    }
    return clipped;
}
