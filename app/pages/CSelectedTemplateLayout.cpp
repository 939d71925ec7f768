/*
 * Shows the layout of a document's template sheet as rows and turns each edit into a changed copy
 * of that layout. Fill creates the rows with placeholder values, and RefreshPropertyGrid then puts
 * in the real ones. ApplyRow changes the copy, hands it to the document, records an undo step and
 * sends a change event. The page follows that same event, so its own edits and changes made
 * elsewhere reach the rows by one path.
 */
#include "app/pages/CSelectedTemplateLayout.h"

#include "app/pages/PageTexts.h"

#include "app/document/CCADDocEx.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Dialog/api/GridRowActions.h"
#include "Lumo_Dialog/api/RowFactories.h"
#include "drawing/layout/TemplateLayout.h"

#include <algorithm>
#include <cfloat>

namespace {

constexpr uint32_t kBlankUnit = 8619;
// Equals the text id of the first kPapers entry; the two must agree.
constexpr int32_t kUserDefined = 31009;

struct SPaper {
    int32_t textId;
    double width;
    double height;
};

// The papers the list offers, in its order (width <= height, mm).
constexpr SPaper kPapers[] = {
    {31009, 100, 100},      {30982, 210, 297},      {30981, 297, 420},      {30980, 420, 594},
    {30979, 594, 841},      {30978, 841, 1189},     {30998, 1189, 1681},    {31000, 250, 353},
    {30999, 353, 500},      {30987, 229, 324},      {30986, 324, 458},      {31002, 257, 364},
    {31001, 364, 515},      {30990, 184.15, 266.7}, {31007, 215.9, 279.4},  {30992, 215.9, 304.8},
    {30994, 215.9, 330.2},  {31006, 215.9, 355.6},  {30993, 215.9, 381.0},  {30983, 228.6, 304.8},
    {30997, 254.0, 355.6},  {31005, 279.4, 431.8},  {30991, 304.8, 381.0},  {30984, 304.8, 457.2},
    {31008, 330.2, 482.6},  {30985, 431.8, 558.8},  {30988, 558.8, 863.6},  {30989, 863.6, 1117.6},
    {30995, 711.2, 1016.0}, {30996, 711.2, 1117.6}, {31003, 863.6, 1397.0}, {31004, 1016.0, 1397.0},
};

// The table entry (1 and up) of exactly that size; 0 for none.
size_t PaperIndex(double width, double height)
{
    // Entry 0 is the user-defined one and is skipped, so its 100 x 100 is not matched and the
    // result 0 can stand for it. The comparison is exact and expects the shorter side first: 210 x
    // 297 gives 1, 297 x 210 gives 0.
    for (size_t i = 1; i < std::size(kPapers); ++i)
        if (kPapers[i].width == width && kPapers[i].height == height)
            return i;
    return 0;
}

// Check rows and the switches they stand for.
struct SSwitchRow {
    uint64_t id;
    TemplateLayoutSwitch slot;
};
// Read by RefreshPropertyGrid to show the rows and by ApplyRow to store them. A check row without
// an entry here would stay unticked and its edits would be refused. TLS_DOUBLE_FRAME is absent
// because a list row stands for it.
constexpr SSwitchRow kSwitches[] = {
    {223, TLS_SHOW_PASS1},         {224, TLS_SHOW_PASS2},
    {225, TLS_SHOW_PASS3},         {226, TLS_SHOW_PASS4},
    {227, TLS_SHOW_PASS5},         {239, TLS_SHOW_TITLE_BLOCK},
    {240, TLS_SHOW_FRAME},         {241, TLS_SHOW_CUT_AND_BEND_MARKS},
    {242, TLS_SHOW_PAGE_BORDER},   {255, TLS_MARK_ARC_CENTER},
    {262, TLS_STAPLE_MARKER},      {263, TLS_GRID_MARKERS_TOP},
    {264, TLS_GRID_MARKERS_BOT},   {265, TLS_GRID_MARKERS_LEFT},
    {266, TLS_GRID_MARKERS_RIGHT},
};

// Number rows and the values they stand for.
struct SValueRow {
    uint64_t id;
    TemplateLayoutValue slot;
};
// Works like kSwitches. Paper width and height are left out since ApplyRow has to handle them as a
// pair.
constexpr SValueRow kValues[] = {
    {245, TLV_SCALE_PRODUCT_SIDE_VIEW}, {246, TLV_SCALE_PRODUCT_CROSSSECTION},
    {249, TLV_LINE_WIDTH_CONTOUR},      {250, TLV_LINE_WIDTH_WITNESS},
    {251, TLV_LINE_WIDTH_CENTER},       {252, TLV_LINE_WIDTH_ANNOTATION},
    {253, TLV_DIM_TEXT_HEIGHT},         {254, TLV_ARROW_LENGTH},
};

CCADDocEx* FindDocument(uint32_t documentId)
{
    return dynamic_cast<CCADDocEx*>(FindDocumentById(static_cast<int32_t>(documentId)));
}

// Gives the data value behind the chosen option, not its position: in the layout list the first
// option carries 3. The result is -1 when nothing valid is chosen, so callers must test it before
// using it as an index or an unsigned number.
int64_t ShownData(const IGridRow& row)
{
    const int option = GetPropertyOptionIndex(row);
    const auto choices = row.Choices();
    return option >= 0 && option < int(choices.size()) ? int64_t(choices[option].data) : -1;
}

} // namespace

