/*
 * Presents one profile of any process-wide list, with the list, record, event and menu behaviour
 * supplied by the Traits class. Only the profile id is kept, and each access looks the record up
 * again, so a changed list leaves no stale pointer behind. User actions change the list first and
 * then post an event; OnProfileChanged receives such events and refreshes the tree or the shown
 * page.
 */
#pragma once
// One profile of a process-wide profile list: the profile's name and state
// pictures; it follows its profile's events, makes it the current one on a
// double click, and keeps only the profile id.

#include "app/explorer/CExplorerPaneCore.h"
#include "app/explorer/CProjectExplorerEntrySelectedObject.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/explorer/ExplorerTexts.h"

// kColorSetups separates the two behaviours: colour setups have a context menu with its commands
// and react to other event kinds than the remaining lists.
template <class Traits>
class CEntryProfileItem : public CProjectExplorerEntrySelectedObject {
public:
    using Record = typename Traits::Record;
    using Event = typename Traits::Event;

    explicit CEntryProfileItem(std::int32_t profileId)
        : CProjectExplorerEntrySelectedObject(
              MakeEntryIdent(Traits::kItemKind, 0, profileId, Traits::kItemCaption, Traits::kItemImage))
    {
        this->template Follow<Event>([this](Event* ev) { OnProfileChanged(ev); });
        UpdateText();
    }

    std::vector<std::int32_t> GetStateImages() const override
    {
        const Record* profile = Traits::List().GetById(GetIdent().objectId);
        return profile ? Traits::StateImages(*profile) : std::vector<std::int32_t>{};
    }

    void UpdateText() override
    {
        // The id may be absent from the list, because the folder adds a colour setup item even for
        // an unknown id; the caption text then stands in for the name.
        const Record* profile = Traits::List().GetById(GetIdent().objectId);
        SetText(profile ? profile->name : ExplorerText(GetIdent().captionId));
    }

    bool CanRename() const override { return ObjectExists(); }

    // The name is made unique in the list, as the profile's page does.
    bool ApplyName(const std::string& name) override
    {
        auto& list = Traits::List();
        const Record* profile = list.GetById(GetIdent().objectId);
        if (!profile)
            return false;
        // An unchanged name must return before UniqueName is asked, because the list already holds
        // that name, in this very profile.
        if (profile->name == name)
            return true;
        // The change is made on a copy and goes through UpdateById; the record in the list is not
        // edited in place.
        Record copy = *profile;
        copy.name = list.UniqueName(name);
        if (list.UpdateById(GetIdent().objectId, copy))
            CEventManager::GetInstance().PostEvent(new Event(16, 0, GetIdent().objectId));
        // The text is read back from the list at once, without waiting for the posted event. It
        // therefore shows the unique name as stored, which can differ from the one typed, or the
        // old name if the update was not accepted.
        UpdateText();
        return true;
    }

    void OnDoubleClick() override
    {
        // MakeCurrent takes a position in the list, not an id, so the position is looked up at the
        // moment of the click. Event 17 is posted only when the profile is found and MakeCurrent
        // returns true.
        const int index = Traits::List().IndexOfId(GetIdent().objectId);
        if (index >= 0 && Traits::MakeCurrent(index))
            CEventManager::GetInstance().PostEvent(new Event(17, 0, GetIdent().objectId));
    }

    // Colour setups only: menu 448 with "Use for display" and "Use for printing".
    bool LoadContextMenu(SExplorerMenu& menu) override
    {
        if constexpr (!Traits::kColorSetups)
            return false;
        menu.resourceId = 448;
        menu.items = {{19001, "Use for display", {}}, {19002, "Use for printing", {}}};
        return true;
    }

    void OnCommand(std::uint32_t id) override
    {
        if constexpr (Traits::kColorSetups) {
            // One flag carries the choice: 19001 passes true for display, 19002 passes false for
            // printing. Event 19 follows only if UseFor returns true.
            if ((id == 19001 || id == 19002) && Traits::UseFor(GetIdent().objectId, id == 19001))
                CEventManager::GetInstance().PostEvent(new Event(19, 0, GetIdent().objectId));
        }
    }

    void OnUpdateCommandUI(SExplorerCommandUI& ui) override
    {
        // For colour setups the method ends here and the base class is not asked, even for other
        // command ids; the remaining lists leave everything to the base class.
        if constexpr (Traits::kColorSetups) {
            const Record* setup = Traits::List().GetById(GetIdent().objectId);
            if (ui.id == 19001 || ui.id == 19002) {
                // The check mark only; the enable state stays as the menu has it.
                ui.enabled = true;
                // The condition covers both tests, so a setup missing from the list gives an
                // unchecked item and IsUsedFor is not called on a null record.
                ui.check = setup && Traits::IsUsedFor(*setup, ui.id == 19001) ? SExplorerCommandUI::CheckOn
                                                                              : SExplorerCommandUI::CheckOff;
            }
            return;
        }
        CProjectExplorerEntrySelectedObject::OnUpdateCommandUI(ui);
    }

protected:
    // An item whose id is not in the list yields no selected object.
    bool CreateSelectedObject() const override { return ObjectExists(); }
    bool ObjectExists() const override { return Traits::List().ContainsId(GetIdent().objectId); }

private:
    // Redraws the tree and also refreshes the page; an entry without a pane, or a pane without a
    // page host, only gets the redraw.
    void RefreshShownPage() const
    {
        InvalidateTree();
        if (GetPane() && GetPane()->GetPageHost())
            GetPane()->GetPageHost()->RefreshShownPage();
    }

    void OnProfileChanged(Event* event)
    {
        // Each item of a list receives the events for all of that list's profiles, so it must pick
        // out its own by id.
        if (Traits::Payload(*event) != GetIdent().objectId)
            return;
        // Kind 16 changes the name, so the stored text is set again. State pictures are fetched on
        // request and need only a redraw: kind 15 does this for the other lists, kind 18 for
        // colour setups. Kinds 17 and 19, posted by the double click and the menu commands, also
        // refresh the page, 19 for colour setups only.
        switch (event->GetObjectKind()) {
        case 14:
            RemoveFromParent(); // destroys this entry: nothing may follow
            return;
        case 15:
            if (!Traits::kColorSetups)
                InvalidateTree();
            return;
        case 16:
            UpdateText();
            return;
        case 17:
            RefreshShownPage();
            return;
        case 18:
            if (Traits::kColorSetups)
                InvalidateTree();
            return;
        case 19:
            if (Traits::kColorSetups)
                RefreshShownPage();
            return;
        default:
            return;
        }
    }
};
