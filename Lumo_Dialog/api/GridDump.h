#pragma once
// The row tree of a grid as text, so that a page's rows compare as a whole
// with the expected tree, on the fake grid and on the toolkit's alike.

#include "Lumo_Dialog/api/IPropertyGrid.h"

#include <string>

// The value as plain text: flags true/false, numbers as the shortest text
// that reads back, points x;y;z, colours #bbggrr.
std::string RowValueText(const RowValue& value);

// One row a line, sub-rows indented by two blanks:
//   kind "caption" = value #data id [label] {choice:data,...} +
// where number rows show their text with unit and '+' marks an expanded row.
std::string DumpRowTree(const IPropertyGrid& grid);
