/*
 * Builds descriptions of grid rows and hands them to the grid, which makes the rows and returns
 * them. The factories turn string-table ids into texts, fill a RowDesc through one shared helper,
 * add what is particular to the row kind and finish with AddRow. Two of them go on after adding:
 * the cross-section row gets its selection and a radio group is locked and expanded. Nothing is
 * kept here between calls, so the grid and the returned pointers carry all the state.
 * PromptRowFile stands apart, as it asks for a file name and touches no grid.
 */
#include "Lumo_Dialog/api/RowFactories.h"

#include "Lumo_Basic/host/FilePrompt.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Dialog/api/GridRowActions.h"

#include <stdexcept>

namespace {

// The English texts of the fixed rows, there before any table is registered.
const SStringEntry kTexts[] = {
    {30060, "Today"},
    {30151, "Cross-section shape of raw material."},
    {30172, "Asymmetric shape can have 4 different shapes: Flat, Sheric, Nose, Disc"},
    {30218, "Determines lower and upper intervall limits based on given data."},
    {30371, "Date of creation"},
    {30520, "Square flat"},
    {30679, "Circle"},
    {30759, "Lens"},
    {30976, "Oval"},
    {31043, "Square"},
    {31044, "Rhomb"},
    {31045, "Rectangle"},
    {31069, "Point"},
    {31066, "The location of this point"},
    {31319, "Type"},
    {31388, "Automatic interval search"},
    {31417, "Set interval limits"},
    {31650, "Date of creation"},
};

// Id 0 is answered here with an empty text and never reaches the string table, which is how a
// caller leaves out a caption, description or unit. Any other id is looked up with kTexts as the
// fallback list.
std::string Text(uint32_t id)
{
    return id == 0 ? std::string() : LoadResourceStringOr(id, kTexts);
}

// Sets only the four members that the row kinds share; the rest of RowDesc keeps its defaults
// until a factory overrides it. The strings come by value so that temporaries from Text can be
// moved in.
RowDesc Desc(RowKind kind, std::string caption, std::string description, uint64_t dataId)
{
    RowDesc desc;
    desc.kind = kind;
    desc.caption = std::move(caption);
    desc.description = std::move(description);
    desc.dataId = dataId;
    return desc;
}

// Keeps the order and the number of the options, so an index into the options is also valid for
// the result. CreateComboBoxExProperty relies on this for `shown`.
std::vector<SRowChoice> Resolve(const std::vector<SGridOption>& options)
{
    std::vector<SRowChoice> choices;
    choices.reserve(options.size());
    for (const SGridOption& o : options)
        choices.push_back({Text(static_cast<uint32_t>(o.textId)), o.imageIndex, o.indent, o.data,
                           Text(static_cast<uint32_t>(o.descriptionId))});
    return choices;
}

} // namespace

IGridRow* CreateGroupProperty(IPropertyGrid& grid, uint32_t captionId, IGridRow* parent)
{
    return grid.AddRow(parent, Desc(RowKind::Group, Text(captionId), {}, 0));
}

IGridRow* CreateValueProperty(IPropertyGrid& grid, uint32_t captionId, uint32_t descriptionId,
                              const RowValue& value, uint64_t dataId, IGridRow* parent)
{
    RowDesc desc = Desc(RowKind::Value, Text(captionId), Text(descriptionId), dataId);
    desc.value = value;
    return grid.AddRow(parent, desc);
}

IGridRow* CreateNumberWithUnitProperty(IPropertyGrid& grid, uint32_t captionId, uint32_t descriptionId,
                                       double value, uint32_t unitId, uint64_t dataId, double minimum,
                                       double maximum, int checkMode, IGridRow* parent)
{
    // Text returns std::string, so this call picks the overload with ready texts and doesn't
    // recurse. Both forms therefore share one place where the number settings are filled.
    return CreateNumberWithUnitProperty(grid, Text(captionId), Text(descriptionId), value, unitId, dataId, minimum,
                                        maximum, checkMode, parent);
}

IGridRow* CreateNumberWithUnitProperty(IPropertyGrid& grid, const std::string& caption,
                                       const std::string& description, double value, uint32_t unitId,
                                       uint64_t dataId, double minimum, double maximum, int checkMode,
                                       IGridRow* parent)
{
    RowDesc desc = Desc(RowKind::NumberWithUnit, caption, description, dataId);
    desc.value = value;
    desc.number.minimum = minimum;
    desc.number.maximum = maximum;
    // The mode is passed on unchanged; the limits are stored beside it and the value isn't clamped
    // to them here.
    desc.number.checkState = checkMode;
    desc.number.unit = Text(unitId);
    return grid.AddRow(parent, desc);
}

