#pragma once
// One entity of the imported geometry: the project's geometry group at the
// root, every group member nested below its group. Commands of the context
// menu act on the tree of the item's container (the group that holds the
// entity; for the root the geometry group itself).

#include "app/explorer/CProjectExplorerEntrySelectedObject.h"

#include <cstdint>

class CGeo;
class CGeoChangedEvent;
class CGroupArray;

class CEntryItemCADGeo : public CProjectExplorerEntrySelectedObject {
public:
    // Context menu and its commands.
    enum ECommand : std::uint32_t {
        kMenuGeometry = 19010,
        kVisible = 19011,
        kCopy = 19012,
        kCut = 19013,
        kPaste = 19014,
        kDelete = 19015,
        kSameColor = 19016,
        kSameType = 19017,
        kSiblings = 19018,
        kParentGroup = 19019,
    };
    // Object kinds of CGeoChangedEvent.
    enum EGeoChange : int {
        kSelection = 20,
        kVisibility = 22,
        kName = 24,
        kContent = 25,
        kMembers = 26,
        kRemoved = 29,
    };

    CEntryItemCADGeo(const SSelectionIdent& ident, std::uint64_t containerUid);

    std::uint64_t GetContainerUid() const { return m_containerUid; }
    std::uint64_t GetEntityUid() const;

    std::vector<std::int32_t> GetStateImages() const override;
    std::uint32_t GetItemColor() const override;
    bool IsMarked() const override;
    void BuildChildren() override;
    // The entity becomes the only selected geometry of the project, as a
    // plain click on it in the view makes it.
    void OnPlainClick() override;
    bool OnMultiSelect(const std::vector<CProjectExplorerEntry*>& range) override;
    bool LoadContextMenu(SExplorerMenu& menu) override;
    void OnCommand(std::uint32_t id) override;
    void OnUpdateCommandUI(SExplorerCommandUI& ui) override;
    bool CanRename() const override { return Entity() != nullptr; }
    bool ApplyName(const std::string& name) override;

    static std::int32_t PictureOf(const CGeo& entity);

protected:
    bool ObjectExists() const override { return Entity() != nullptr; }
    std::uint64_t PageGeometryUid() const override;

private:
    CGeo* Entity() const;
    CGeo* Container() const;
    void OnGeoChanged(CGeoChangedEvent* event);
    void ToggleVisible();
    void CopyToClipboard(bool cut);
    void Paste();
    void Delete();
    void SelectWhere(bool sameColor);
    void SelectRelatives(bool parentGroup);
    // The geometry as the user leaves it is kept with the project: an edit
    // of it asks to be saved.
    void MarkProjectModified() const;

    std::uint64_t m_containerUid;
};
