#pragma once
// The process-wide id counter. Profiles, curves, documents, explorer entries,
// plans, dimensions and polygon corners all draw from this one counter, so an
// id is unique across kinds for the lifetime of the process. No file stores ids.

#include <cstdint>

// Draws the next id: an atomic fetch-and-add that returns the value before the
// increment. The first id drawn is 5. Callable from any thread.
int32_t DrawGlobalId();