CSelectedTemplateLayout::CSelectedTemplateLayout(const SSelectionIdent& ident) : CSelectedObject(ident)
{
    // Any layout change (another page, a command) shows here.
    Follow<CTemplateChangedEvent>([this](CTemplateChangedEvent*) { RefreshPropertyGrid(); });
}

void CSelectedTemplateLayout::Fill(IPropertyGrid& grid)
{
    if (!FindDocument(GetIdent().documentId))
        return;
    const auto list = [&](uint32_t caption, uint32_t description, const std::vector<SGridOption>& options,
                          uint64_t id, uint32_t picture, IGridRow* parent) {
        IGridRow* row = CreateComboBoxExProperty(grid, caption, description, options, 0, id, picture, parent);
        row->SetEditable(false); // a choice, no free text
        return row;
    };
    const auto check = [&](uint32_t caption, uint32_t description, uint32_t label, uint64_t id,
                           IGridRow* parent) {
        CreateCheckboxProperty(grid, PageText(caption), PageText(description), PageText(label), 0, id,
                               parent);
    };
    const auto number = [&](uint32_t caption, uint32_t description, uint32_t unit, uint64_t id,
                            double minimum, double maximum, IGridRow* parent) {
        return CreateNumberWithUnitProperty(grid, caption, description, 0.0, unit, id, minimum, maximum, 0,
                                            parent);
    };
    const auto subGroup = [&](uint32_t caption, IGridRow* parent) {
        RowDesc desc;
        desc.kind = RowKind::Group;
        desc.caption = PageText(caption);
        desc.value = std::string();
        return grid.AddRow(parent, desc);
    };

    IGridRow* paper = CreateGroupProperty(grid, 30560, nullptr);
    std::vector<SGridOption> papers;
    // The data value is the table index, which PaperIndex returns and ApplyRow uses to look the
    // size up again.
    for (size_t i = 0; i < std::size(kPapers); ++i)
        papers.push_back({kPapers[i].textId, -1, 0, i, 0});
    list(31698, 30414, papers, RowPaper, 0, paper);
    number(31699, 30415, kTextUnitMm, RowWidth, 1.0, DBL_MAX, paper);
    number(31696, 30412, kTextUnitMm, RowHeight, 1.0, DBL_MAX, paper);
    list(31697, 30413, {{30961, -1, 0, 0, 0}, {30960, -1, 0, 1, 0}}, RowOrientation, 0, paper);

    IGridRow* elements = CreateGroupProperty(grid, 30555, nullptr);
    IGridRow* passes = subGroup(30561, elements);
    for (int i = 0; i < 5; ++i) {
        std::string caption = PageText(31700);
        const size_t at = caption.find("%d");
        if (at != std::string::npos)
            caption.replace(at, 2, std::to_string(i + 1));
        // The ids count up from RowPass1 and must match the five pass entries in kSwitches.
        CreateCheckboxProperty(grid, caption, PageText(30416), std::string(), 0, RowPass1 + i, passes);
    }
    passes->Expand(false);
    // The data values 3 to 8 are the layout numbers themselves: ApplyRow stores them unchanged and
    // the refresh selects by them.
    list(31690, 30406,
         {{30967, 3, 0, 3, 0},
          {30966, 4, 0, 4, 0},
          {30969, 5, 0, 5, 0},
          {30968, 6, 0, 6, 0},
          {30965, 7, 0, 7, 0},
          {30964, 8, 0, 8, 0}},
         RowLayout, 607, elements);
    IGridRow* parts = subGroup(30557, elements);
    check(31808, 30425, 0, RowTitleBlock, parts);
    check(31679, 30400, 0, RowFrame, parts);
    check(31695, 30411, 0, RowPageBorder, parts);

    IGridRow* scale = CreateGroupProperty(grid, 30562, nullptr);
    IGridRow* product = subGroup(30564, scale);
    for (uint64_t id : {RowScaleSideView, RowScaleCrossSection}) {
        IGridRow* row = number(id == RowScaleSideView ? 31806 : 31805, id == RowScaleSideView ? 30423 : 30422,
                               kBlankUnit, id, 0.1, DBL_MAX, product);
        // Read, changed and set back as a whole, so the row's other number settings stay as they
        // were.
        SNumberSettings s = row->Number();
        s.precision = 2;
        row->SetNumber(s);
    }

    IGridRow* lines = CreateGroupProperty(grid, 30559, nullptr);
    number(31694, 30410, kTextUnitMm, RowLineSolid, -DBL_MAX, DBL_MAX, lines);
    number(31693, 30409, kTextUnitMm, RowLineHelp, -DBL_MAX, DBL_MAX, lines);
    number(31691, 30407, kTextUnitMm, RowLineCenter, -DBL_MAX, DBL_MAX, lines);
    number(31692, 30408, kTextUnitMm, RowLineAnnotation, -DBL_MAX, DBL_MAX, lines);

    IGridRow* annotation = CreateGroupProperty(grid, 30554, nullptr);
    number(31807, 30424, kTextUnitMm, RowTextHeight, 0.1, 10.0, annotation);
    number(31678, 30399, kTextUnitMm, RowArrowLength, 0.1, 10.0, annotation);
    check(31677, 30398, 0, RowArcCentres, annotation);

    IGridRow* frame = CreateGroupProperty(grid, 30556, nullptr);
    list(31680, 30401, {{30933, -1, 0, 0, 0}, {30932, -1, 0, 1, 0}}, RowBorderType, 0, frame);
    check(31683, 30404, 0, RowStaple, frame);
    check(31681, 30402, 0, RowCutAndBend, frame);
    check(31682, 30403, 30077, RowGridTop, frame);
    // This row and the next two take the ids after RowGridTop, which must match the order of the
    // grid marker entries in kSwitches: top, bottom, left, right.
    check(12901, 12901, 30074, RowGridTop + 1, frame);
    check(12901, 12901, 30075, RowGridTop + 2, frame);
    check(12901, 12901, 30076, RowGridTop + 3, frame);
    frame->Expand(false);

    // The rows hold placeholders until now. This must stay the last step, as a row created after
    // it would keep its zero.
    RefreshPropertyGrid();
}

