#pragma once
// The Bezier forms that NURBS and plane surfaces are sectioned through,
// kept across the plane families of one mass distribution: the second
// family cuts the same surfaces, and converting and meshing them again for
// it took a sixth of a B-rep part's sectioning. The surfaces must not change
// while the record is in use (a derivation cuts a clone of the part that
// nothing else sees). Safe to use from the threads that cut the surfaces.

#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

class CBezSurf;
class CGeo;
class CSurface;

class CSectionStandIns {
public:
    CSectionStandIns();
    ~CSectionStandIns();
    CSectionStandIns(const CSectionStandIns&) = delete;
    CSectionStandIns& operator=(const CSectionStandIns&) = delete;

    // The Bezier form kept for the surface; null when none is kept.
    CBezSurf* Find(const CSurface* surface) const;
    // Keeps the surface's Bezier form and returns it (null, nothing kept,
    // for anything that is no Bezier surface).
    CBezSurf* Keep(const CSurface* surface, std::unique_ptr<CGeo> standIn);

    // Whether the kept form already carries the mesh its trimmed sections
    // are clipped with, and the note that it does.
    bool IsMeshed(const CBezSurf* standIn) const;
    void MarkMeshed(const CBezSurf* standIn);

private:
    mutable std::mutex m_lock;
    std::unordered_map<const CSurface*, std::unique_ptr<CGeo>> m_standIns;
    std::unordered_set<const CBezSurf*> m_meshed;
};
