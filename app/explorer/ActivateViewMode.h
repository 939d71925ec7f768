#pragma once
// What an entry's Activate does: a view of the entry's document is brought
// into the view mode that shows the entry's object.

#include <cstdint>

// Brings a view of the document into `mode`; when it shows that mode already
// it is laid out again (`full`) or only redrawn.
void ActivateViewMode(std::uint32_t documentId, std::int32_t mode, bool full);
