#pragma once
// Derived data hung on an entity (display wireframe, cached mesh, draw
// style, GL buffers, animation keys, sketcher mouse handlers).
//
// Attachments are found by their dynamic type, copied with their entity only
// when they agree to be, and never stored: their subsystems rebuild them on
// demand.

class CAttachment {
public:
    virtual ~CAttachment();

    // Whether the attachment is copied when its entity is copied.
    virtual bool IsCopyable() const = 0;
    // A new copy owned by the caller; may be null.
    virtual CAttachment* Clone() const = 0;

protected:
    CAttachment() = default;
    CAttachment(const CAttachment&) = default;
    CAttachment& operator=(const CAttachment&) = default;
};
