/*
 * Applies an edited record to a section, or refuses it with a code. The new record is compared
 * field by field with the section's current one; each accepted difference adds a change hint, and
 * some ask for an immediate contour rebuild. Errors are collected while only a local copy is
 * altered, so a refusal leaves the section as it was. After that the copy is installed, the
 * contours are rebuilt where asked, and the old record returns if this fails. The host hears of
 * the hints only after success.
 */
#include "Lumo_Techno/passdesign/SetCSdata.h"

#include "Lumo_Basic/log/Output.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/ISectionHost.h"
#include "Lumo_Techno/passdesign/SToolDimensions.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Change hints of the plan used here.
constexpr int kHintReduction = 8;
constexpr int kHintShape = 11;
constexpr int kHintGrooveSide = 15;

bool Changed(double a, double b)
{
    return !(a == b); // a NaN on either side counts as changed
}

bool IsShapeOf(uint32_t type, std::initializer_list<uint32_t> shapes)
{
    return std::find(shapes.begin(), shapes.end(), type & CS_SHAPE_MASK) != shapes.end();
}

void ClearRadiusOptions(SCSData& d)
{
    d.optionRadiusTop = d.optionRadiusDiagonal = d.optionRadiusSide = false;
}

int Report(int code)
{
    WriteOutput(OUTPUT_TIMING, fmt::format("SetCSdata error code: {}", code));
    return code;
}

} // namespace

