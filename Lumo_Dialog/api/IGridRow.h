#pragma once
// One row of the properties grid as pages see it.

#include "Lumo_Dialog/api/RowDesc.h"

#include <cstdint>
#include <string>
#include <vector>

class IGridRow {
public:
    virtual ~IGridRow() = default;

    virtual RowKind Kind() const = 0;
    virtual uint64_t DataId() const = 0;
    virtual std::string Caption() const = 0;
    virtual std::string Description() const = 0;
    // The text beside a check box or radio button.
    virtual std::string Label() const = 0;
    // Renames the row (a page whose row changes meaning with another value).
    virtual void SetCaption(const std::string& caption, const std::string& description) = 0;

    virtual RowValue Value() const = 0;
    // Sets the value shown; reports no change (pages call it while filling).
    virtual void SetValue(const RowValue& value) = 0;
    // The value as the grid shows it (number rows with their unit).
    virtual std::string ValueText() const = 0;

    virtual bool IsEnabled() const = 0;
    virtual void Enable(bool enable) = 0;
    virtual bool IsEditable() const = 0;
    virtual void SetEditable(bool editable) = 0;

    // Number rows: limits, step, decimals, unit and check box.
    virtual SNumberSettings Number() const = 0;
    virtual void SetNumber(const SNumberSettings& settings) = 0;

    virtual std::vector<SRowChoice> Choices() const = 0;

    // The radio buttons of this row's group, this one included (empty for
    // other kinds).
    virtual std::vector<IGridRow*> RadioGroup() const = 0;

    virtual IGridRow* Parent() const = 0;
    virtual size_t ChildCount() const = 0;
    virtual IGridRow* Child(size_t index) const = 0;
    virtual bool IsExpanded() const = 0;
    virtual void Expand(bool expand) = 0;
};
