/*
 * Shows one geometry entity as a tree item and the members of a group as items below it. An item
 * keeps UIDs instead of pointers and looks up its entity and the containing group at each use, so
 * a deleted entity shows up as null. Commands change the geometry first and then post
 * CGeoChangedEvents, from which the item with the matching UID updates its part of the tree. Copy,
 * cut and delete work on the container's selection, the visibility toggle on the entries shown in
 * the properties.
 */
#include "app/explorer/CEntryItemCADGeo.h"

#include "Lumo_Basic/log/Output.h"
#include "app/document/CCADDocEx.h"
#include "app/explorer/CExplorerPaneCore.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/explorer/ExplorerTexts.h"
#include "app/explorer/ProjectLookup.h"
#include "geometry/core/BorrowedGroup.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CGroupArray.h"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/printf.h>
#include <set>

namespace {

// One above 0xFFFFFF, so no 24-bit colour can equal it.
constexpr std::uint32_t kNoGeoColor = 0x1000000;
constexpr std::uint32_t kPasteVanished = 31470;
constexpr std::uint32_t kPasteRefused = 31471;

// OnGeoChanged recognises its events by the UID alone, so the second argument stays 0.
void PostGeoChange(int kind, std::uint64_t uid)
{
    CEventManager::GetInstance().PostEvent(new CGeoChangedEvent(kind, 0, uid));
}

// Whether `entity` is `root` or lies anywhere below it.
bool IsInTree(const CGeo* entity, CGeo* root)
{
    return entity == root || FindOwnerGroup(entity, root) != nullptr;
}

} // namespace

// The container is the group that holds the entity. For the root item the folder passes the
// group's own UID, so there entity and container are the same object.
CEntryItemCADGeo::CEntryItemCADGeo(const SSelectionIdent& ident, std::uint64_t containerUid)
    : CProjectExplorerEntrySelectedObject(ident), m_containerUid(containerUid)
{
    CGeo* entity = Entity();
    // Such an item gets the picture number of the CAD geometry folder, follows no geometry events
    // and has no children.
    if (!entity) {
        SetImage(608);
        return;
    }
    SetText(entity->GetName());
    Follow<CGeoChangedEvent>([this](CGeoChangedEvent* ev) { OnGeoChanged(ev); });
    BuildChildren();
    SetImage(PictureOf(*entity));
}

bool CEntryItemCADGeo::ApplyName(const std::string& name)
{
    CGeo* entity = Entity();
    if (!entity)
        return false;
    // An unchanged name counts as success, but the project is not marked modified and no event
    // goes out.
    if (entity->GetName() == name)
        return true;
    entity->SetName(name);
    SetText(name);
    MarkProjectModified();
    PostGeoChange(kName, entity->GetUID());
    return true;
}

void CEntryItemCADGeo::MarkProjectModified() const
{
    if (CCADDocEx* doc = FindProject(GetIdent().documentId))
        doc->SetModifiedFlag();
}

std::uint64_t CEntryItemCADGeo::GetEntityUid() const
{
    // The step through the unsigned type prevents sign extension: a UID 0x80000001 is negative in
    // objectId and would otherwise widen to 0xFFFFFFFF80000001, which no longer matches.
    return static_cast<std::uint32_t>(GetIdent().objectId);
}

CGeo* CEntryItemCADGeo::Entity() const
{
    return CGeo::FindByUIDGlobal(GetEntityUid());
}

CGeo* CEntryItemCADGeo::Container() const
{
    return CGeo::FindByUIDGlobal(m_containerUid);
}

std::int32_t CEntryItemCADGeo::PictureOf(const CGeo& entity)
{
    const int type = entity.GetType();
    if (type == 3)
        return 628;
    if (type == 6)
        return 627;
    if (type >= 8 && type <= 12)
        return 625;
    if (type == 13)
        return 626;
    if (type >= 14 && type <= 18)
        return 621;
    if (type == 19)
        return 622;
    if (type == 20) {
        // One hit of type 14, 19 or 8 is enough for picture 620; without one it is 624.
        const bool solid = entity.Count(GeoType(14)) > 0 || entity.Count(GeoType(19)) > 0 ||
                           entity.Count(GeoType(8)) > 0;
        return solid ? 620 : 624;
    }
    return 623;
}

