#pragma once
// What a click or a page does to rows beyond their own value: radio groups,
// choice lookups and the check box. The grid's toolkit rows and the fake grid
// of the tests share these rules.

#include "Lumo_Dialog/api/IGridRow.h"

#include <cstdint>

// A click on a radio button: ticks it, clears the rest of its group and gives
// a group row the button's label. False (nothing changed, nothing to report)
// when it was ticked already.
bool TickRadioButton(IGridRow& radio);

// Ticks the members of `radio`'s group whose data id is `key` and clears the
// others, reporting nothing (pages call it while filling).
void SelectRadioSubItemByData(IGridRow& radio, uint64_t key);

// Shows the first choice whose data is `key` (choice 0 when none) and returns
// its index; -1 for a row without choices.
int SelectOptionByData(IGridRow& row, uint64_t key);

// The index of the choice whose text equals the row's value exactly; -1 none.
int GetPropertyOptionIndex(const IGridRow& row);

// A click on a check box: 0 becomes 1, anything else 0.
void ToggleCheckbox(IGridRow& row);
