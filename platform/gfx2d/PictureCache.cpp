#include "platform/gfx2d/PictureCache.h"

#include <memory>
#include <unordered_map>

namespace {

struct SPngResource {
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
    std::unique_ptr<CImage2D> picture; // decoded on first use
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
    r.picture.reset();
}

const CImage2D* GetCachedPngBitmap(unsigned id)
{
    auto it = Resources().find(id);
    if (it == Resources().end())
        return nullptr;
    SPngResource& r = it->second;
    if (!r.picture) {
        CImage2D decoded = CImage2D::LoadPng(r.bytes, r.size);
        if (!decoded.IsValid())
            return nullptr;
        r.picture = std::make_unique<CImage2D>(std::move(decoded));
    }
    return r.picture.get();
}
