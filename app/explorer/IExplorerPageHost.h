#pragma once
// The seam between the explorer and the properties pane. An entry that is
// selected asks for its object's page through this interface; the host (the
// properties pane) builds the page for the identity's kind and shows it, or
// keeps the page it shows when that page is for the same object.

#include "Lumo_Basic/host/SSelectionIdent.h"

#include <cstdint>

struct SExplorerPageRequest {
    // The page's identity: a copy of the entry's (same serial), or for the
    // settings pages of kinds 3 to 6 an identity of their own.
    SSelectionIdent ident;
    // For the selected-geometries page (kind 25): the UID of the document's
    // geometry group; 0 otherwise or when the group is missing.
    std::uint64_t geometryUid = 0;
};

class IExplorerPageHost {
public:
    virtual ~IExplorerPageHost() = default;
    // Builds and shows the page; false when the host made no page or kept
    // the page it shows.
    virtual bool ShowPage(const SExplorerPageRequest& request) = 0;
    // The identity of the page shown; null when no page is shown.
    virtual const SSelectionIdent* GetShownIdent() const = 0;
    // Reads the shown page's values from the model again.
    virtual void RefreshShownPage() = 0;
    // Takes the shown page down (before its object is destroyed).
    virtual void ClearPage() = 0;
};
