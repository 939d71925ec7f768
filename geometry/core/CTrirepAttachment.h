#pragma once
// Attachment holding an entity's cached triangle mesh.
//
// The mesh type belongs to the tessellation code above this folder; as with
// the wireframe attachment, the constructor template captures how to delete
// and copy it where the mesh type is complete. Only an attachment that holds
// a mesh is copied with its entity.

#include "geometry/core/CAttachment.h"

class CTrirep;

class CTrirepAttachment : public CAttachment {
public:
    // An attachment holding nothing.
    CTrirepAttachment() = default;
    // Takes ownership of the mesh.
    template <class T = CTrirep>
    explicit CTrirepAttachment(T* mesh)
        : m_pTrirep(mesh),
          m_pfnDelete([](CTrirep* m) { delete static_cast<T*>(m); }),
          m_pfnCopy([](const CTrirep& m) -> CTrirep* { return new T(static_cast<const T&>(m)); })
    {
    }
    ~CTrirepAttachment() override;

    // Whether a mesh is held; only such attachments go with a copy.
    bool HasContent() const { return m_pTrirep != nullptr; }
    bool IsCopyable() const override { return HasContent(); }
    // A new attachment with a deep copy of the mesh.
    CAttachment* Clone() const override;

    CTrirep* GetTrirep() const { return m_pTrirep; }

private:
    using DeleteFn = void (*)(CTrirep*);
    using CopyFn = CTrirep* (*)(const CTrirep&);
    CTrirepAttachment(CTrirep* m, DeleteFn del, CopyFn copy) : m_pTrirep(m), m_pfnDelete(del), m_pfnCopy(copy) {}

    CTrirep* m_pTrirep = nullptr;
    DeleteFn m_pfnDelete = nullptr;
    CopyFn m_pfnCopy = nullptr;
};
