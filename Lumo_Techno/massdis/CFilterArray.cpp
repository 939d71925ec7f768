/*
 * Keeps a curve's filters in a list, passes the curve's points through them and stores them as the
 * elements of one node array. Reading appends to the list, so a caller who wants the stored
 * filters alone empties it first.
 */
#include "Lumo_Techno/massdis/CFilterArray.h"

#include "Lumo_Basic/serialize/CArchiveNode.h"

KS_IMPLEMENT_DYNCREATE(CFilterArray, CObject)

int CFilterArray::Add(const CFilter& filter)
{
    m_filters.push_back(filter);
    return GetSize() - 1;
}

bool CFilterArray::RemoveAt(int index)
{
    if (index < 0 || index >= GetSize())
        return false;
    m_filters.erase(m_filters.begin() + index);
    return true;
}

void CFilterArray::Apply(CPoint2DArray& points) const
{
    // Order counts: y = 5 through 2 * y and then y + 10 gives 20, the other way round 30.
    for (const CFilter& f : m_filters)
        f.Apply(points);
}

void CFilterArray::WriteText(CArchiveNode& curveNode) const
{
    if (m_filters.empty())
        return;
    CArchiveNodeArray elements(m_filters.size());
    for (std::size_t i = 0; i < m_filters.size(); ++i)
        m_filters[i].WriteNode(elements[i]);
    curveNode.SetValue("filterarray", CArchiveValue::NodeArray(std::move(elements)));
}

void CFilterArray::ReadText(const CArchiveNode& curveNode)
{
    const CArchiveNodeArray* elements = curveNode.GetNodeArray("filterarray");
    if (!elements)
        return;
    for (const CArchiveNode& element : *elements) {
        CFilter f;
        f.ReadNode(element);
        m_filters.push_back(f);
    }
}
