#pragma once
// The folder of one process-wide profile list below "Profiles": one item
// per profile in list order; items are added as profiles are added.

#include "app/explorer/CEntryProfileItem.h"

template <class Traits>
class CEntryProfileFolder : public CProjectExplorerEntry {
public:
    CEntryProfileFolder()
        : CProjectExplorerEntry(MakeEntryIdent(Traits::kFolderKind, 0, 0, Traits::kFolderCaption, Traits::kFolderImage))
    {
        this->template Follow<typename Traits::Event>([this](typename Traits::Event* ev) { OnListChanged(ev); });
        BuildChildren();
    }

    void BuildChildren() override
    {
        RemoveAllChildren();
        for (const auto& profile : Traits::List().GetEntries())
            AddChild(std::make_unique<CEntryProfileItem<Traits>>(profile.id));
    }

private:
    void OnListChanged(typename Traits::Event* event)
    {
        const int id = Traits::Payload(*event);
        // The colour list adds an item even for an id it does not hold; the
        // item then shows its caption text and stays inert.
        if (event->GetObjectKind() == 13 && (Traits::kColorSetups || Traits::List().ContainsId(id)))
            AddChild(std::make_unique<CEntryProfileItem<Traits>>(id));
        // The view toolbars offer this list in a drop-down button.
        if (Traits::kDropDown != 0 && GetPane() && Traits::List().ContainsId(id))
            GetPane()->RefreshDropDown(Traits::kDropDown);
    }
};
