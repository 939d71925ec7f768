// The legacy entity list.

#include "geometry/core/CGroupList.h"

#include "geometry/core/CGroupArray.h"
#include "platform/CObjectArchive.h"

#include <utility>

KS_IMPLEMENT_DYNCREATE(CGroupList, CGeo)

CGroupList::~CGroupList()
{
    for (CGeo* e : m_list)
        delete e;
}

void CGroupList::Serialize(CObjectArchive& ar)
{
    // The entries travel exactly as a group's members do.
    CGroupArray carrier(m_name);
    if (ar.IsStoring()) {
        // The carrier only borrows the entries and would delete them with itself, so it is
        // released whether Serialize returns or throws.
        for (CGeo* e : m_list)
            carrier.Add(e);
        try {
            carrier.Serialize(ar);
        } catch (...) {
            carrier.ReleaseAll();
            throw;
        }
        carrier.ReleaseAll();
        return;
    }
    carrier.Serialize(ar);
    // The old entries go only after the read has succeeded, so an exception leaves the list as it
    // was.
    for (CGeo* e : m_list)
        delete e;
    m_list.clear();
    for (CGeo* e : carrier.GetMembers())
        if (e)
            m_list.push_back(e);
    carrier.ReleaseAll();
    m_name = carrier.GetName();
}
