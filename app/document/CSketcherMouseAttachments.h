#pragma once
// The mouse handlers of the sketcher's markers: a press on a corner or
// segment marker selects that corner (the edge ending there) and records
// where the drag starts; a press on a dimension text selects the
// dimension. The view then picks its tool by the handler's code.

#include "geometry/core/CMouseAttachment.h"

#include <cstdint>

// Codes of the sketcher's handlers.
enum SketcherMarkerCode : char {
    kMarkerCorner = '0',
    kMarkerSegment = '1',
    kMarkerLength = '-',
    kMarkerHeight = '.',
    kMarkerRadius = '/',
};

class CSketcherPointMoveMouseAttachment : public CMouseAttachment {
public:
    using CMouseAttachment::CMouseAttachment;
    void OnButtonDown(unsigned flags, int x, int y) override;
};

class CSketcherDimChangedMouseAttachment : public CMouseAttachment {
public:
    using CMouseAttachment::CMouseAttachment;
    void OnButtonDown(unsigned flags, int x, int y) override;
};

// The sketch tool the view takes after a press on a handler with that code:
// 18 for a dimension text, 11 for a corner, 12 for a segment, else 0.
int SketchToolForMarkerCode(char code);
