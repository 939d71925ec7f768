/*
 * Declares a tree entry that stores no curve data: FindCurve is the common source for its text,
 * picture, colour, state pictures and rename.
 */
#pragma once
// One mass-distribution curve: its name, a picture by curve type, its colour,
// and a hidden marker.

#include "app/explorer/CProjectExplorerEntrySelectedObject.h"

class CMasListItem;
class CMDCurveChangedEvent;

class CEntryItemMassDisCurve : public CProjectExplorerEntrySelectedObject {
public:
    void Activate() override;
    explicit CEntryItemMassDisCurve(const SSelectionIdent& ident);

    std::vector<std::int32_t> GetStateImages() const override;
    std::uint32_t GetItemColor() const override;
    void UpdateText() override;
    void UpdateImage() override;
    // Renaming is offered under the same condition as ObjectExists, but ApplyName looks the curve
    // up again, since it may vanish between the two calls.
    bool CanRename() const override { return FindCurve() != nullptr; }
    bool ApplyName(const std::string& name) override;

    static std::int32_t PictureOfCurveType(std::int32_t type);

protected:
    bool CreateSelectedObject() const override { return true; }
    bool ObjectExists() const override { return FindCurve() != nullptr; }

private:
    CMasListItem* FindCurve() const;
    void OnCurveChanged(CMDCurveChangedEvent* event);
};
