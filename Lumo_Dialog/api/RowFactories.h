#pragma once
// The one place pages build grid rows through: each factory makes a row kind
// with its captions (string-table ids, 0 for none, or ready texts), value,
// data id and the kind's default settings, adds it under `parent` (nullptr:
// at the top level) and returns it. Pages change settings on the result.

#include "Lumo_Dialog/api/IPropertyGrid.h"
#include "Lumo_Dialog/api/SGridOption.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Data ids the factories give their fixed rows.
constexpr uint64_t kCrossSectionRowId = 28;
constexpr uint64_t kDateOfCreationRowId = 275;
constexpr uint64_t kIntervalSearchRowId = 349;

IGridRow* CreateGroupProperty(IPropertyGrid& grid, uint32_t captionId, IGridRow* parent);

IGridRow* CreateValueProperty(IPropertyGrid& grid, uint32_t captionId, uint32_t descriptionId,
                              const RowValue& value, uint64_t dataId, IGridRow* parent);

// A number row with step 0.1 and one decimal. checkMode: 0 no box, 1 ticked,
// 2 cleared.
IGridRow* CreateNumberWithUnitProperty(IPropertyGrid& grid, uint32_t captionId, uint32_t descriptionId,
                                       double value, uint32_t unitId, uint64_t dataId, double minimum,
                                       double maximum, int checkMode, IGridRow* parent);
IGridRow* CreateNumberWithUnitProperty(IPropertyGrid& grid, const std::string& caption,
                                       const std::string& description, double value, uint32_t unitId,
                                       uint64_t dataId, double minimum, double maximum, int checkMode,
                                       IGridRow* parent);

// `rgb` with red in the low byte.
IGridRow* CreateColorProperty(IPropertyGrid& grid, uint32_t captionId, uint32_t descriptionId, uint32_t rgb,
                              uint64_t dataId, IGridRow* parent);

IGridRow* CreateCheckboxProperty(IPropertyGrid& grid, const std::string& caption, const std::string& description,
                                 const std::string& label, int checked, uint64_t dataId, IGridRow* parent);
IGridRow* CreateCheckboxProperty(IPropertyGrid& grid, uint32_t captionId, uint32_t descriptionId, uint32_t labelId,
                                 int checked, uint64_t dataId, IGridRow* parent);

// A file row for opening a file: its text is the file name, typed or chosen
// through the file prompt that its button (a click in the fake grid) opens.
IGridRow* CreateFileProperty(IPropertyGrid& grid, uint32_t captionId, uint32_t descriptionId,
                             const std::string& fileName, const std::string& filter, const std::string& extension,
                             uint64_t dataId, IGridRow* parent);

// The name a file prompt for the row gives back, the row's extension added
// when the name has none; nothing when the prompt was cancelled.
std::optional<std::string> PromptRowFile(const std::string& current, const std::string& filter,
                                         const std::string& extension);

// A font row; a click opens the grid's font picker.
IGridRow* CreateFontProperty(IPropertyGrid& grid, uint32_t captionId, uint32_t descriptionId, const SGridFont& font,
                             uint64_t dataId, IGridRow* parent);

IGridRow* CreateHeaderProperty(IPropertyGrid& grid, uint32_t captionId, uint32_t descriptionId, IGridRow* parent);

// The value is the text of options[shown]; an index outside the options
// throws std::out_of_range and adds nothing.
IGridRow* CreateComboBoxExProperty(IPropertyGrid& grid, uint32_t captionId, uint32_t descriptionId,
                                   const std::vector<SGridOption>& options, size_t shown, uint64_t dataId,
                                   uint32_t pictureId, IGridRow* parent);

// The seven cross-section shapes, the one of `typeCode` (its low four bits)
// shown.
IGridRow* CreateCrossSectionProperty(IPropertyGrid& grid, uint32_t typeCode, IGridRow* parent);

// Without a parent: a group row holding the radio buttons, expanded. With
// one: the buttons go under it, the first carrying the caption. Returns the
// last radio button (nullptr for no options).
IGridRow* CreateRadioButtonGroup(IPropertyGrid& grid, uint32_t captionId, uint32_t descriptionId,
                                 const std::vector<SGridOption>& options, uint64_t dataId, IGridRow* parent);

IGridRow* CreateVertexProperty(IPropertyGrid& grid, const SGridPoint& point, uint64_t dataId, IGridRow* parent);

IGridRow* CreateIconListProperty(IPropertyGrid& grid, uint32_t captionId, uint32_t pictureId, int selected,
                                 const std::vector<std::string>& captions, uint64_t dataId, IGridRow* parent);

IGridRow* CreateIntervalSearchProperty(IPropertyGrid& grid, IGridRow* parent);

IGridRow* CreateCreationDateProperty(IPropertyGrid& grid, const RowValue& value,
                                     std::function<void(int)> onClick, IGridRow* parent);

void RemoveAllSubItems(IPropertyGrid& grid, IGridRow& row);
