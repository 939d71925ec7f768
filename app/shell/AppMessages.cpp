/*
 * Maps a message to its receiver by its number alone, without delivering it.
 */
#include "app/shell/AppMessages.h"

std::optional<ECommandTarget> RouteAppMessage(AppMsg msg)
{
    const auto value = static_cast<std::uint16_t>(msg);
    if (msg == AppMsg::CurveShiftApply || msg == AppMsg::CurveShiftPreview)
        return ECommandTarget::Document;
    // Compared as numbers because 0x8007 and 0x8008 have no enumerator of their own.
    if (value >= static_cast<std::uint16_t>(AppMsg::SketcherFirst) &&
        value <= static_cast<std::uint16_t>(AppMsg::SketcherLast))
        return ECommandTarget::View;
    if (msg == AppMsg::RefreshDropDowns)
        return ECommandTarget::Frame;
    // NumericEdit ends here too.
    return std::nullopt;
}