// Appends without clearing, so a caller whose item already has children removes them first, as
// OnGeoChanged does. Each new item builds its own children in its constructor, and one call
// therefore brings up the whole subtree.
void CEntryItemCADGeo::BuildChildren()
{
    if (!Container())
        return;
    const auto* group = dynamic_cast<const CGroupArray*>(Entity());
    if (!group)
        return;
    for (const CGeo* member : group->GetMembers()) {
        if (!member)
            continue;
        SSelectionIdent ident = GetIdent();
        ident.serial = MakeEntryIdent(ENTRY_GEOMETRY).serial;
        ident.objectId = static_cast<std::int32_t>(member->GetUID());
        // This group, not the project's root, becomes the container of its members, and their
        // commands act within it.
        AddChild(std::make_unique<CEntryItemCADGeo>(ident, group->GetUID()));
    }
}

std::vector<std::int32_t> CEntryItemCADGeo::GetStateImages() const
{
    const CGeo* entity = Entity();
    if (entity && !entity->IsVisible())
        return {PIC_HIDDEN};
    return {};
}

std::uint32_t CEntryItemCADGeo::GetItemColor() const
{
    const CGeo* entity = Entity();
    if (!entity || entity->GetColor() == kNoGeoColor)
        return kNoColor;
    return entity->GetColor();
}

bool CEntryItemCADGeo::IsMarked() const
{
    const CGeo* entity = Entity();
    return entity && entity->IsSelected();
}

std::uint64_t CEntryItemCADGeo::PageGeometryUid() const
{
    const CCADDocEx* doc = FindProject(GetIdent().documentId);
    const CGroupArray* group = doc ? doc->GetGeometry() : nullptr;
    return group ? group->GetUID() : 0;
}

void CEntryItemCADGeo::OnPlainClick()
{
    CCADDocEx* doc = FindProject(GetIdent().documentId);
    CGroupArray* group = doc ? doc->GetGeometry() : nullptr;
    if (!group || !Entity())
        return;
    // The reset goes to the project's root group, whereas OnMultiSelect resets just the container
    // of this item.
    group->SetSelected(false);
    PostGeoChange(kSelection, group->GetUID());
}

bool CEntryItemCADGeo::OnMultiSelect(const std::vector<CProjectExplorerEntry*>& range)
{
    std::vector<CEntryItemCADGeo*> items;
    for (CProjectExplorerEntry* entry : range) {
        auto* item = dynamic_cast<CEntryItemCADGeo*>(entry);
        // The whole range is checked before anything changes, so a foreign entry refuses it with
        // the selection untouched.
        if (!item)
            return false;
        items.push_back(item);
    }
    CGeo* container = Container();
    if (!container)
        return false;
    // Without this reset the range would be added to the earlier selection instead of replacing
    // it.
    container->SetSelected(false);
    for (CEntryItemCADGeo* item : items) {
        CGeo* entity = item->Entity();
        if (!entity)
            return false;
        entity->SetSelected(true);
    }
    PostGeoChange(kSelection, m_containerUid);
    return true;
}

bool CEntryItemCADGeo::LoadContextMenu(SExplorerMenu& menu)
{
    menu.resourceId = kMenuGeometry;
    // Each command id here has a case in OnCommand and in OnUpdateCommandUI; a new one needs both,
    // since the latter disables ids it does not know. The entry with id 0 just opens its submenu.
    menu.items = {
        {kVisible, "Visible", {}},
        {kCopy, "Copy", {}},
        {kCut, "Cut", {}},
        {kPaste, "Paste", {}},
        {kDelete, "Delete", {}},
        {0,
         "Select",
         {{kSameColor, "Same Color", {}},
          {kSameType, "Same Type", {}},
          {kSiblings, "Siblings", {}},
          {kParentGroup, "Parent Group", {}}}},
    };
    return true;
}

void CEntryItemCADGeo::OnCommand(std::uint32_t id)
{
    // The command methods rely on this check: several of them use Container() without testing it
    // for null.
    if (!Container())
        return;
    switch (id) {
    case kVisible: ToggleVisible(); break;
    case kCopy: CopyToClipboard(false); break;
    case kCut: CopyToClipboard(true); break;
    case kPaste: Paste(); break;
    case kDelete: Delete(); break;
    case kSameColor: SelectWhere(true); break;
    case kSameType: SelectWhere(false); break;
    case kSiblings: SelectRelatives(false); break;
    case kParentGroup: SelectRelatives(true); break;
    default: break;
    }
}

