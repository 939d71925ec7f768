#pragma once
// The common page of a named settings profile in a process-wide profile list:
// its name and current flag first, the list's toolbar (new, delete, copy),
// and one pattern for every edit: a copy of the stored profile takes the
// edited row, and only a copy that differs is stored and announced. A profile
// removed from the list leaves the page empty and every call without effect.

#include "app/pages/CSelectedObject.h"
#include "app/pages/PageTexts.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/settings/CConfigStorage.h"
#include "Lumo_Dialog/api/RowFactories.h"

#include <cstdint>

template <class T, class ChangedEvent> class CSelectedProfile : public CSelectedObject {
  public:
    enum ProfileRow : std::uint64_t { RowName = 5, RowCurrent = 6 };
    enum Command : int { CmdNew = 20260, CmdCopy = 20261, CmdDelete = 20262 };
    // What an edit did, as the list's change event tells it.
    enum Change : int { kAdded = 13, kRemoved = 14, kChanged = 15, kRenamed = 16, kMadeCurrent = 17 };
    static constexpr int kToolbarId = 480;

    using List = CConfigStorage<T>& (*)();

    // `list` gives the profile list; `fallbackCaption` is shown once the
    // profile is gone; `groupCaption` heads the name and current rows.
    CSelectedProfile(const SSelectionIdent& ident, List list, std::uint32_t fallbackCaption,
                     std::uint32_t groupCaption)
        : CSelectedObject(ident), m_list(list), m_fallbackCaption(fallbackCaption),
          m_groupCaption(groupCaption)
    {
    }

    bool GetCaption(std::string& caption) override
    {
        const T* profile = Profile();
        caption = profile ? profile->name : PageText(m_fallbackCaption);
        return true;
    }
    int GetToolbarId() const override { return kToolbarId; }

    int OnCommand(int id) override
    {
        CConfigStorage<T>& list = m_list();
        const int index = list.IndexOfId(ProfileId());
        if (index < 0)
            return 0;
        switch (id) {
        case CmdNew:
        case CmdCopy: {
            if (!list.Add(id == CmdNew ? -1 : index))
                return 0;
            const std::int32_t added = list[list.GetCount() - 1].id;
            CEventManager::GetInstance().PostEvent(new ChangedEvent(kAdded, 0, added));
            PostSelect(added);
            return 0;
        }
        case CmdDelete: {
            // The profile shown next: the one after this one, else the first.
            const size_t nextIndex = static_cast<size_t>(index) + 1 < list.GetCount() ? index + 1 : 0;
            const std::int32_t next = list[nextIndex].id;
            const std::int32_t removed = ProfileId();
            if (!list.RemoveById(removed))
                return 0; // the current profile stays
            list.SetModified();
            CEventManager::GetInstance().PostEvent(new ChangedEvent(kRemoved, 0, removed));
            PostSelect(next);
            return 0;
        }
        default:
            return 0;
        }
    }

    void OnUpdateCommandUI(ICmdUI& ui) override
    {
        if (ui.GetId() == CmdDelete) {
            const T* profile = Profile();
            ui.Enable(profile && !profile->current);
        }
    }

    std::int32_t ProfileId() const { return GetIdent().objectId; }

  protected:
    // The stored profile; null once it left the list.
    T* Profile() const { return m_list().GetById(ProfileId()); }

    // Adds the page's own rows after the name group.
    virtual void FillValues(IPropertyGrid& grid, const T& profile) = 0;
    // Applies a value row to the copy; false for a row the page does not know
    // or a value it refuses (the row is then set back).
    virtual bool ApplyValue(T& copy, IGridRow& row) = 0;

    void Fill(IPropertyGrid& grid) override
    {
        const T* profile = Profile();
        if (!profile)
            return;
        IGridRow* group = CreateGroupProperty(grid, m_groupCaption, nullptr);
        RowDesc name;
        name.kind = RowKind::Value;
        name.caption = "Name";
        name.value = profile->name;
        name.dataId = RowName;
        grid.AddRow(group, name);
        CreateCheckboxProperty(grid, "Current", std::string(), std::string(), profile->current ? 1 : 0,
                               RowCurrent, group);
        FillValues(grid, *profile);
    }

    int ApplyRow(IGridRow& row) override
    {
        CConfigStorage<T>& list = m_list();
        const T* stored = Profile();
        if (!stored)
            return 0;
        T copy = *stored;
        int change = kChanged;
        switch (row.DataId()) {
        case RowName:
            copy.name = list.UniqueName(RowValueAsText(row.Value()));
            row.SetValue(copy.name);
            change = kRenamed;
            break;
        case RowCurrent:
            // A profile stops being current only when another one becomes it.
            row.SetValue(int32_t(1));
            if (list.SetCurrent(list.IndexOfId(ProfileId())))
                CEventManager::GetInstance().PostEvent(new ChangedEvent(kMadeCurrent, 0, ProfileId()));
            return 0;
        default:
            if (!ApplyValue(copy, row))
                return 0;
            break;
        }
        if (list.UpdateById(ProfileId(), copy))
            CEventManager::GetInstance().PostEvent(new ChangedEvent(change, 0, ProfileId()));
        return 0;
    }

  private:
    void PostSelect(std::int32_t profileId) const
    {
        SSelectionIdent ident = MakeIdent(GetIdent().kind, 0, profileId, -1, -1);
        CEventManager::GetInstance().PostEvent(new CSelectionEvent(ident));
    }

    List m_list;
    std::uint32_t m_fallbackCaption;
    std::uint32_t m_groupCaption;
};
