/*
 * Keeps a tree of property rows in memory and plays the user's edits on it. Pages build the tree
 * with AddRow; Type, Spin and Click then carry out an edit according to the row's kind and pass it
 * to Report, which counts it and calls the handler. Calling SetValue on a row directly stores a
 * value without any report. The grid owns the rows, so pointers to them last until RemoveChildren,
 * Clear or the grid's end destroys them.
 */
#include "Lumo_Dialog/api/CFakeGrid.h"

#include "Lumo_Dialog/api/GridRowActions.h"
#include "Lumo_Dialog/api/GridDump.h"
#include "Lumo_Dialog/api/NumberRowRules.h"
#include "Lumo_Dialog/api/RowFactories.h"


#include <algorithm>


// A row owns its children and points back to its parent without owning it. Children are held by
// unique_ptr, so a row keeps its address when its siblings' vector grows.
class CFakeGrid::CRow : public IGridRow {
public:
    CRow(CRow* parent, const RowDesc& desc) : m_parent(parent), m_desc(desc)
    {
        if (desc.kind == RowKind::RadioButton) {
            // A radio button joins the group of the button named as its predecessor; without one,
            // or when that row has no group, it starts a new group. The buttons share one list, so
            // each sees those added later.
            auto* previous = dynamic_cast<CRow*>(desc.radioPrevious);
            m_group = previous && previous->m_group ? previous->m_group : std::make_shared<std::vector<CRow*>>();
            m_group->push_back(this);
            // The link is used only for joining; clearing it keeps no pointer to a row that may be
            // destroyed first.
            m_desc.radioPrevious = nullptr;
        }
        // The starting value gets the same whole-number form that SetValue stores.
        if (desc.kind == RowKind::Checkbox)
            m_desc.value = static_cast<int32_t>(RowValueAsInt(desc.value));
    }
    // The shared list holds plain pointers, so a button takes itself out before it goes; otherwise
    // the remaining buttons would list a destroyed row.
    ~CRow() override
    {
        if (m_group)
            std::erase(*m_group, this);
    }

    RowKind Kind() const override { return m_desc.kind; }
    uint64_t DataId() const override { return m_desc.dataId; }
    std::string Caption() const override { return m_desc.caption; }
    std::string Description() const override { return m_desc.description; }
    std::string Label() const override { return m_desc.label; }
    void SetCaption(const std::string& caption, const std::string& description) override
    {
        m_desc.caption = caption;
        m_desc.description = description;
    }
    RowValue Value() const override { return m_desc.value; }
    void SetValue(const RowValue& value) override
    {
        switch (m_desc.kind) {
        case RowKind::Checkbox:
            // A flag is kept as the whole number 1 or 0.
            m_desc.value = static_cast<int32_t>(RowValueAsInt(value));
            break;
        case RowKind::RadioButton: {
            // Anything but a bool counts as not ticked.
            const bool* b = std::get_if<bool>(&value);
            m_desc.value = b && *b;
            break;
        }
        case RowKind::NumberWithUnit:
            m_desc.value = RowValueAsDouble(value);
            break;
        default:
            m_desc.value = value;
        }
    }
    std::string ValueText() const override
    {
        // Number rows show their precision and unit; the stored value stays a plain double.
        if (m_desc.kind == RowKind::NumberWithUnit)
            return FormatNumberRow(RowValueAsDouble(m_desc.value), m_desc.number.precision, m_desc.number.unit);
        return RowValueText(m_desc.value);
    }
    bool IsEnabled() const override { return m_enabled; }
    void Enable(bool enable) override { m_enabled = enable; }
    bool IsEditable() const override { return m_desc.editable; }
    void SetEditable(bool editable) override { m_desc.editable = editable; }
    SNumberSettings Number() const override { return m_desc.number; }
    void SetNumber(const SNumberSettings& settings) override { m_desc.number = settings; }
    std::vector<SRowChoice> Choices() const override { return m_desc.choices; }
    // Lists the buttons in the order they were added, this one included; empty for rows of another
    // kind.
    std::vector<IGridRow*> RadioGroup() const override
    {
        if (!m_group)
            return {};
        return {m_group->begin(), m_group->end()};
    }
    IGridRow* Parent() const override { return m_parent; }
    size_t ChildCount() const override { return m_children.size(); }
    IGridRow* Child(size_t index) const override { return index < m_children.size() ? m_children[index].get() : nullptr; }
    bool IsExpanded() const override { return m_expanded; }
    void Expand(bool expand) override { m_expanded = expand; }

    const RowDesc& Desc() const { return m_desc; }

    CRow* m_parent;
    RowDesc m_desc;
    bool m_enabled = true;
    bool m_expanded = false;
    std::shared_ptr<std::vector<CRow*>> m_group;
    std::vector<std::unique_ptr<CRow>> m_children;
};

CFakeGrid::CFakeGrid() = default;
CFakeGrid::~CFakeGrid() = default;

// A null parent adds a top row. Any other parent must be a row of this grid's own class, since the
// cast is not checked.
IGridRow* CFakeGrid::AddRow(IGridRow* parent, const RowDesc& desc)
{
    auto* owner = static_cast<CRow*>(parent);
    auto row = std::make_unique<CRow>(owner, desc);
    // Taken before the move below empties the unique_ptr.
    CRow* added = row.get();
    (owner ? owner->m_children : m_top).push_back(std::move(row));
    return added;
}