// Copies the document's current layout into the rows. It also runs on events, when the page may
// have no grid or its document may be gone, and then does nothing; rows not found are skipped.
void CSelectedTemplateLayout::RefreshPropertyGrid()
{
    CCADDocEx* doc = FindDocument(GetIdent().documentId);
    if (!doc || !GetGrid())
        return;
    const TemplateLayout& layout = doc->GetTemplateSheet().GetLayout();
    const auto set = [&](uint64_t id, const RowValue& value) {
        if (IGridRow* row = Row(id))
            row->SetValue(value);
    };
    const auto choose = [&](uint64_t id, uint64_t data) {
        if (IGridRow* row = Row(id))
            SelectOptionByData(*row, data);
    };
    // ApplyRow stores the shorter side as width whatever the orientation, which is the order
    // PaperIndex needs. A size outside the table gives 0 and selects the user-defined entry.
    choose(RowPaper, PaperIndex(layout.paper.width, layout.paper.height));
    set(RowWidth, layout.PaperExtentX());
    set(RowHeight, layout.PaperExtentY());
    choose(RowOrientation, layout.landscape ? 1 : 0);
    choose(RowLayout, layout.layout);
    choose(RowBorderType, layout.Switch(TLS_DOUBLE_FRAME) ? 1 : 0);
    for (const SSwitchRow& s : kSwitches)
        set(s.id, int32_t(layout.Switch(s.slot) ? 1 : 0));
    for (const SValueRow& v : kValues)
        set(v.id, layout.Value(v.slot));
}

