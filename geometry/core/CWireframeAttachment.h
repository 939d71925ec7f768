#pragma once
// Attachment holding an entity's display wireframe.
//
// The wireframe type belongs to the tessellation code above this folder, so
// the attachment does not need it complete: the constructor, a template
// instantiated where the wireframe is known, captures how to delete and how
// to copy it. Copying the entity copies the wireframe.

#include "geometry/core/CAttachment.h"

class CVertex;
class CWireframe;

class CWireframeAttachment : public CAttachment {
public:
    // An attachment holding nothing.
    CWireframeAttachment() = default;
    // Takes ownership of the wireframe.
    template <class W = CWireframe>
    explicit CWireframeAttachment(W* wireframe)
        : m_pWireframe(wireframe),
          m_pfnDelete([](CWireframe* w) { delete static_cast<W*>(w); }),
          m_pfnCopy([](const CWireframe& w) -> CWireframe* { return new W(static_cast<const W&>(w)); })
    {
    }
    ~CWireframeAttachment() override;

    bool IsCopyable() const override { return true; }
    // A new attachment with a copy of the wireframe.
    CAttachment* Clone() const override;

    CWireframe* GetWireframe() const { return m_pWireframe; }

private:
    using DeleteFn = void (*)(CWireframe*);
    using CopyFn = CWireframe* (*)(const CWireframe&);
    CWireframeAttachment(CWireframe* w, DeleteFn del, CopyFn copy)
        : m_pWireframe(w), m_pfnDelete(del), m_pfnCopy(copy) {}

    CWireframe* m_pWireframe = nullptr;
    DeleteFn m_pfnDelete = nullptr;
    CopyFn m_pfnCopy = nullptr;
};

// A new attachment whose wireframe is one strip through the points, for the
// entities of this folder (edges, planes, conics). The wireframe belongs to
// the tessellation code, which installs the builder; until then the answer
// is null and those entities stay without wireframe.
using PolylineWireframeBuilder = CWireframeAttachment* (*)(const CVertex* points, int count);
void SetPolylineWireframeBuilder(PolylineWireframeBuilder builder);
CWireframeAttachment* BuildPolylineWireframe(const CVertex* points, int count);
