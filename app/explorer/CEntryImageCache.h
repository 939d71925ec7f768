#pragma once
// The explorer's entry pictures by number: a picture gets a small index at
// its first request and keeps it. The pictures themselves stay in the
// program's picture cache (a picture registered anew is found there), so
// only numbers are kept here.

#include <unordered_map>
#include <vector>

class CImage2D;

class CEntryImageCache {
public:
    // The index of picture `id`, taken on its first request; -1 when the
    // program has no such picture (nothing is kept then, so a picture
    // registered later still gets one).
    int GetImageIndex(unsigned id);
    // The picture at an index; null for -1 or an index never given out.
    const CImage2D* GetImage(int index) const;
    // Both in one: the picture of number `id`, or null.
    const CImage2D* GetPicture(unsigned id);

private:
    std::vector<unsigned> m_ids; // by index
    std::unordered_map<unsigned, int> m_indexOf;
};
