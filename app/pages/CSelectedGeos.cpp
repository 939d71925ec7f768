/*
 * Shows the selected members of one geometry group as property rows and writes edits back to all
 * of them. Fill and ApplyRow each look the group up by UID and collect its selected members
 * afresh, so no geometry pointer is held between calls. After an edit ApplyRow posts a
 * CGeoChangedEvent, and the handler set up in the constructor rebuilds the rows when a selection
 * or visibility event concerns this group.
 */
#include "app/pages/CSelectedGeos.h"

#include "app/pages/PageTexts.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Dialog/api/RowFactories.h"
#include "geometry/core/CGeo.h"

#include <vector>

namespace {

// Bit 24 lies just above the 24 bits of an RGB value, so black (0) stays distinct from having no
// own colour.
constexpr std::uint32_t kNoOwnColour = 0x01000000;
// With the visible bit: groups pass the call on to their members.
constexpr std::uint32_t kVisibleAttribute = 0x1000;

// Object kinds of CGeoChangedEvent. The page listens to the first two and posts the last three.
constexpr int kSelectionChanged = 20;
constexpr int kVisibilityChanged = 22;
constexpr int kDisplayChanged = 23;
constexpr int kNameChanged = 24;

// A null group gives an empty list, so callers can pass the result of Group() unchecked.
std::vector<CGeo*> SelectedOf(CGeo* group)
{
    std::vector<CGeo*> selected;
    if (group)
        group->GetSelected(selected);
    return selected;
}

void PostGeoEvent(int kind, std::uint64_t uid)
{
    CEventManager::GetInstance().PostEvent(new CGeoChangedEvent(kind, 0, uid));
}

} // namespace

CSelectedGeos::CSelectedGeos(const SSelectionIdent& ident, std::uint64_t groupUid)
    : CSelectedObject(ident), m_groupUid(groupUid)
{
    // Name and display changes are ignored here, so setting a name or colour does not rebuild the
    // rows through this handler. Either UID may no longer resolve, hence the null tests.
    Follow<CGeoChangedEvent>([this](CGeoChangedEvent* event) {
        if (event->GetObjectKind() != kSelectionChanged && event->GetObjectKind() != kVisibilityChanged)
            return;
        const CGeo* group = Group();
        const CGeo* changed = CGeo::FindByUIDGlobal(event->m_uid);
        if (group && changed && group->Contains(changed))
            RefreshPropertyGrid();
    });
}

CGeo* CSelectedGeos::Group() const
{
    return m_groupUid ? CGeo::FindByUIDGlobal(m_groupUid) : nullptr;
}

void CSelectedGeos::OnDeselect(IPropertyPage* next)
{
    // A click on another geometry of the same part keeps the selection the
    // click made (Ctrl added to it); the next page shows it.
    if (const auto* geos = dynamic_cast<const CSelectedGeos*>(next); geos && geos->m_groupUid == m_groupUid)
        return;
    if (CGeo* group = Group())
        group->SetSelected(false);
}

void CSelectedGeos::RefreshPropertyGrid()
{
    IPropertyGrid* grid = GetGrid();
    if (!grid)
        return;
    // The rows depend on how many are selected (the name of one only).
    grid->Freeze();
    // Fill only adds rows, so the old ones must go first.
    grid->Clear();
    Fill(*grid);
    grid->Thaw();
}

void CSelectedGeos::Fill(IPropertyGrid& grid)
{
    const std::vector<CGeo*> selected = SelectedOf(Group());
    if (selected.empty()) {
        // Nothing left to show: the pane empties once this call is over.
        RemoveSelfLater();
        return;
    }
    IGridRow* info = CreateGroupProperty(grid, 30593, nullptr);
    if (selected.size() == 1)
        CreateValueProperty(grid, 31645, 30366, selected.front()->GetName(), RowName, info);

    // The first colour that differs from the first member's makes the state
    // mixed; the colour row shows it unless it is "no own colour".
    const std::uint32_t first = selected.front()->GetColor();
    // 0 is unticked, 1 ticked, 2 mixed. With members "none, red" the state is 2 and red is shown;
    // with "red, none" it is 2 and red stays; with "red, blue" it is 2 and blue is shown.
    int customState = first != kNoOwnColour ? 1 : 0;
    std::uint32_t shown = first;
    for (const CGeo* geo : selected)
        if (geo->GetColor() != first) {
            customState = 2;
            if (geo->GetColor() != kNoOwnColour)
                shown = geo->GetColor();
            break;
        }
    int visibleState = selected.front()->IsVisible() ? 1 : 0;
    for (const CGeo* geo : selected)
        if (geo->IsVisible() != selected.front()->IsVisible())
            visibleState = 2;

    IGridRow* display = CreateGroupProperty(grid, 30041, nullptr);
    CreateCheckboxProperty(grid, 31644, 30365, 31644, customState, RowCustomColour, display);
    // The mask drops the marker bit, so "no own colour" appears as black.
    CreateColorProperty(grid, 31643, 30364, shown & 0xFFFFFFu, RowColour, display);
    CreateCheckboxProperty(grid, 31646, 30367, 31646, visibleState, RowVisible, display);
}

int CSelectedGeos::ApplyRow(IGridRow& row)
{
    CGeo* group = Group();
    const std::vector<CGeo*> selected = SelectedOf(group);
    if (!group || selected.empty())
        return 0;
    const RowValue value = row.Value();
    switch (row.DataId()) {
    case RowName:
        // Tested again because the selection may have changed since the row was made.
        if (selected.size() == 1) {
            selected.front()->SetName(RowValueAsText(value));
            PostGeoEvent(kNameChanged, selected.front()->GetUID());
        }
        break;
    case RowColour:
        if (const auto* colour = std::get_if<SGridColour>(&value)) {
            for (CGeo* geo : selected)
                geo->SetColor(colour->rgb);
            // One event carrying the group's UID stands for all the members changed.
            PostGeoEvent(kDisplayChanged, group->GetUID());
        }
        break;
    case RowVisible: {
        // Gives 0x1001 to show and 0x1000 to hide; any row value above 0 counts as visible.
        const std::uint32_t flags = (RowValueAsInt(value) > 0 ? 1u : 0u) | kVisibleAttribute;
        for (CGeo* geo : selected)
            geo->SetVisible(flags);
        PostGeoEvent(kVisibilityChanged, group->GetUID());
        break;
    }
    case RowCustomColour: {
        // Only 1 counts as ticked; with any other value each selected geometry loses its own
        // colour.
        const bool ticked = RowValueAsInt(value) == 1;
        std::uint32_t colour = kNoOwnColour;
        if (IGridRow* colourRow = Row(RowColour)) {
            colourRow->Enable(ticked);
            const RowValue shown = colourRow->Value();
            // Ticking takes over the colour the colour row shows. The marker bit is cleared, or
            // the result could be read as "no own colour" again.
            if (ticked)
                if (const auto* rgb = std::get_if<SGridColour>(&shown))
                    colour = rgb->rgb & ~kNoOwnColour;
        }
        for (CGeo* geo : selected)
            geo->SetColor(colour);
        PostGeoEvent(kDisplayChanged, group->GetUID());
        break;
    }
    default:
        break;
    }
    return 0;
}
