/*
 * Answers questions about the drawn frame from copies in main memory: which object is at a pixel,
 * which iso value is there, and whether an iso value lies in a range. Both copies are filled on
 * the first query that needs them and keep the bottom-up rows of GL. The pick copy comes straight
 * from its texture. The iso copy comes from a pixel pack buffer and needs m_isoValuesRead to be
 * set first.
 */
#include <epoxy/gl.h>

#include "render/CGLRenderContext.h"

#include "render/CGLDeletable.h"

#include <algorithm>
#include <cstring>

SPickRecord CGLRenderContext::ReadPickRecordAt(int x, int y)
{
    // Client rows count from the top (0 is the top row), texture rows from
    // the bottom: client row y is texture row height - 1 - y.
    if (x < 0 || x >= m_width || y < 0 || y >= m_height)
        return {};
    // Only an empty cache triggers a read, so a cache left filled goes on answering with the old
    // pixels.
    if (m_pickCache.empty()) {
        if (!GLReady())
            return {};
        // One read of the whole target per frame, at the first pick.
        m_pickCache.resize(static_cast<size_t>(m_width) * static_cast<size_t>(m_height));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_textures[TEXTURE_PICK].name);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA_INTEGER, GL_UNSIGNED_INT, m_pickCache.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // In an 800 x 600 target the client point (10, 0) is row 599, index 479210.
    const int row = m_height - 1 - y;
    return m_pickCache[static_cast<size_t>(row) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
}

uint64_t CGLRenderContext::ReadPickAt(int x, int y)
{
    const SPickRecord r = ReadPickRecordAt(x, y);
    // The cast precedes the shift because shifting a 32-bit value by 32 is undefined. High 1 and
    // low 5 give 0x100000005.
    return (static_cast<uint64_t>(r.uidHigh) << 32) | r.uidLow;
}

bool CGLRenderContext::FillIsoCache()
{
    if (!m_isoValuesRead)
        return false;
    const size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    // After a size change the old records sit at the wrong indices, so the copy has to be fetched
    // again.
    if (m_isoCache.size() != count) {
        m_isoCache.resize(count);
        m_isoCacheStale = true;
    }
    if (m_isoCacheStale) {
        if (!GLReady())
            return false;
        glBindBuffer(GL_PIXEL_PACK_BUFFER, m_isoReadBuffer->Name());
        const void* p = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
        // If mapping fails the stale mark stays, so this query reports failure and the next one
        // tries again.
        if (p) {
            std::memcpy(m_isoCache.data(), p, count * sizeof(SIsoRecord));
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
            m_isoCacheStale = false;
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    return !m_isoCacheStale;
}

SIsoRecord CGLRenderContext::ReadIsoValueAt(int x, int y)
{
    if (x < 0 || x >= m_width || y < 0 || y >= m_height || !FillIsoCache())
        return {};
    const int row = m_height - 1 - y;
    return m_isoCache[static_cast<size_t>(row) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
}

bool CGLRenderContext::AnyIsoValueWithin(float lo, float hi)
{
    if (!FillIsoCache())
        return false;
    // Both bounds are inclusive, and pixels whose flag is not positive are skipped whatever their
    // value.
    return std::any_of(m_isoCache.begin(), m_isoCache.end(),
                       [lo, hi](const SIsoRecord& r) { return r.flag > 0.0f && r.value >= lo && r.value <= hi; });
}
