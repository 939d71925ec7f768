/*
 * Shows the title-block part of a document's drawing layout as grid rows and writes edits back to
 * it. Fill creates the rows without their values and ends with RefreshPropertyGrid, which reads
 * the layout into them. ApplyRow goes the other way: it copies the layout, changes one member and
 * hands the whole copy to the document. An accepted edit is announced by an event that the page
 * itself follows, so its rows are read again. The document is looked up by its id each time and no
 * pointer to it is kept.
 */
#include "app/pages/CSelectedTitleblock.h"

#include "app/pages/PageTexts.h"

#include "app/document/CCADDocEx.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Dialog/api/GridRowActions.h"
#include "Lumo_Dialog/api/RowFactories.h"
#include "drawing/layout/TemplateLayout.h"

#include <ctime>

namespace {

// Text rows: data id, caption, description and the text's slot in the layout.
struct STextRow {
    uint64_t id;
    uint32_t caption;
    uint32_t description;
    int slot;
};
// In display order. Row ids and slots do not run in parallel (272 holds slot 1, 276 holds slot 0),
// so the slot must come from the table. The date, 275, has a row of its own kind and is missing
// here; Fill places it after the fourth entry, so inserting an entry before that point moves the
// date.
constexpr STextRow kMainTexts[] = {
    {272, 31663, 30384, 1}, {273, 31664, 30385, 2}, {274, 31653, 30374, 5},
    {276, 31651, 30372, 0}, {277, 31648, 30369, 3}, {278, 31649, 30370, 4},
    {279, 31659, 30380, 7}, {280, 31662, 30383, 8}, {281, 31661, 30382, 9},
};
// These ids must stay within RowFirstExtra to RowLastText, the range RefreshPropertyGrid enables
// and disables as one.
constexpr STextRow kExtraTexts[] = {
    {282, 31666, 30387, 10}, {283, 31665, 30386, 11}, {284, 31656, 30377, 12}, {285, 31660, 30381, 13},
    {286, 31667, 30388, 14}, {287, 31658, 30379, 15}, {288, 31647, 30368, 16}, {289, 31652, 30373, 17},
};
// The one slot from 0 to 17 that neither table uses.
constexpr int kDateSlot = 6;

// The layout slot of a text row; -1 for none.
int TextSlot(uint64_t id)
{
    if (id == CSelectedTitleblock::RowDate)
        return kDateSlot;
    for (const STextRow& t : kMainTexts)
        if (t.id == id)
            return t.slot;
    for (const STextRow& t : kExtraTexts)
        if (t.id == id)
            return t.slot;
    // ApplyRow takes -1 as a row it does not know and changes nothing.
    return -1;
}

CCADDocEx* FindTitleblockDocument(uint32_t documentId)
{
    // A document of another type also gives null, so each caller tests the result.
    return dynamic_cast<CCADDocEx*>(FindDocumentById(static_cast<int32_t>(documentId)));
}

} // namespace

CSelectedTitleblock::CSelectedTitleblock(const SSelectionIdent& ident) : CSelectedObject(ident)
{
    // The handler does not look at which document the event names; a refresh just reads this
    // page's own layout again.
    Follow<CTemplateChangedEvent>([this](CTemplateChangedEvent*) { RefreshPropertyGrid(); });
}

void CSelectedTitleblock::Fill(IPropertyGrid& grid)
{
    if (!FindTitleblockDocument(GetIdent().documentId))
        return;
    const auto text = [&](const STextRow& t, IGridRow* parent) {
        CreateValueProperty(grid, t.caption, t.description, std::string(), t.id, parent);
    };

    IGridRow* layout = CreateGroupProperty(grid, 30551, nullptr);
    CreateRadioButtonGroup(grid, 31201, 0,
                           {{31202, -1, 0, RowSmallCells, 31096}, {31203, -1, 0, RowBigCells, 31097}}, 0,
                           layout);
    CreateCheckboxProperty(grid, PageText(31654), PageText(30375), std::string(), 0, RowExtraFields, layout);
    CreateCheckboxProperty(grid, PageText(31655), PageText(30376), std::string(), 0, RowRevision, layout);
    // Each choice carries the layout's language number as its data (2, 1, 4, 7). Reading and
    // writing both go by that number and not by position, so the choices can be reordered without
    // changing what a layout means.
    IGridRow* language = CreateComboBoxExProperty(
        grid, 31657, 30378,
        {{30685, -1, 0, 2, 0}, {30682, -1, 0, 1, 0}, {30684, -1, 0, 4, 0}, {30680, -1, 0, 7, 0}}, 0,
        RowLanguage, 0, layout);
    language->SetEditable(false); // a choice, no free text

    IGridRow* main = CreateGroupProperty(grid, 30552, nullptr);
    // Rows 272, 273, 274 and 276, then the date, then the rest from 277 on.
    for (size_t i = 0; i < 4; ++i)
        text(kMainTexts[i], main);
    CreateCreationDateProperty(
        grid, std::string(), [this](int) { OnToday(); }, main);
    for (size_t i = 4; i < std::size(kMainTexts); ++i)
        text(kMainTexts[i], main);

    IGridRow* extra = CreateGroupProperty(grid, 30550, nullptr);
    for (const STextRow& t : kExtraTexts)
        text(t, extra);
    // Needs all rows in place, since it finds them by id.
    RefreshPropertyGrid();
}

