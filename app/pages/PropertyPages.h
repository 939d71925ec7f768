#pragma once
// Where the explorer and the views get the page of a selected object.

#include "Lumo_Dialog/api/IPropertyPage.h"

#include <cstdint>
#include <memory>

// The page for the identity's kind; null for a kind without a page.
// `geometryUid` names the geometry a page of kind 25 shows.
std::unique_ptr<IPropertyPage> CreatePropertyPage(const SSelectionIdent& ident,
                                                  std::uint64_t geometryUid = 0);
