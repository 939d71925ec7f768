/*
 * Maps resource numbers to pictures that are produced lazily. Registering stores only a source,
 * either PNG bytes or a drawing function, and drops any picture made from an earlier source. The
 * first lookup turns the source into a picture, and later lookups return that same object.
 */
#include "platform/gfx2d/PictureCache.h"

#include <memory>
#include <unordered_map>

namespace {

struct SPngResource {
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
    // When set, this wins over the bytes at lookup, so each registration has to clear the source
    // it does not use.
    std::function<CImage2D()> draw; // instead of the bytes
    std::unique_ptr<CImage2D> picture; // decoded or drawn on first use
};

std::unordered_map<unsigned, SPngResource>& Resources()
{
    // Never destroyed: pointers handed out stay valid through the exit.
    static auto* resources = new std::unordered_map<unsigned, SPngResource>;
    return *resources;
}

} // namespace

void RegisterPngResource(unsigned id, const unsigned char* bytes, std::size_t size)
{
    SPngResource& r = Resources()[id];
    r.bytes = bytes;
    r.size = size;
    r.draw = nullptr;
    r.picture.reset();
}

void RegisterDrawnPicture(unsigned id, std::function<CImage2D()> draw)
{
    SPngResource& r = Resources()[id];
    r.bytes = nullptr;
    r.size = 0;
    r.draw = std::move(draw);
    r.picture.reset();
}

const CImage2D* GetCachedPngBitmap(unsigned id)
{
    auto it = Resources().find(id);
    if (it == Resources().end())
        return nullptr;
    SPngResource& r = it->second;
    if (!r.picture) {
        // A failed decode or an empty drawing leaves the picture unset, so the next lookup runs
        // the source again.
        CImage2D decoded = r.draw ? r.draw() : CImage2D::LoadPng(r.bytes, r.size);
        if (!decoded.IsValid())
            return nullptr;
        r.picture = std::make_unique<CImage2D>(std::move(decoded));
    }
    return r.picture.get();
}
