/*
 * Applies clicks and page choices to rows solely through IGridRow, keeping no state of its own.
 * Radio changes rewrite the whole group and label the enclosing group row.
 */
#include "Lumo_Dialog/api/GridRowActions.h"

#include <variant>

namespace {

bool IsTicked(const IGridRow& row)
{
    const RowValue v = row.Value();
    // Only a bool counts; a row holding the integer 1 is not ticked.
    const bool* b = std::get_if<bool>(&v);
    return b && *b;
}

void LabelGroupRow(IGridRow& member)
{
    IGridRow* parent = member.Parent();
    if (parent && parent->Kind() == RowKind::RadioGroup)
        parent->SetValue(member.Label());
}

} // namespace

bool TickRadioButton(IGridRow& radio)
{
    if (IsTicked(radio))
        return false;
    LabelGroupRow(radio);
    for (IGridRow* member : radio.RadioGroup())
        member->SetValue(member == &radio);
    return true;
}

void SelectRadioSubItemByData(IGridRow& radio, uint64_t key)
{
    // Without a match the whole group ends up cleared and the group row keeps its old label. With
    // duplicate keys each match is ticked and the last one's label stays.
    for (IGridRow* member : radio.RadioGroup()) {
        const bool match = member->DataId() == key;
        member->SetValue(match);
        if (match)
            LabelGroupRow(*member);
    }
}

int SelectOptionByData(IGridRow& row, uint64_t key)
{
    const std::vector<SRowChoice> choices = row.Choices();
    if (choices.empty())
        return -1;
    int index = 0;
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].data == key) {
            index = static_cast<int>(i);
            break;
        }
    // Icon lists take the index, other rows the choice's text. Choices with data 3, 5, 5 give
    // index 1 for key 5 and index 0 for key 9.
    if (row.Kind() == RowKind::IconList)
        row.SetValue(static_cast<int32_t>(index));
    else
        row.SetValue(choices[static_cast<size_t>(index)].text);
    return index;
}

int GetPropertyOptionIndex(const IGridRow& row)
{
    const std::string text = row.ValueText();
    const std::vector<SRowChoice> choices = row.Choices();
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].text == text)
            return static_cast<int>(i);
    return -1;
}

void ToggleCheckbox(IGridRow& row)
{
    // The new state is stored as int32_t, not as the bool that radio buttons use.
    row.SetValue(static_cast<int32_t>(RowValueAsInt(row.Value()) == 0 ? 1 : 0));
}