IGridRow* CreateColorProperty(IPropertyGrid& grid, uint32_t captionId, uint32_t descriptionId, uint32_t rgb,
                              uint64_t dataId, IGridRow* parent)
{
    RowDesc desc = Desc(RowKind::Colour, Text(captionId), Text(descriptionId), dataId);
    // The wrapper type makes the variant hold a colour; a bare integer would not be told apart
    // from a number.
    desc.value = SGridColour{rgb};
    return grid.AddRow(parent, desc);
}

IGridRow* CreateCheckboxProperty(IPropertyGrid& grid, const std::string& caption, const std::string& description,
                                 const std::string& label, int checked, uint64_t dataId, IGridRow* parent)
{
    RowDesc desc = Desc(RowKind::Checkbox, caption, description, dataId);
    desc.label = label;
    // Stored as a whole number and not as a flag, so a `checked` other than 0 or 1 is kept as it
    // is. Radio buttons differ here: their value is a bool.
    desc.value = static_cast<int32_t>(checked);
    desc.editable = false; // toggled by a click, never typed
    return grid.AddRow(parent, desc);
}

IGridRow* CreateCheckboxProperty(IPropertyGrid& grid, uint32_t captionId, uint32_t descriptionId, uint32_t labelId,
                                 int checked, uint64_t dataId, IGridRow* parent)
{
    return CreateCheckboxProperty(grid, Text(captionId), Text(descriptionId), Text(labelId), checked, dataId, parent);
}

IGridRow* CreateFileProperty(IPropertyGrid& grid, uint32_t captionId, uint32_t descriptionId,
                             const std::string& fileName, const std::string& filter, const std::string& extension,
                             uint64_t dataId, IGridRow* parent)
{
    RowDesc desc = Desc(RowKind::File, Text(captionId), Text(descriptionId), dataId);
    desc.value = fileName;
    desc.fileFilter = filter;
    desc.fileExtension = extension;
    return grid.AddRow(parent, desc);
}

// The current name is only the prompt's starting value. Of several chosen paths the first one
// counts, and a prompt that succeeds without a path is treated like a cancelled one.
std::optional<std::string> PromptRowFile(const std::string& current, const std::string& filter,
                                         const std::string& extension)
{
    SFilePromptRequest request;
    request.open = true;
    request.filter = filter;
    request.fileName = current;
    SFilePromptResult result;
    if (!PromptFileName(request, result) || result.paths.empty())
        return std::nullopt;
    std::string path = result.paths.front();
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot counts as the start of an extension only behind the last slash. With the extension
    // "dxf", "/data.v2/part" has its dot at 5 and its last slash at 8, so it becomes
    // "/data.v2/part.dxf", while "/data.v2/part.txt" stays as it is. The dot is added here, so
    // `extension` has to come without one; an empty extension leaves the path alone.
    if (!extension.empty() && (dot == std::string::npos || (slash != std::string::npos && dot < slash)))
        path += "." + extension;
    return path;
}

IGridRow* CreateFontProperty(IPropertyGrid& grid, uint32_t captionId, uint32_t descriptionId, const SGridFont& font,
                             uint64_t dataId, IGridRow* parent)
{
    RowDesc desc = Desc(RowKind::Font, Text(captionId), Text(descriptionId), dataId);
    desc.value = font;
    return grid.AddRow(parent, desc);
}

IGridRow* CreateHeaderProperty(IPropertyGrid& grid, uint32_t captionId, uint32_t descriptionId, IGridRow* parent)
{
    // A header has no data id of its own and gets 0, as group rows do. Its value is an empty text
    // and it can't be edited.
    RowDesc desc = Desc(RowKind::Header, Text(captionId), Text(descriptionId), 0);
    desc.value = std::string();
    desc.editable = false;
    return grid.AddRow(parent, desc);
}

IGridRow* CreateComboBoxExProperty(IPropertyGrid& grid, uint32_t captionId, uint32_t descriptionId,
                                   const std::vector<SGridOption>& options, size_t shown, uint64_t dataId,
                                   uint32_t pictureId, IGridRow* parent)
{
    RowDesc desc = Desc(RowKind::ComboBoxEx, Text(captionId), Text(descriptionId), dataId);
    desc.choices = Resolve(options);
    // at() checks the index before the grid is touched, so a bad one throws while no row exists
    // yet. An empty options list therefore throws for every `shown`. The value is the resolved
    // text and not the index or the option's data.
    desc.value = desc.choices.at(shown).text;
    desc.pictureId = pictureId;
    return grid.AddRow(parent, desc);
}

