#pragma once
// One station of a pass or of the finished product (index 1 = product,
// index 2 = station): "n] shape", a picture of the shape, its colour.

#include "app/explorer/CProjectExplorerEntrySelectedObject.h"

#include <functional>

class CQuerschnitt;

class CEntryItemFinishedPart : public CProjectExplorerEntrySelectedObject {
public:
    void Activate() override;
    explicit CEntryItemFinishedPart(const SSelectionIdent& ident);

    std::uint32_t GetItemColor() const override;
    void UpdateText() override;
    void UpdateImage() override;

    static std::int32_t PictureOfSectionType(std::uint32_t type);

protected:
    bool CreateSelectedObject() const override { return true; }
    bool ObjectExists() const override;

private:
    // Runs the reader on the station's section under the plan lock; false
    // when the product, the station or its section is missing.
    bool WithSection(const std::function<void(const CQuerschnitt&)>& reader) const;
};