int SetCSdata(CQuerschnitt& section, const SCSData& data, bool notify)
{
    if (!data.AllFinite())
        return CSD_NOT_FINITE;
    // A reference into the section, so it shows the old values only until next is assigned to
    // section.data below.
    const SCSData& old = section.data;
    SCSData next = data;
    // A set, so several edits with the same hint notify once, in ascending order.
    std::set<int> hints;
    bool rebuild = false, productSide = false;
    int radiusCode = 0;
    // Later checks overwrite this code, so of several errors the last one found is reported.
    int error = 0;

    if (next.optionGrooveDepth != old.optionGrooveDepth)
        hints.insert(kHintShape);
    if (next.optionRadiusTop != old.optionRadiusTop) {
        if (HasRadiusTop(next.type))
            hints.insert(kHintShape);
        else
            error = CSD_NO_TOP_RADIUS;
    }
    if (next.optionRadiusSide != old.optionRadiusSide) {
        if (HasRadiusSide(next.type))
            hints.insert(kHintShape);
        else
            error = CSD_NO_SIDE_RADIUS;
    }
    if (next.optionRadiusDiagonal != old.optionRadiusDiagonal) {
        if (HasRadiusDiagonal(next.type))
            hints.insert(kHintShape);
        else
            error = CSD_NO_DIAGONAL_RADIUS;
    }
    if (next.optionDraftAngle != old.optionDraftAngle)
        hints.insert(kHintShape);
    if (Changed(next.productArea, old.productArea)) {
        if (next.productArea < 1e-6) {
            error = CSD_AREA_TOO_SMALL;
        } else {
            // The shape's own area starts again from the requested one.
            next.sizeParameter = next.productArea;
            // With a radius fixed by the user the new area may not be buildable, so the contour
            // has to be tried at once.
            if (next.optionRadiusTop || next.optionRadiusDiagonal || next.optionRadiusSide)
                rebuild = true;
            productSide = true;
            hints.insert(kHintShape);
        }
    }
    if (Changed(next.flashRadiusLeft, old.flashRadiusLeft) || Changed(next.flashRadiusRight, old.flashRadiusRight) ||
        next.optionFlashRadius != old.optionFlashRadius)
        hints.insert(kHintGrooveSide);
    // Only these shapes have a free ratio. For others a changed ratio raises no hint, and if
    // nothing else changed the record is not stored.
    if (Changed(next.widthToHeight, old.widthToHeight) &&
        IsShapeOf(next.type, {CS_LENS, CS_RECTANGLE, CS_RHOMB, CS_OVAL}))
        hints.insert(kHintShape);

    // A corner radius of the user's own: the contour must be buildable with it.
    struct RadiusEdit {
        bool option;
        double SCSData::*field;
        bool (*has)(uint32_t);
        uint32_t cornerTypes[2];
        int code;
    };
    const RadiusEdit radiusEdits[] = {
        {next.optionRadiusTop, &SCSData::radiusTop, HasRadiusTop, {CS_SQUARE, CS_RHOMB}, CSD_TOP_RADIUS_UNBUILDABLE},
        {next.optionRadiusSide, &SCSData::radiusSide, HasRadiusSide, {CS_SQUARE, CS_RHOMB}, CSD_SIDE_RADIUS_UNBUILDABLE},
        {next.optionRadiusDiagonal, &SCSData::radiusDiagonal, HasRadiusDiagonal, {CS_SQUARE_FLAT, CS_RECTANGLE},
         CSD_DIAGONAL_RADIUS_UNBUILDABLE},
    };
    for (const RadiusEdit& edit : radiusEdits) {
        // A radius counts only while its option is on and the type has such a radius.
        if (!edit.option || !Changed(next.*edit.field, old.*edit.field) || !edit.has(next.type))
            continue;
        // Compares the whole type, flag bits included, so only the bare shapes hand this radius on
        // as cornerRadius.
        if (next.type == edit.cornerTypes[0] || next.type == edit.cornerTypes[1]) {
            next.cornerRadius = next.*edit.field;
            productSide = true;
        }
        rebuild = true;
        // Kept for the rebuild below, to name the radius as the cause if the contour fails. With
        // several edits the last one is named.
        radiusCode = edit.code;
        hints.insert(kHintShape);
    }

    if (Changed(next.grooveDepth, old.grooveDepth) && (next.type & CS_LEADING_GROOVE) && next.grooveDepth > 0.0) {
        // The groove must stay shallower than half the contour's half height: below 10 for a half
        // height of 20.
        if (next.grooveDepth < 0.5 * next.contourHalfHeight)
            hints.insert(kHintShape);
        else
            error = CSD_GROOVE_TOO_DEEP;
    }
    if (Changed(next.draftAngleLeft, old.draftAngleLeft) || Changed(next.draftAngleRight, old.draftAngleRight))
        hints.insert(kHintGrooveSide);
    if (Changed(next.radiusWidthCorrection, old.radiusWidthCorrection)) {
        const double h = next.halfWidth;
        // Allows from minus half the half width up to the full half width: -15 to 30 for a half
        // width of 30.
        if (next.radiusWidthCorrection < -0.5 * h || next.radiusWidthCorrection > h)
            error = CSD_WIDTH_CORRECTION_RANGE;
        else
            hints.insert(kHintGrooveSide);
    }
    if (Changed(next.radiusHeightCorrection, old.radiusHeightCorrection)) {
        const SToolDimensions* tools = section.ToolDimensions();
        const double flashSize = tools ? tools->flashSize : 0.0;
        // Nine tenths of the height left between the grooves after the flash: a smallest half
        // height of 12, groove depth 1 and flash 3 give (22 - 3) * 0.9 = 17.1, so the correction
        // may go down to -17.1. When J is negative, the maximum with 0 raises the lower limit to
        // 0.
        const double J = ((next.halfHeightMin - next.grooveDepth) * 2.0 - flashSize) * 0.9;
        if (next.radiusHeightCorrection < -std::max(0.0, J) || next.radiusHeightCorrection > next.halfHeightMean)
            error = CSD_HEIGHT_CORRECTION_RANGE;
        else
            hints.insert(kHintGrooveSide);
    }
    if (next.type != old.type) {
        // The section's class goes with its shape code, so an existing section can change its flag
        // bits but not its shape.
        if ((next.type & CS_SHAPE_MASK) != (old.type & CS_SHAPE_MASK)) {
            error = CSD_SHAPE_CHANGED;
        } else {
            ClearRadiusOptions(next);
            hints.insert(kHintShape);
        }
    }
    if ((next.type ^ old.type) & CS_ROUND_EDGES) {
        if (old.type & CS_ROUND_EDGES)
            ClearRadiusOptions(next);
        if (next.type & CS_ROUND_EDGES) {
            // The reduction is a fraction: round edges need at least 3 %, so 0.02 is refused.
            if (next.reduction < 0.03) {
                error = CSD_ROUND_EDGES_REFUSED;
            } else if (IsRoundEdgeShape(next.type)) {
                ClearRadiusOptions(next);
                hints.insert(kHintShape);
            } else {
                error = CSD_ROUND_EDGES_REFUSED;
            }
        }
    }
    if (Changed(next.productDraftAngle, old.productDraftAngle)) {
        // Sets the draft-angle bit on trial only, to ask whether this type could carry it;
        // next.type keeps its bits.
        if (IsValidCrossSectionType(next.type | CS_DRAFT_ANGLE)) {
            next.optionDraftAngle = true;
            if (next.type & CS_DRAFT_ANGLE)
                hints.insert(kHintShape);
        } else {
            error = CSD_DRAFT_TYPE_INVALID;
        }
        productSide = true;
    }
    if (Changed(next.reduction, old.reduction)) {
        hints.insert(kHintShape);
        hints.insert(kHintReduction);
    }
    struct HalfEdit {
        uint8_t newKind, oldKind;
        uint32_t bit;
    };
    // Runs after the type comparison, so the bits changed here do not count as a type edit, and
    // before the asymmetry values, which need the bits in place.
    for (const HalfEdit& half : {HalfEdit{next.asymmetryTop, old.asymmetryTop, CS_ASYMMETRIC_TOP},
                                 HalfEdit{next.asymmetryBot, old.asymmetryBot, CS_ASYMMETRIC_BOTTOM}}) {
        if (half.newKind == half.oldKind)
            continue;
        if (half.newKind == 0) {
            next.type &= ~half.bit;
            hints.insert(kHintShape);
            productSide = true;
        } else if (half.newKind == 4 && !IsShapeOf(next.type, {CS_SQUARE, CS_LENS, CS_RHOMB, CS_OVAL})) {
            error = CSD_DISC_REFUSED;
        } else {
            next.type |= half.bit;
            rebuild = productSide = true;
            hints.insert(kHintShape);
        }
    }
    const double SCSData::*asymmetryValues[] = {
        &SCSData::asymmetryH1Top, &SCSData::asymmetryH2Top, &SCSData::asymmetryR1Top, &SCSData::asymmetryR2Top,
        &SCSData::asymmetryR3Top, &SCSData::asymmetryH1Bot, &SCSData::asymmetryH2Bot, &SCSData::asymmetryR1Bot,
        &SCSData::asymmetryR2Bot, &SCSData::asymmetryR3Bot,
    };
    for (auto value : asymmetryValues) {
        if (!Changed(next.*value, old.*value))
            continue;
        // Returns at once, ahead of any error collected above. Switching a half to asymmetric and
        // giving its values in the same call passes, because the bit was set just before.
        if (!(next.type & CS_ASYMMETRIC))
            return Report(CSD_NOT_ASYMMETRIC);
        rebuild = productSide = true;
        hints.insert(kHintShape);
        // One changed value is enough, as each would set the same flags and hint.
        break;
    }

    if (error != 0)
        return Report(error);
    if (hints.empty())
        return CSD_UNCHANGED;

    // A real copy, since old refers to the data overwritten on the next line.
    const SCSData kept = section.data;
    section.data = next;
    section.DiscardProductContour();
    section.InvalidateContours();
    // Only edits whose contour might not be buildable are tried here; otherwise the contours are
    // left invalidated.
    if (rebuild) {
        section.UpdateProductContour();
        if (!section.data.productContourValid) {
            section.data = kept;
            // The kept flags speak of contours already discarded, so they are cleared before the
            // old contour is built again.
            section.data.productContourValid = section.data.grooveContourValid = false;
            section.UpdateProductContour();
            // Restoring the old values is no success: say why, send nothing.
            return Report(radiusCode != 0 ? radiusCode : CSD_CONTOUR_UNBUILDABLE);
        }
    }
    // A section without a host is changed silently. Every hint carries the same productSide flag,
    // whichever edit set it.
    if (notify && section.host)
        for (int hint : hints)
            section.host->NotifyChange(hint, productSide);
    return CSD_APPLIED;
}