void CEntryItemCADGeo::OnUpdateCommandUI(SExplorerCommandUI& ui)
{
    const std::vector<CProjectExplorerEntry*> shown =
        GetPane() ? GetPane()->ListEntriesShownInProperties() : std::vector<CProjectExplorerEntry*>{};
    switch (ui.id) {
    case kVisible: {
        size_t visible = 0;
        for (CProjectExplorerEntry* entry : shown)
            if (auto* item = dynamic_cast<CEntryItemCADGeo*>(entry))
                if (const CGeo* entity = item->Entity(); entity && entity->IsVisible())
                    ++visible;
        // With two of three entries visible the mark is indeterminate. Zero is tested first, so an
        // empty list gives off. Entries that are not geometry items count in the size but not as
        // visible, which also leads to the indeterminate mark.
        ui.check = visible == 0                ? SExplorerCommandUI::CheckOff
                   : visible == shown.size() ? SExplorerCommandUI::CheckOn
                                               : SExplorerCommandUI::CheckIndeterminate;
        ui.enabled = true;
        return;
    }
    case kCopy:
    case kCut:
    case kDelete:
    case kSiblings:
        ui.enabled = true;
        return;
    case kPaste:
        // Only the target is judged here; whether the clipboard holds anything is found out in
        // Paste.
        ui.enabled = dynamic_cast<const CGroupArray*>(Entity()) != nullptr;
        return;
    case kSameColor:
    case kSameType:
    case kParentGroup:
        ui.enabled = !shown.empty();
        return;
    default:
        ui.enabled = false;
        return;
    }
}

void CEntryItemCADGeo::ToggleVisible()
{
    if (!GetPane())
        return;
    // Collected before anything is switched, because the direction depends on all of them: one
    // hidden entity among three shows all three, and the next call, with none hidden, hides all
    // three.
    std::vector<CGeo*> entities;
    bool anyHidden = false;
    for (CProjectExplorerEntry* entry : GetPane()->ListEntriesShownInProperties())
        if (auto* item = dynamic_cast<CEntryItemCADGeo*>(entry))
            if (CGeo* entity = item->Entity()) {
                entities.push_back(entity);
                anyHidden = anyHidden || !entity->IsVisible();
            }
    for (CGeo* entity : entities)
        entity->SetVisible(anyHidden ? 0x1001u : 0x1000u);
    if (!entities.empty())
        MarkProjectModified();
    PostGeoChange(kVisibility, m_containerUid);
}

void CEntryItemCADGeo::CopyToClipboard(bool cut)
{
    if (!GetPane())
        return;
    // Only UIDs go to the clipboard. A cut takes nothing out yet; the entities stay in place until
    // Paste moves them.
    SGeoClipboardContent content;
    content.cut = cut;
    content.uids = Container()->GetSelectedUIDs();
    GetPane()->GetClipboard().PutGeoIds(content);
}

void CEntryItemCADGeo::Paste()
{
    auto* target = dynamic_cast<CGroupArray*>(Entity());
    if (!target || !GetPane())
        return;
    const std::optional<SGeoClipboardContent> content = GetPane()->GetClipboard().GetGeoIds();
    if (!content || content->uids.empty())
        return;
    CGeo* container = Container();
    // All or nothing: an id whose entity was deleted since the copy (or a
    // cut group that would land inside itself) pastes nothing, and the user
    // is told which, rather than a part of the selection arriving.
    std::vector<CGeo*> entities;
    for (std::uint64_t uid : content->uids) {
        CGeo* entity = CGeo::FindByUIDGlobal(uid);
        if (!entity) {
            WriteOutput(OUTPUT_PROJECT, fmt::sprintf(ExplorerText(kPasteVanished), fmt::format("geometry {}", uid)));
            return;
        }
        // A cut entity must also have an owner below this item's container, because the second
        // loop takes it out of that owner without testing for null.
        if (content->cut && (IsInTree(target, entity) || !FindOwnerGroup(entity, container))) {
            WriteOutput(OUTPUT_PROJECT, fmt::sprintf(ExplorerText(kPasteRefused), entity->GetName()));
            return;
        }
        entities.push_back(entity);
    }
    std::vector<std::uint64_t> sources;
    for (CGeo* entity : entities) {
        if (content->cut) {
            int position = -1;
            // Owner and position are looked up anew for each entity, since taking out an earlier
            // one can shift those behind it.
            CGroupArray* owner = FindOwnerGroup(entity, container, &position);
            // A group that loses several entities is listed once, so it rebuilds its children
            // once.
            if (std::find(sources.begin(), sources.end(), owner->GetUID()) == sources.end())
                sources.push_back(owner->GetUID());
            target->Add(owner->RemoveAt(position));
        } else if (CGeo* copy = entity->Clone()) {
            target->Add(copy);
        }
    }
    MarkProjectModified();
    // The events wait until the last entity has arrived, so an item that rebuilds itself reads the
    // final members.
    for (std::uint64_t uid : sources)
        PostGeoChange(kMembers, uid);
    PostGeoChange(kMembers, target->GetUID());
    PostGeoChange(kContent, m_containerUid);
}