int CSelectedTemplateLayout::ApplyRow(IGridRow& row)
{
    CCADDocEx* doc = FindDocument(GetIdent().documentId);
    if (!doc)
        return 0;
    // Edits go into a copy, so a row that is refused further down leaves the document's layout
    // alone.
    TemplateLayout copy = doc->GetTemplateSheet().GetLayout();
    const uint64_t id = row.DataId();
    switch (id) {
    case RowPaper: {
        // A listed paper brings its size along; the user-defined entry changes only the format and
        // keeps the present size.
        const int64_t index = ShownData(row);
        if (index > 0 && index < int64_t(std::size(kPapers)))
            copy.paper = {kPapers[index].textId, kPapers[index].width, kPapers[index].height};
        else if (index == 0)
            copy.paper.format = kUserDefined;
        break;
    }
    case RowWidth:
    case RowHeight: {
        // Both rows are read whichever was edited, since one number can swap the shorter and the
        // longer side. Example: width 420 and height 297 become 297 x 420, table entry 2, with
        // landscape set. Equal sides count as not landscape.
        const double width = Row(RowWidth) ? RowValueAsDouble(Row(RowWidth)->Value()) : 0.0;
        const double height = Row(RowHeight) ? RowValueAsDouble(Row(RowHeight)->Value()) : 0.0;
        const double shorter = std::min(width, height), longer = std::max(width, height);
        const size_t index = PaperIndex(shorter, longer);
        copy.paper = {index ? kPapers[index].textId : kUserDefined, shorter, longer};
        copy.landscape = width > height;
        break;
    }
    case RowOrientation:
        copy.landscape = ShownData(row) > 0;
        break;
    case RowLayout:
        // Tested first because -1 cast to an unsigned 32-bit number would become 4294967295.
        // Orientation and border type need no such test: there -1 has the same effect as their
        // first option.
        if (ShownData(row) < 0)
            return 0;
        copy.layout = static_cast<uint32_t>(ShownData(row));
        break;
    case RowBorderType:
        copy.switches[TLS_DOUBLE_FRAME] = ShownData(row) > 0;
        break;
    default: {
        // The id is looked up in both tables; one found in neither changes nothing.
        bool known = false;
        for (const SSwitchRow& s : kSwitches)
            if (s.id == id) {
                copy.switches[s.slot] = RowValueAsInt(row.Value()) != 0;
                known = true;
            }
        for (const SValueRow& v : kValues)
            if (v.id == id) {
                copy.values[v.slot] = RowValueAsDouble(row.Value());
                known = true;
            }
        if (!known)
            return 0;
    }
    }
    // Undo step and event follow only when the document has accepted the layout; a result other
    // than 0 ends here with neither.
    if (doc->SetTemplateLayout(copy) != 0)
        return 0;
    doc->GetUndoHistory().RecordStep(FormatPageText(31098, row.Caption()), doc->GetDocumentId());
    // Sent at once: this page and the title-block page show the new layout.
    CTemplateChangedEvent event(0, doc->GetDocumentId());
    // Reaches this page's own handler too, which refreshes the rows: after typing 297 x 420 the
    // paper list moves to that format. The event lives on the stack, so it must be handled before
    // the method returns and can't be queued.
    CEventManager::GetInstance().SendEvent(event);
    return 4;
}