void CSelectedTitleblock::RefreshPropertyGrid()
{
    // A layout event can call this at a time when there is no document or grid to work with.
    CCADDocEx* doc = FindTitleblockDocument(GetIdent().documentId);
    if (!doc || !GetGrid())
        return;
    const TemplateLayout& layout = doc->GetTemplateSheet().GetLayout();
    if (IGridRow* radio = Row(RowSmallCells))
        SelectRadioSubItemByData(*radio,
                                 layout.Switch(TLS_TITLEBLOCK_BIG_GRID) ? RowBigCells : RowSmallCells);
    // One switch sets both the check box and whether the extra text rows can be edited.
    const bool extraActive = layout.Switch(TLS_TITLEBLOCK_USAGE);
    if (IGridRow* row = Row(RowExtraFields))
        row->SetValue(int32_t(extraActive ? 1 : 0));
    if (IGridRow* row = Row(RowRevision))
        row->SetValue(int32_t(layout.Switch(TLS_TITLEBLOCK_REVISION) ? 1 : 0));
    if (IGridRow* row = Row(RowLanguage))
        SelectOptionByData(*row, layout.language);
    // Every id from 272 to 289 has a slot, so TextSlot cannot give -1 here. A new id in this range
    // without a slot would turn -1 into a huge index.
    for (uint64_t id = RowFirstText; id <= RowLastText; ++id)
        if (IGridRow* row = Row(id)) {
            row->SetValue(layout.texts.texts[static_cast<size_t>(TextSlot(id))]);
            // Disabling leaves the text in the row and in the layout, so it is still there when
            // the fields are activated again.
            if (id >= RowFirstExtra)
                row->Enable(extraActive);
        }
}

void CSelectedTitleblock::OnToday()
{
    IGridRow* row = Row(RowDate);
    if (!row)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[129] = {};
    // "%x" is the date format of the current C locale. A result of 0 means the text did not fit
    // and the buffer's content is undefined, so the row keeps its old date.
    if (!localtime_r(&now, &local) || std::strftime(text, sizeof text, "%x", &local) == 0)
        return;
    // The row then reports the change like a typed date: the pane applies
    // it, stamps the document and redraws the views.
    row->SetValue(std::string(text));
}

int CSelectedTitleblock::ApplyRow(IGridRow& row)
{
    CCADDocEx* doc = FindTitleblockDocument(GetIdent().documentId);
    if (!doc)
        return 0;
    // Work on a copy: every early return below leaves the document's layout as it was.
    TemplateLayout copy = doc->GetTemplateSheet().GetLayout();
    const uint64_t id = row.DataId();
    switch (id) {
    case RowExtraFields:
        copy.switches[TLS_TITLEBLOCK_USAGE] = RowValueAsInt(row.Value()) != 0;
        break;
    case RowRevision:
        copy.switches[TLS_TITLEBLOCK_REVISION] = RowValueAsInt(row.Value()) != 0;
        break;
    // The two radio rows have separate ids but write the same switch, one clearing it and the
    // other setting it.
    case RowSmallCells:
        copy.switches[TLS_TITLEBLOCK_BIG_GRID] = false;
        break;
    case RowBigCells:
        copy.switches[TLS_TITLEBLOCK_BIG_GRID] = true;
        break;
    case RowLanguage: {
        const int option = GetPropertyOptionIndex(row);
        const auto choices = row.Choices();
        // Without a valid selection the index would read outside the choices.
        if (option < 0 || option >= int(choices.size()))
            return 0;
        copy.language = static_cast<uint32_t>(choices[option].data);
        break;
    }
    // The date and the seventeen table texts arrive here; for example, row 282 writes slot 10.
    default: {
        const int slot = TextSlot(id);
        if (slot < 0)
            return 0;
        copy.texts.texts[static_cast<size_t>(slot)] = RowValueAsText(row.Value());
    }
    }
    // Any result but 0 means no undo step, no event and a return of 0, as for an edit that was not
    // applied.
    if (doc->SetTemplateLayout(copy) != 0)
        return 0;
    // Recorded only once the document has taken the layout. The row's caption replaces the "%s" of
    // the step's text, if it has one.
    doc->GetUndoHistory().RecordStep(FormatPageText(31204, row.Caption()), doc->GetDocumentId());
    CTemplateChangedEvent event(0, doc->GetDocumentId());
    CEventManager::GetInstance().SendEvent(event);
    return 4;
}
