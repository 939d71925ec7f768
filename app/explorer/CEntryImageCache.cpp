/*
 * Gives picture ids small consecutive indices and fetches the pictures themselves from the picture
 * cache at each request.
 */
#include "app/explorer/CEntryImageCache.h"

#include "platform/gfx2d/PictureCache.h"

int CEntryImageCache::GetImageIndex(unsigned id)
{
    if (const auto it = m_indexOf.find(id); it != m_indexOf.end())
        return it->second;
    if (!GetCachedPngBitmap(id))
        return -1;
    // The next free slot becomes the index: with two ids already stored, a new one gets 2.
    const int index = static_cast<int>(m_ids.size());
    m_ids.push_back(id);
    m_indexOf.emplace(id, index);
    return index;
}

const CImage2D* CEntryImageCache::GetImage(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_ids.size()))
        return nullptr;
    return GetCachedPngBitmap(m_ids[static_cast<size_t>(index)]);
}

const CImage2D* CEntryImageCache::GetPicture(unsigned id)
{
    return GetImage(GetImageIndex(id));
}
