/*
 * Gives the dimension kinds their shared parts: formatting the value, measuring the text, owning
 * the geometry items and copying them. The value goes through UpdateValueText into texts,
 * GetDisplayText joins these, and the text boxes measure the joined string. GetBoundingBox and
 * ComputeDimensionTextCorners read the item list instead, so they follow the items as last built,
 * not later changes to style or value.
 */
#include "drawing/dimension/CBem.h"

#include "Lumo_Basic/util/IdCounter.h"
#include "Lumo_Basic/util/NumberText.h"
#include "drawing/dimension/CBemGde.h"
#include "drawing/dimension/DimensionTextMeasure.h"
#include "geometry/core/CGroupArray.h"

#include <cmath>

KS_IMPLEMENT_DYNCREATE(CBem, CObject)

namespace {

constexpr const char* kRadiusPrefix = "R";
constexpr const char* kDiameterPrefix = "\xC3\x98"; // U+00D8
constexpr const char* kDegreeSuffix = "\xC2\xB0";   // U+00B0

bool IsCloneableKind(std::uint8_t kind)
{
    return kind >= BEM_KIND_TEXT && kind <= BEM_KIND_PARALLEL;
}

// The box of the four corners turned about the origin.
BoundingBox2D RotatedBox(const BoundingBox2D& box, double angle)
{
    // Needs a non-empty box, since the inverted limits of an empty one would give huge corners. A
    // box from (0, 0) to (4, 2) turned by 90 degrees becomes x -2 to 0 and y 0 to 4.
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    BoundingBox2D out;
    for (double x : {box.xmin, box.xmax})
        for (double y : {box.ymin, box.ymax})
            out.Add(c * x - s * y, s * x + c * y);
    return out;
}

} // namespace

// Geometry items are CBem objects too, so each one built anew also draws an id.
CBem::CBem() : id(DrawGlobalId()) {}

CBem::CBem(const CBem& other)
    : CObject(other),
      style(other.style),
      kind(other.kind),
      id(other.id),
      carriedWord(other.carriedWord),
      value(other.value),
      visible(other.visible),
      texts(other.texts),
      exportIndex(other.exportIndex)
{
    // The list holds unique pointers, so each item is copied into a new object that this dimension
    // owns.
    items.reserve(other.items.size());
    for (const auto& item : other.items)
        items.push_back(std::make_unique<CBemGde>(*item));
}

// Defaulted here because destroying the items needs the full CBemGde type, which the header only
// declares.
CBem::~CBem() = default;

CBem* CBem::Clone() const
{
    // The kind code is tested first, so an object with kind 0 gives null even if its class
    // overrides NewCopy.
    return IsCloneableKind(kind) ? NewCopy() : nullptr;
}

int CBem::UpdateValueText()
{
    // With both flags the value is doubled: 12.5 is shown as 25. Prefix and suffix are written
    // only when their flag is set and otherwise keep what they held; the diameter sign is written
    // after R and so wins over it.
    const double k = style.HasFlag(BEM_PREFIX_DIAMETER) && style.HasFlag(BEM_HALF) ? 2.0 : 1.0;
    texts[0] = DoubleToString(k * value, style.decimals);
    if (style.HasFlag(BEM_PREFIX_RADIUS))
        texts[1] = kRadiusPrefix;
    if (style.HasFlag(BEM_SUFFIX_DEGREE))
        texts[2] = kDegreeSuffix;
    if (style.HasFlag(BEM_PREFIX_DIAMETER))
        texts[1] = kDiameterPrefix;
    return CountTextCharacters(GetDisplayText());
}

std::string CBem::GetDisplayText() const
{
    if (style.useOverrideText != 0)
        return texts[3];
    std::string text = texts[1] + texts[0] + texts[2];
    if (style.HasFlag(BEM_PARENTHESES))
        text = "(" + text + ")";
    return text;
}

BoundingBox2D CBem::GetTextBox(double scale) const
{
    // A smaller scale enlarges the text: height 2.5 at scale 0.5 gives 5. The scale must not be 0.
    const double h = style.textHeight / scale;
    const double w = MeasureDimensionText(GetDisplayText(), h);
    double dx = 0.0;
    switch (style.textAlign & BEM_TA_HORZ_MASK) {
    case BEM_TA_CENTER: dx = w / 2.0; break;
    case BEM_TA_RIGHT: dx = w; break;
    default: break;
    }
    double dy = 0.0;
    switch (style.textAlign & BEM_TA_VERT_MASK) {
    case BEM_TA_BASELINE: dy = 0.2 * h; break; // the descenders reach below the baseline
    case BEM_TA_TOP: dy = h; break;
    default: break;
    }
    // Centred baseline text 10 wide and 2.5 high gives x -5 to 5 and y -0.5 to 2.
    BoundingBox2D box;
    box.Add(-dx, -dy);
    box.Add(w - dx, h - dy);
    return box;
}

BoundingBox2D CBem::GetRotatedTextBox(double scale) const
{
    const BoundingBox2D box = GetTextBox(scale);
    if (std::fabs(style.textAngle) < 1e-12)
        return box;
    return RotatedBox(box, style.textAngle);
}

std::pair<CVektor, CVektor> CBem::ComputeDimensionTextCorners(double scale) const
{
    for (const auto& item : items) {
        if (item->style.itemType != BEM_ITEM_TEXT)
            continue;
        const BoundingBox2D box = item->GetTextBox(scale);
        const double c = std::cos(item->style.textAngle);
        const double s = std::sin(item->style.textAngle);
        const double w = box.xmax - box.xmin;
        const double h = box.ymax - box.ymin;
        return {CVektor(c * w, s * w, 0.0), CVektor(-s * h, c * h, 0.0)};
    }
    return {CVektor(1.0, 0.0, 0.0), CVektor(0.0, 1.0, 0.0)};
}

BoundingBox2D CBem::GetBoundingBox() const
{
    BoundingBox2D box;
    for (const auto& item : items) {
        const std::int32_t type = item->style.itemType;
        // A radius' centre cross may lie far off the drawn leader.
        if (kind == BEM_KIND_RADIUS && type == BEM_ITEM_CROSS)
            continue;
        if (type == BEM_ITEM_TEXT) {
            BoundingBox2D text = item->GetRotatedTextBox(1.0);
            if (!text.IsEmpty()) {
                // The text box is relative to its anchor, so p1 is added to reach drawing
                // coordinates.
                text.xmin += item->p1.x;
                text.xmax += item->p1.x;
                text.ymin += item->p1.y;
                text.ymax += item->p1.y;
            }
            box.Add(text);
        } else if (item->geometry) {
            const BoundingBox group = item->geometry->GetBoundingBox();
            if (!group.IsEmpty()) {
                box.Add(group.xmin, group.ymin);
                box.Add(group.xmax, group.ymax);
            }
        }
    }
    return box;
}

void CBem::DeleteItems()
{
    items.clear();
}

void CBem::AddItem(CBemGde* item)
{
    // The pointer must come from new and have no other owner, since the list deletes it.
    items.emplace_back(item);
}