// Walks the tree depth first, a row before its children, with a stack of its own instead of
// recursion. When several rows share an id, the first in display order is returned.
IGridRow* CFakeGrid::FindByData(uint64_t dataId) const
{
    std::vector<const std::unique_ptr<CRow>*> todo;
    // Pushed in reverse so that the first row is popped first: A with children A1 and A2, then B,
    // is visited as A, A1, A2, B.
    for (auto it = m_top.rbegin(); it != m_top.rend(); ++it)
        todo.push_back(&*it);
    while (!todo.empty()) {
        CRow* row = todo.back()->get();
        todo.pop_back();
        if (row->DataId() == dataId)
            return row;
        for (auto it = row->m_children.rbegin(); it != row->m_children.rend(); ++it)
            todo.push_back(&*it);
    }
    return nullptr;
}

// Destroys the children from the last to the first, each with all rows below it; pointers to them
// must not be used afterwards.
void CFakeGrid::RemoveChildren(IGridRow& row)
{
    auto& children = static_cast<CRow&>(row).m_children;
    while (!children.empty())
        children.pop_back();
}

// Empties the tree only: the handler, the font picker and the change count stay.
void CFakeGrid::Clear()
{
    while (!m_top.empty())
        m_top.pop_back();
}

size_t CFakeGrid::TopCount() const
{
    return m_top.size();
}

IGridRow* CFakeGrid::Top(size_t index) const
{
    return index < m_top.size() ? m_top[index].get() : nullptr;
}

// The count goes up before the handler runs and also when none is set. Type, Spin and Click do not
// touch the row after this call, so it comes last in each path.
void CFakeGrid::Report(IGridRow& row)
{
    ++m_changes;
    if (m_onChanged)
        m_onChanged(row);
}

// Reports only a real change: text that does not parse, or that gives the value already held,
// returns false and leaves the row alone.
bool CFakeGrid::Type(IGridRow& row, const std::string& text)
{
    if (!row.IsEnabled() || !row.IsEditable())
        return false;
    auto& r = static_cast<CRow&>(row);
    if (row.Kind() == RowKind::NumberWithUnit) {
        // In check state 2 the number cannot be typed or spun; a click on its box brings back
        // state 1.
        if (r.m_desc.number.checkState == 2)
            return false;
        const std::optional<double> value = CommitNumberText(text, r.m_desc.number);
        if (!value || *value == RowValueAsDouble(row.Value()))
            return false;
        row.SetValue(*value);
    } else {
        if (RowValueAsText(row.Value()) == text)
            return false;
        row.SetValue(text);
    }
    Report(row);
    return true;
}

// Needs an editable, enabled number row; StepNumberRow gives the new value, or nothing when the
// step is not possible.
bool CFakeGrid::Spin(IGridRow& row, int direction)
{
    auto& r = static_cast<CRow&>(row);
    if (row.Kind() != RowKind::NumberWithUnit || !row.IsEnabled() || !row.IsEditable() ||
        r.m_desc.number.checkState == 2)
        return false;
    const std::optional<double> value = StepNumberRow(RowValueAsDouble(row.Value()), direction, r.m_desc.number);
    if (!value)
        return false;
    row.SetValue(*value);
    Report(row);
    return true;
}

// What is reported depends on the kind: some rows report each click, others only a changed value.
void CFakeGrid::Click(IGridRow& row, int button)
{
    auto& r = static_cast<CRow&>(row);
    switch (row.Kind()) {
    case RowKind::Checkbox:
        ToggleCheckbox(row);
        Report(row);
        break;
    case RowKind::NumberWithUnit:
        // State 0 means the row has no box to toggle. Otherwise the state alternates between 1 and
        // 2 and is reported although the number itself is unchanged.
        if (r.m_desc.number.checkState != 0) {
            r.m_desc.number.checkState = r.m_desc.number.checkState == 1 ? 2 : 1;
            Report(row);
        }
        break;
    case RowKind::RadioButton:
        // Reported only when TickRadioButton returns true.
        if (TickRadioButton(row))
            Report(row);
        break;
    case RowKind::FullButton:
        Report(row);
        break;
    case RowKind::MultiButton:
        // The callback runs before the report, so the handler sees its effects; the click is
        // reported even without a callback.
        if (r.m_desc.onClick)
            r.m_desc.onClick(button);
        Report(row);
        break;
    case RowKind::File: {
        // A disabled or read-only row never opens the prompt.
        if (!row.IsEnabled() || !row.IsEditable())
            break;
        const std::string current = RowValueAsText(row.Value());
        const std::optional<std::string> chosen =
            PromptRowFile(current, r.m_desc.fileFilter, r.m_desc.fileExtension);
        // An empty result or the path already held commits nothing.
        if (!chosen || *chosen == current)
            break;
        row.SetValue(*chosen);
        Report(row);
        break;
    }
    case RowKind::Font: {
        // Null when the row's value is no font: the picker then starts from a default font, and
        // whatever it returns is stored. The pointer looks into the row's value, so the comparison
        // has to come before SetValue.
        const SGridFont* current = std::get_if<SGridFont>(&r.m_desc.value);
        if (!m_fontPicker || !row.IsEnabled() || !row.IsEditable())
            break;
        const std::optional<SGridFont> chosen =
            m_fontPicker->PickFont(current ? *current : SGridFont{}, row.Caption());
        // A cancelled dialog or the same font again commits nothing.
        if (!chosen || (current && *chosen == *current))
            break;
        row.SetValue(*chosen);
        Report(row);
        break;
    }
    case RowKind::SingleButton:
        // The button fills the row's value, which is then committed like a typed one.
        if (r.m_desc.onClick) {
            // Without a callback nothing could fill the value, so nothing is reported.
            r.m_desc.onClick(button);
            Report(row);
        }
        break;
    case RowKind::DoublePair:
        // Runs the callback only; this kind makes no report of its own.
        if (r.m_desc.onClick)
            r.m_desc.onClick(button);
        break;
    default:
        break;
    }
}

std::string CFakeGrid::Dump() const
{
    return DumpRowTree(*this);
}
