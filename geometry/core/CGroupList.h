#pragma once
// The legacy list of entities: a name and an owning list. It only deletes
// its entries and stores them; every other operation is the entity default,
// so it answers type 0 and does not search or forward anything.

#include "geometry/core/CGeo.h"

#include <list>
#include <string>

class CGroupList : public CGeo {
    KS_DECLARE_DYNCREATE(CGroupList)

public:
    CGroupList() = default;
    CGroupList(const CGroupList&) = delete;
    CGroupList& operator=(const CGroupList&) = delete;
    ~CGroupList() override;

    // The list owns its entries.
    std::list<CGeo*>& GetList() { return m_list; }
    const std::list<CGeo*>& GetList() const { return m_list; }
    const std::string& GetListName() const { return m_name; }
    void SetListName(const std::string& name) { m_name = name; }

    // The name, then the entries (class name and data each).
    void Serialize(CObjectArchive& ar) override;

private:
    std::list<CGeo*> m_list;
    std::string m_name;
};
