#pragma once
// Base of every annotation of a template drawing: measured distances, radii,
// angles and arc lengths, free texts and flag marks. A dimension keeps its
// definition points (in the kinds) and its style, formats its value into its
// display text and builds its drawing geometry as a list of geometry items
// (CBemGde) that the 2D view draws and the 2D IGES export writes.
//
// Dimensions are derived data: the template builders make them anew each
// time a drawing is built, so no dimension is ever stored.

#include "drawing/core/BoundingBox2D.h"
#include "drawing/dimension/BemCodes.h"
#include "drawing/dimension/SBemStyle.h"
#include "geometry/core/CVertex.h"
#include "platform/RuntimeClass.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CBemGde;
class CTransform;

class CBem : public CObject {
    KS_DECLARE_DYNCREATE(CBem)

public:
    SBemStyle style;
    std::uint8_t kind = BEM_KIND_WINKEL;
    // Copies and clones keep the id of their source.
    std::int32_t id = 0;
    std::int32_t carriedWord = 0;
    // Millimetres, or degrees for an angle shown in degrees.
    double value = 0.0;
    bool visible = true;
    // [0] formatted value, [1] prefix, [2] suffix, [3] override text (UTF-8).
    std::array<std::string, 4> texts;
    // The drawing geometry, owned; rebuilt by RebuildGeometry.
    std::vector<std::unique_ptr<CBemGde>> items;
    // Number under which the 2D IGES export last wrote the dimension.
    std::int32_t exportIndex = 0;

    // Style defaults, kind 0, a new id from the process-wide counter.
    CBem();
    // Everything but the items, which are copied one by one.
    CBem(const CBem& other);
    CBem& operator=(const CBem&) = delete;
    ~CBem() override;

    // A new object of the same kind, owned by the caller; null for kind 0
    // (CBemWinkel) and for any code outside the kind table.
    CBem* Clone() const;

    // Formats the value into texts[0] and sets prefix and suffix from the
    // flags; returns the character count of the display text.
    int UpdateValueText();
    // The override text alone when it is in use, else prefix, value and
    // suffix, in brackets with BEM_PARENTHESES.
    std::string GetDisplayText() const;

    // Box of the display text relative to its anchor at a drawing scale,
    // unrotated; the empty-text box has width 0.
    BoundingBox2D GetTextBox(double scale) const;
    // The text box turned about the anchor by the text angle.
    BoundingBox2D GetRotatedTextBox(double scale) const;
    // Width edge and height edge of the first text item's box, turned by that
    // item's text angle; (1, 0, 0) and (0, 1, 0) without a text item.
    std::pair<CVektor, CVektor> ComputeDimensionTextCorners(double scale) const;
    // Box of all items; the empty box without items.
    BoundingBox2D GetBoundingBox() const;

    // Deletes the items and builds them anew from points, style and texts;
    // the base has no geometry.
    virtual void RebuildGeometry() {}
    // Applies the transform to every definition point; items, value and
    // texts stay until the next rebuild.
    virtual void Transform(const CTransform&) {}
    // Uniform scale of every definition point about the origin; the value
    // too when scaleValue is set. Text height and arrow length stay.
    virtual void Scale(double /*factor*/, bool /*scaleValue*/) {}

protected:
    // The copy of this object's own class; null for a class without one.
    virtual CBem* NewCopy() const { return nullptr; }

    void DeleteItems();
    // Appends a new item (owned from here on).
    void AddItem(CBemGde* item);
};