IGridRow* CreateCrossSectionProperty(IPropertyGrid& grid, uint32_t typeCode, IGridRow* parent)
{
    // The shapes in the order of their pictures, with their type codes.
    static const struct {
        // The position in this table is the image index in picture strip 903, and `code` is what
        // the model stores. The two orders differ: Square is at position 3 but has code 2. Moving
        // an entry here needs the same move in the strip's shape list, or the names show the wrong
        // pictures.
        uint32_t nameId;
        uint64_t code;
    } kShapes[] = {{30679, 1}, {30976, 8}, {30759, 3}, {31043, 2}, {30520, 4}, {31044, 6}, {31045, 5}};
    RowDesc desc = Desc(RowKind::CrossSection, Text(31319), Text(30151), kCrossSectionRowId);
    desc.editable = false;
    desc.value = std::string();
    desc.pictureId = 903;
    // The position goes in as image index and the type code as data, so that the selection below
    // can search by code.
    for (size_t i = 0; i < std::size(kShapes); ++i)
        desc.choices.push_back({Text(kShapes[i].nameId), static_cast<int>(i), 0, kShapes[i].code, {}});
    IGridRow* row = grid.AddRow(parent, desc);
    // Selecting works on a finished row, so it has to follow AddRow. The mask drops the higher
    // bits: a typeCode of 0x12 gives 2, the square. The masked values 0, 7 and 9 to 15 match no
    // entry of the table.
    SelectOptionByData(*row, typeCode & 0xF);
    return row;
}

// The buttons are added one by one in option order, each linked to the one before it.
// `descriptionId` and `dataId` go to the group row made when there is no parent; the buttons take
// their description and data from their own option.
IGridRow* CreateRadioButtonGroup(IPropertyGrid& grid, uint32_t captionId, uint32_t descriptionId,
                                 const std::vector<SGridOption>& options, uint64_t dataId, IGridRow* parent)
{
    std::string caption = Text(captionId);
    IGridRow* group = nullptr;
    IGridRow* holder = parent;
    if (!parent) {
        RowDesc desc = Desc(RowKind::RadioGroup, caption, Text(descriptionId), dataId);
        desc.value = std::string();
        group = grid.AddRow(nullptr, desc);
        holder = group;
        // The group row already shows the caption, so the buttons get none.
        caption.clear();
    }
    IGridRow* last = nullptr;
    for (const SRowChoice& choice : Resolve(options)) {
        RowDesc desc = Desc(RowKind::RadioButton, caption, choice.description, choice.data);
        desc.label = choice.text;
        // Every button starts cleared; choosing the active one is left to the caller.
        desc.value = false;
        // Links the buttons into a backward chain: for options A, B and C, A has nullptr, B points
        // to A and C to B. That is why the last button is returned, since the whole set can be
        // reached from it.
        desc.radioPrevious = last;
        last = grid.AddRow(holder, desc);
        // Only the first button under a caller's parent carries the caption; from the second on it
        // is empty.
        caption.clear();
    }
    // Done after the buttons are in place, and only for a group made here; a parent given by the
    // caller keeps its editable and expanded state.
    if (group) {
        group->SetEditable(false);
        group->Expand(true);
    }
    return last;
}

IGridRow* CreateVertexProperty(IPropertyGrid& grid, const SGridPoint& point, uint64_t dataId, IGridRow* parent)
{
    RowDesc desc = Desc(RowKind::Vertex, Text(31069), Text(31066), dataId);
    desc.value = point;
    return grid.AddRow(parent, desc);
}

IGridRow* CreateIconListProperty(IPropertyGrid& grid, uint32_t captionId, uint32_t pictureId, int selected,
                                 const std::vector<std::string>& captions, uint64_t dataId, IGridRow* parent)
{
    // The description is fixed to text 30172, whatever caption the caller picks.
    RowDesc desc = Desc(RowKind::IconList, Text(captionId), Text(30172), dataId);
    desc.value = static_cast<int32_t>(selected);
    desc.pictureId = pictureId;
    desc.editable = false;
    // Position, image index and data are the same number here, so `selected` is comparable with
    // any of them. The captions have to be in the order of the images in the strip.
    for (size_t i = 0; i < captions.size(); ++i)
        desc.choices.push_back({captions[i], static_cast<int>(i), 0, i, {}});
    return grid.AddRow(parent, desc);
}

IGridRow* CreateIntervalSearchProperty(IPropertyGrid& grid, IGridRow* parent)
{
    RowDesc desc = Desc(RowKind::FullButton, Text(31388), Text(30218), kIntervalSearchRowId);
    desc.value = std::string();
    // One text makes one button; the row's own value stays empty.
    desc.buttonTexts = {Text(31417)};
    return grid.AddRow(parent, desc);
}

IGridRow* CreateCreationDateProperty(IPropertyGrid& grid, const RowValue& value, std::function<void(int)> onClick,
                                     IGridRow* parent)
{
    RowDesc desc = Desc(RowKind::SingleButton, Text(31650), Text(30371), kDateOfCreationRowId);
    desc.value = value;
    desc.buttonTexts = {Text(30060)};
    // `onClick` is a by-value parameter that isn't used again, so it can be moved into the
    // description.
    desc.onClick = std::move(onClick);
    return grid.AddRow(parent, desc);
}

void RemoveAllSubItems(IPropertyGrid& grid, IGridRow& row)
{
    grid.RemoveChildren(row);
}
