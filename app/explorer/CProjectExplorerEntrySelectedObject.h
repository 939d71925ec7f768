#pragma once
// A leaf entry whose object has a page, and the base of every entry with a page.

#include "app/explorer/CProjectExplorerEntry.h"

#include <cstdint>

class CProjectExplorerEntrySelectedObject : public CProjectExplorerEntry {
public:
    using CProjectExplorerEntry::CProjectExplorerEntry;
    bool OnSelect(int reserved) override;

protected:
    // For kinds whose page the entry makes itself (11, 15, 30, 35): whether to
    // ask for the page with the entry's identity.
    virtual bool CreateSelectedObject() const { return false; }
    // Whether the entry's object still exists; a click on an entry whose
    // object was deleted meanwhile shows nothing.
    virtual bool ObjectExists() const { return true; }
    // The geometry UID a page of kind 25 is given.
    virtual std::uint64_t PageGeometryUid() const { return 0; }
};
