#pragma once
// The pictures of the 2D drawings (toolbar and explorer images, marks):
// PNG files compiled into the program or pictures the program draws itself,
// registered by number at start-up and decoded or drawn once, on first use. Like the other drawing resources they live
// until the process ends, so callers may keep the pointers. UI thread only.

#include "platform/gfx2d/CImage2D.h"

#include <cstddef>
#include <functional>

// Makes the PNG bytes (kept by the caller for the life of the process)
// known under the resource number; a number registered again is replaced
// (and decoded anew at its next use).
void RegisterPngResource(unsigned id, const unsigned char* bytes, std::size_t size);

// Makes a picture that the program draws under the resource number; it is
// drawn at its first use and kept as a decoded PNG is. A number registered
// again (drawn or PNG) is replaced.
void RegisterDrawnPicture(unsigned id, std::function<CImage2D()> draw);

// The decoded (or drawn) picture of the resource number; null when the
// number is not registered, its bytes are no PNG or its drawing is empty. A failure is not remembered, so a
// later registration can still succeed.
const CImage2D* GetCachedPngBitmap(unsigned id);