void CEntryItemCADGeo::Delete()
{
    CGeo* container = Container();
    const std::vector<std::uint64_t> uids = container->GetSelectedUIDs();
    if (uids.empty())
        return;
    // The page of the selected geometry reads the entities it shows: it goes
    // before any of them is detached or destroyed.
    if (GetPane() && GetPane()->GetPageHost()) {
        const SSelectionIdent* shown = GetPane()->GetPageHost()->GetShownIdent();
        if (shown && shown->kind == ENTRY_GEOMETRY)
            GetPane()->GetPageHost()->ClearPage();
    }
    for (auto it = uids.rbegin(); it != uids.rend(); ++it) {
        CGeo* entity = CGeo::FindByUIDGlobal(*it);
        if (!entity)
            break;
        int position = -1;
        CGroupArray* owner = FindOwnerGroup(entity, container, &position);
        // The search runs below the container, so the container itself has no owner; that is how
        // the root item's case is recognised.
        if (!owner) {
            CCADDocEx* doc = FindProject(GetIdent().documentId);
            if (entity == container && doc && doc->GetGeometry() == container) {
                // The root item's case: the project's geometry goes whole.
                const std::uint64_t uid = container->GetUID();
                // The group may no longer exist after this call, which is why its UID was read
                // beforehand.
                doc->SetGeometry(nullptr);
                doc->SetModifiedFlag();
                PostGeoChange(kRemoved, uid);
                return;
            }
            // A selected group other than the project's geometry cannot be
            // found inside itself: it stays.
            break;
        }
        // The group gives up ownership here. The entity lives to the end of this pass, so kRemoved
        // is posted before it is destroyed.
        std::unique_ptr<CGeo> detached(owner->RemoveAt(position));
        MarkProjectModified();
        PostGeoChange(kRemoved, *it);
    }
    PostGeoChange(kContent, m_containerUid);
}

void CEntryItemCADGeo::SelectWhere(bool sameColor)
{
    const CGeo* entity = Entity();
    if (!entity)
        return;
    const std::uint32_t color = entity->GetColor();
    const int type = entity->GetType();
    // Nothing is deselected beforehand, so the matches join the existing selection. The result is
    // tested for null before it is used.
    BorrowedGroup collected(Container()->CollectIf([&](const CGeo* g) {
        return sameColor ? g->GetColor() == color : g->GetType() == type;
    }));
    if (collected)
        collected->SetSelected(true);
    PostGeoChange(kSelection, m_containerUid);
}

void CEntryItemCADGeo::SelectRelatives(bool parentGroup)
{
    const CGeo* entity = Entity();
    if (!entity)
        return;
    // For the root item entity and container are the same group, so no owner is found and the
    // command does nothing.
    CGroupArray* owner = FindOwnerGroup(entity, Container());
    if (!owner)
        return;
    if (parentGroup) {
        owner->SetSelected(true);
    } else {
        // Members that are groups are left out. The item's own entity is selected with its
        // siblings unless it is a group itself.
        for (CGeo* member : owner->GetMembers())
            if (member && !dynamic_cast<CGroupArray*>(member))
                member->SetSelected(true);
    }
    PostGeoChange(kSelection, m_containerUid);
}

void CEntryItemCADGeo::OnGeoChanged(CGeoChangedEvent* event)
{
    // Every item follows all geometry events and picks out those with its own UID.
    if (event->m_uid != GetEntityUid())
        return;
    switch (event->GetObjectKind()) {
    case kSelection:
    case 21:
    case kVisibility:
    case 23:
        // Selection and visibility changes arrive under the UID of a group although the look of
        // its members changes. No item is rebuilt; the rows take their marks, state pictures and
        // colours from the entities when asked again.
        InvalidateTree();
        return;
    case kName:
        if (const CGeo* entity = Entity())
            SetText(entity->GetName());
        return;
    case kMembers: {
        IExplorerTree* tree = GetPane() ? GetPane()->GetTree() : nullptr;
        // Drawing is held back while the subtree is replaced, so that no half-built state shows.
        // Without a pane or tree the children are still replaced.
        if (tree)
            tree->SetRedraw(false);
        RemoveAllChildren();
        BuildChildren();
        if (tree)
            tree->SetRedraw(true);
        return;
    }
    case kRemoved:
        RemoveFromParent(); // destroys this entry: nothing may follow
        return;
    default:
        return;
    }
}
