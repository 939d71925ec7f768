/*
 * Writes a grid's rows depth first, each parent line before its children, by appending to one
 * string passed down the recursion. Values go through a visitor that picks the format by the type
 * held, except in number rows, which supply their own text. Children are written whether or not
 * their parent is expanded, so collapsing a row hides nothing.
 */
#include "Lumo_Dialog/api/GridDump.h"

#include <fmt/format.h>

namespace {

// A kind without a case falls out of the switch and shows as a question mark.
const char* KindName(RowKind kind)
{
    switch (kind) {
    case RowKind::Group: return "group";
    case RowKind::Value: return "value";
    case RowKind::Colour: return "colour";
    case RowKind::NumberWithUnit: return "number";
    case RowKind::Checkbox: return "check";
    case RowKind::Header: return "header";
    case RowKind::ComboBoxEx: return "combo";
    case RowKind::CrossSection: return "section";
    case RowKind::IconList: return "icons";
    case RowKind::RadioGroup: return "radiogroup";
    case RowKind::RadioButton: return "radio";
    case RowKind::Vertex: return "point";
    case RowKind::FullButton: return "button";
    case RowKind::SingleButton: return "valuebutton";
    case RowKind::MultiButton: return "buttons";
    case RowKind::Slider: return "slider";
    case RowKind::DoublePair: return "pair";
    case RowKind::Font: return "font";
    case RowKind::File: return "file";
    }
    return "?";
}

void DumpRow(const IGridRow& row, int depth, std::string& out)
{
    out += std::string(static_cast<size_t>(depth) * 2, ' ');
    const std::string value =
        row.Kind() == RowKind::NumberWithUnit ? row.ValueText() : RowValueText(row.Value());
    // A Value row captioned Width that holds the string 12 and has id 7 gives: value "Width" = 12
    // #7. Captions and values go in unescaped.
    out += fmt::format("{} \"{}\" = {} #{}", KindName(row.Kind()), row.Caption(), value, row.DataId());
    if (!row.Label().empty())
        out += fmt::format(" [{}]", row.Label());
    const std::vector<SRowChoice> choices = row.Choices();
    if (!choices.empty()) {
        out += " {";
        for (size_t i = 0; i < choices.size(); ++i)
            out += fmt::format("{}{}:{}", i ? "," : "", choices[i].text, choices[i].data);
        out += "}";
    }
    // Only a radio group with children gets the mark; other expanded rows are written without it.
    if (row.ChildCount() > 0 && row.IsExpanded() && row.Kind() == RowKind::RadioGroup)
        out += " +";
    out += "\n";
    for (size_t i = 0; i < row.ChildCount(); ++i)
        if (const IGridRow* child = row.Child(i))
            DumpRow(*child, depth + 1, out);
}

} // namespace

std::string RowValueText(const RowValue& value)
{
    // std::visit needs a callable overload for every alternative of RowValue. Give a new
    // alternative its own here, or it may fail to compile or convert silently to a number.
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int32_t i) const { return fmt::format("{}", i); }
        std::string operator()(double d) const { return fmt::format("{}", d); }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(const SGridPoint& p) const { return fmt::format("{};{};{}", p.x, p.y, p.z); }
        // Padded to six hex digits, so 0xff gives #0000ff.
        std::string operator()(const SGridColour& c) const { return fmt::format("#{:06x}", c.rgb); }
        std::string operator()(const SGridFont& f) const { return FontText(f); }
    };
    return std::visit(Visitor{}, value);
}

std::string DumpRowTree(const IPropertyGrid& grid)
{
    std::string out;
    for (size_t i = 0; i < grid.TopCount(); ++i)
        if (const IGridRow* row = grid.Top(i))
            DumpRow(*row, 0, out);
    return out;
}
