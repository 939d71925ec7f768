/*
 * Shows and edits one station of a product in the calibration plan, named by product index1 and
 * station index2 of the page's ident. No plan pointer is kept between calls: the methods lock the
 * plan by document id, look the station up again and give up quietly when it is gone. Fill creates
 * the rows and RefreshPropertyGrid gives them the model's values, divided by the thermal factor
 * while that display is on; edits are multiplied by the same factor on their way back. ApplyRow
 * passes an edit to ApplyToStation, records an undo step if the model changed and posts events
 * once the lock is released. The toolbar commands either select another station or edit the list
 * of stations.
 */
#include "app/pages/CSelectedFinishedPartItem.h"

#include "app/pages/CLockedPlan.h"
#include "app/pages/PageTexts.h"

#include "app/document/CCADDocEx.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Dialog/api/GridRowActions.h"
#include "Lumo_Dialog/api/RowFactories.h"
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/SetCSdata.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr uint32_t kUnitMm2 = 31840;
// Event kinds: 51 and 59 are posted by this page after edits, while 12 is the one it listens for.
constexpr int kKindStationChanged = 51;
constexpr int kKindPlanRebuilt = 59;
constexpr int kKindColdWarm = 12;

enum Command : int {
    CmdAppend = 20050,
    CmdCopy = 20051,
    CmdSplit = 20052,
    CmdMerge = 20053,
    CmdRemove = 20054,
    CmdMirror = 20055,
    CmdFirst = 20056,
    CmdPrevious = 20057,
    CmdNext = 20058,
    CmdLast = 20059,
};

// The skew kinds of SCSData::asymmetryTop / asymmetryBot.
enum Skew : int { SkewNone = 0, SkewFlat = 1, SkewSpheric = 2, SkewNose = 3, SkewDisc = 4 };

// The index order H1, H2, R1, R2, R3 is shared with BottomValue, SkewValueUsed, the caption table
// in Fill and the row ids from RowTopValues on; change them together. The index is not checked and
// must be 0 to 4. The pointer leads into d, so a write changes the record that was passed in.
double* TopValue(SCSData& d, int i)
{
    double* fields[] = {&d.asymmetryH1Top, &d.asymmetryH2Top, &d.asymmetryR1Top, &d.asymmetryR2Top,
                        &d.asymmetryR3Top};
    return fields[i];
}

// The counterpart for the lower side, in the same order and with the same limits on the index.
double* BottomValue(SCSData& d, int i)
{
    double* fields[] = {&d.asymmetryH1Bot, &d.asymmetryH2Bot, &d.asymmetryR1Bot, &d.asymmetryR2Bot,
                        &d.asymmetryR3Bot};
    return fields[i];
}

// Which of the five skew values (H1, H2, R1, R2, R3) a kind uses. The two
// sides differ in R2: a disc uses it below, a spheric skew above.
bool SkewValueUsed(int kind, int value, bool top)
{
    // Traced for the disc: above it uses H1 alone, below H1 and R2. The spheric skew uses H1, R1
    // and R2 above but only H1 and R1 below, the flat one H1 and R1 on both sides, and the nose
    // all five.
    switch (value) {
    case 0:
        return kind != SkewNone;
    case 1:
        return kind == SkewNose;
    case 2:
        return kind != SkewNone && kind != SkewDisc;
    case 3:
        return kind == SkewNose || (top ? kind == SkewSpheric : kind == SkewDisc);
    case 4:
        return kind == SkewNose;
    default:
        return false;
    }
}

// Expects the bare shape, already masked with CS_SHAPE_MASK; with an option bit still set no
// comparison would match.
bool HasCornerRadius(uint32_t base)
{
    return base == CS_SQUARE || base == CS_SQUARE_FLAT || base == CS_RECTANGLE || base == CS_RHOMB;
}

// The text after the first line feed of a command's text, with English
// fallbacks for a table that has none.
std::string CommandTip(int command)
{
    // The table's text wins. The navigation commands have no fallback and give an empty text, but
    // they record no undo step that would need one.
    std::string tip = LoadCommandTipText(static_cast<uint32_t>(command));
    if (!tip.empty())
        return tip;
    switch (command) {
    case CmdAppend:
        return "Append";
    case CmdCopy:
        return "Copy";
    case CmdSplit:
        return "Split";
    case CmdMerge:
        return "Merge";
    case CmdRemove:
        return "Remove";
    case CmdMirror:
        return "Mirror";
    default:
        return {};
    }
}

void SetNumber(IGridRow* row, double value)
{
    // A row can be missing from the grid, so the helper takes the result of Row() unchecked.
    if (row)
        row->SetValue(value);
}

void EnableRow(IGridRow* row, bool enable)
{
    if (row)
        row->Enable(enable);
}

bool IsTicked(const IGridRow* row)
{
    // A missing row counts as not ticked, so its option bit is left out of the type.
    return row && RowValueAsInt(row->Value()) != 0;
}

} // namespace

CSelectedFinishedPartItem::CSelectedFinishedPartItem(const SSelectionIdent& ident) : CSelectedObject(ident)
{
    const int32_t documentId = static_cast<int32_t>(ident.documentId);
    // The handler captures this, so the subscription must not outlast the page. Events of other
    // documents and of other kinds are ignored.
    Follow<CProjectSettingsChangedEvent>([this, documentId](CProjectSettingsChangedEvent* event) {
        if (event->GetDocumentId() == documentId && event->GetObjectKind() == kKindColdWarm)
            RefreshPropertyGrid();
    });
}

CWalzposition* CSelectedFinishedPartItem::FindStation(CKaliberplan& plan) const
{
    CWalzposition* station = plan.GetPosition(GetIdent().index1, GetIdent().index2);
    // A station without a section counts as missing, which is why callers use GetSection() without
    // a test. The pointer is good only while the caller holds the plan lock.
    return station && station->GetSection() ? station : nullptr;
}

// The number that turns a shown length into a stored one. With a factor of 1.02 a stored 102 mm is
// shown as 100 mm, and a typed 100 mm is stored as 102 mm.
double CSelectedFinishedPartItem::DisplayFactor(const CKaliberplan& plan) const
{
    if (!GetGlobalSettings().coldWarm)
        return 1.0;
    const double f = plan.ThermalFactor(GetIdent().index1);
    // Callers divide by the result, so a zero or negative factor is replaced by 1.
    return f > 0.0 ? f : 1.0;
}

bool CSelectedFinishedPartItem::GetCaption(std::string& caption)
{
    CLockedPlan plan(static_cast<int32_t>(GetIdent().documentId));
    if (!plan)
        return false;
    // The last product is the finished part and gets a caption of its own instead of a pass
    // number.
    if (GetIdent().index1 == plan.Plan()->lastProduct) {
        caption = PageText(30523);
        return true;
    }
    // The format's one number is the pass.
    std::string format = PageText(31082);
    // The three characters of the placeholder are replaced by hand: a text such as "Pass %1d" with
    // index1 = 3 becomes "Pass 3". A text without the placeholder is used unchanged.
    const size_t at = format.find("%1d");
    caption = at == std::string::npos ? format : format.replace(at, 3, std::to_string(GetIdent().index1));
    return true;
}

void CSelectedFinishedPartItem::Fill(IPropertyGrid& grid)
{
    // Only the type word is needed to build the rows, so it is copied out and the lock ends with
    // the block, before the grid work starts.
    uint32_t type = 0;
    {
        CLockedPlan plan(static_cast<int32_t>(GetIdent().documentId));
        if (!plan)
            return;
        CWalzposition* station = FindStation(*plan.Plan());
        if (!station)
            return;
        type = station->GetSection()->data.type;
    }
    const auto number = [&](uint32_t caption, uint32_t description, uint32_t unit, uint64_t id,
                            double minimum, double maximum, IGridRow* parent) {
        // The 0.0 is a placeholder until the refresh at the end of Fill.
        return CreateNumberWithUnitProperty(grid, caption, description, 0.0, unit, id, minimum, maximum, 0,
                                            parent);
    };
    const auto check = [&](uint32_t caption, uint32_t description, bool ticked, uint64_t id,
                           IGridRow* parent) {
        return CreateCheckboxProperty(grid, PageText(caption), PageText(description), std::string(),
                                      ticked ? 1 : 0, id, parent);
    };

    IGridRow* info = CreateGroupProperty(grid, 30593, nullptr);
    IGridRow* position =
        CreateValueProperty(grid, 31353, 30184, int32_t(GetIdent().index2 + 1), RowPosition, info);
    position->SetEditable(false);
    number(31356, 30187, kTextUnitMm, RowWidth, -DBL_MAX, DBL_MAX, info)->SetEditable(false);
    number(31350, 30181, kTextUnitMm, RowHeight, -DBL_MAX, DBL_MAX, info)->SetEditable(false);
    CreateValueProperty(grid, 31342, 30173, std::string(), RowColdWarm, info);

    IGridRow* shape = CreateGroupProperty(grid, 30524, nullptr);
    CreateCrossSectionProperty(grid, type, shape);
    // The draft angle and leading groove ticks get their state here, since RefreshPropertyGrid
    // sets only the round-edges one of the three.
    check(31346, 30177, (type & CS_DRAFT_ANGLE) != 0, RowDraftAngle, shape);
    check(31351, 30182, (type & CS_LEADING_GROOVE) != 0, RowLeadingGroove, shape);
    check(31355, 30186, (type & CS_ROUND_EDGES) != 0, RowRoundEdges, shape);

    IGridRow* dims = CreateGroupProperty(grid, 30522, nullptr);
    number(31344, 30175, kUnitMm2, RowArea, 1.0, DBL_MAX, dims);
    number(31345, 30176, kTextUnitMm, RowDiameter, -DBL_MAX, DBL_MAX, dims);
    number(31347, 30178, kTextUnitMm, RowEdgeLength, -DBL_MAX, DBL_MAX, dims);
    number(31343, 30174, kTextUnitMm, RowCornerRadius, -DBL_MAX, DBL_MAX, dims);
    number(31354, 30185, kTextUnitMm, RowLength, -DBL_MAX, DBL_MAX, dims);
    number(31348, 30179, kTextUnitMm, RowFilletRadius, -DBL_MAX, DBL_MAX, dims);
    check(31349, 30180, false, RowFilletLimit, dims);

    IGridRow* asym = CreateGroupProperty(grid, 30534, nullptr);
    // The position in this list is stored directly as the skew kind, so the texts must stay in the
    // order of the Skew values 0 to 4.
    const std::vector<std::string> skews = {PageText(30940), PageText(30939), PageText(30942),
                                            PageText(30941), PageText(30938)};
    const uint32_t valueCaptions[5][2] = {
        {31335, 30167}, {31336, 30168}, {31337, 30169}, {31338, 30170}, {31339, 30171}};
    // Five value rows follow each skew list, with ids counting up from RowTopValues or
    // RowBottomValues; both sides share the captions above.
    CreateIconListProperty(grid, 31341, 907, 0, skews, RowTopSkew, asym);
    for (int i = 0; i < 5; ++i)
        number(valueCaptions[i][0], valueCaptions[i][1], kTextUnitMm, RowTopValues + i, 1.0, 1000.0, asym);
    CreateIconListProperty(grid, 31340, 906, 0, skews, RowBottomSkew, asym);
    for (int i = 0; i < 5; ++i)
        number(valueCaptions[i][0], valueCaptions[i][1], kTextUnitMm, RowBottomValues + i, 1.0, 1000.0, asym);
    asym->Expand(false);

    IGridRow* move = CreateGroupProperty(grid, 30535, nullptr);
    number(31352, 30183, kTextUnitMm, RowOffset, -100.0, 100.0, move);
    RowDesc buttons;
    buttons.kind = RowKind::MultiButton;
    buttons.value = std::string();
    buttons.buttonTexts = {PageText(30057), PageText(30058)};
    // The callback captures the page itself, so the row must not outlive it. The index passed on
    // is the button's place in buttonTexts, 0 or 1.
    buttons.onClick = [this](int button) { OnOffsetButton(button); };
    grid.AddRow(move, buttons);

    RefreshPropertyGrid();
}

void CSelectedFinishedPartItem::RefreshPropertyGrid()
{
    if (!GetGrid())
        return;
    CLockedPlan plan(static_cast<int32_t>(GetIdent().documentId));
    if (!plan)
        return;
    CWalzposition* station = FindStation(*plan.Plan());
    if (!station)
        return;
    CQuerschnitt& section = *station->GetSection();
    // Both contours are brought up to date before the data is copied, so that the rows do not show
    // sizes from before the last change.
    section.UpdateProductContour();
    section.UpdateGrooveContour();
    // A copy, because the scaling below is for display only; done on section.data it would shrink
    // the model at each refresh.
    SCSData d = section.data;
    const SPositionParams& params = station->GetParameters();
    const double f = DisplayFactor(*plan.Plan());
    d.Scale(1.0 / f);
    const uint32_t base = d.type & CS_SHAPE_MASK;
    const bool cold = GetGlobalSettings().coldWarm != 0;

    if (IGridRow* row = Row(RowPosition))
        row->SetValue(int32_t(GetIdent().index2 + 1));
    if (IGridRow* row = Row(RowColdWarm))
        row->SetValue(PageText(cold ? 30934 : 30973));
    if (IGridRow* row = Row(RowType))
        SelectOptionByData(*row, base);
    if (IGridRow* row = Row(RowRoundEdges)) {
        row->SetValue(int32_t((d.type & CS_ROUND_EDGES) ? 1 : 0));
        row->Enable(IsRoundEdgeShape(d.type));
    }
    // The record keeps half sizes: a halfWidth of 25 shows as a width of 50.
    SetNumber(Row(RowWidth), 2.0 * d.halfWidth);
    SetNumber(Row(RowHeight), 2.0 * d.contourHalfHeight);
    // Width and height are results of the other dimensions, so they stay disabled.
    EnableRow(Row(RowWidth), false);
    EnableRow(Row(RowHeight), false);
    SetNumber(Row(RowArea), d.productArea);
    SetNumber(Row(RowDiameter), 2.0 * d.radiusTop);
    SetNumber(Row(RowEdgeLength), 2.0 * d.halfSide);
    SetNumber(Row(RowCornerRadius), d.cornerRadius);
    // Length and fillet radius come from the station's parameters, which d.Scale does not reach,
    // so they are divided by the factor here.
    SetNumber(Row(RowLength), params.positionLength / f);
    SetNumber(Row(RowFilletRadius), params.filletUser / f);
    if (IGridRow* row = Row(RowFilletLimit))
        row->SetValue(int32_t(params.fixedFillet ? 1 : 0));
    // A dimension can be edited only where the shape has it: the diameter for a circle, the edge
    // length for the two squares. The length depends on the product instead and is open for the
    // finished part alone.
    EnableRow(Row(RowDiameter), base == CS_CIRCLE);
    EnableRow(Row(RowEdgeLength), base == CS_SQUARE || base == CS_SQUARE_FLAT);
    EnableRow(Row(RowCornerRadius), HasCornerRadius(base));
    EnableRow(Row(RowLength), GetIdent().index1 == plan.Plan()->lastProduct);

    const int top = d.asymmetryTop, bottom = d.asymmetryBot;
    if (IGridRow* row = Row(RowTopSkew))
        row->SetValue(int32_t(top));
    if (IGridRow* row = Row(RowBottomSkew))
        row->SetValue(int32_t(bottom));
    for (int i = 0; i < 5; ++i) {
        SetNumber(Row(RowTopValues + i), *TopValue(d, i));
        // Values that the chosen skew does not use keep their numbers but are disabled.
        EnableRow(Row(RowTopValues + i), SkewValueUsed(top, i, true));
        SetNumber(Row(RowBottomValues + i), *BottomValue(d, i));
        EnableRow(Row(RowBottomValues + i), SkewValueUsed(bottom, i, false));
    }
}

void CSelectedFinishedPartItem::RememberDimension(std::uint64_t id)
{
    if (m_lastEdited[0] == id || m_lastEdited[1] == id)
        return;
    m_lastEdited[1] = m_lastEdited[0];
    m_lastEdited[0] = id;
}

bool CSelectedFinishedPartItem::EdgeLengthIsNewer() const
{
    return m_lastEdited[0] == RowEdgeLength ||
           (m_lastEdited[1] == RowEdgeLength && m_lastEdited[0] != RowArea);
}

// Returns 0 when the model took the edit, a negative number when the row is no edit of the model,
// and another number when the edit changed nothing or was refused. Changes are prepared in copies
// of the section data and the parameters and handed over in one call, so a refused edit has not
// been half written by this method. The caller holds the plan lock.
int CSelectedFinishedPartItem::ApplyToStation(CKaliberplan& plan, CWalzposition& station, IGridRow& row)
{
    CQuerschnitt& section = *station.GetSection();
    SCSData copy = section.data;
    SPositionParams params = station.GetParameters();
    const double f = DisplayFactor(plan);
    const double value = RowValueAsDouble(row.Value());
    const uint32_t base = copy.type & CS_SHAPE_MASK;
    const uint64_t id = row.DataId();
    // Callers give either the area or the size and pass 0.0 for the other. The completed area and
    // ratio are written to the copy, so this has to run before SetCSdata gets it.
    const auto complete = [&](double area, double size) {
        const auto [a, ratio] = copy.CompleteDimensions(area, plan.GetEffective(), size, 0.0, 0.0);
        copy.productArea = a;
        copy.widthToHeight = ratio;
    };

    switch (id) {
    case RowType:
    case RowDraftAngle:
    case RowLeadingGroove:
    case RowRoundEdges: {
        // Shape and options form one type word, so whichever of the four rows was edited, the word
        // is put together anew from all of them.
        uint32_t word = 0;
        if (IGridRow* typeRow = Row(RowType)) {
            const int option = GetPropertyOptionIndex(*typeRow);
            const auto choices = typeRow->Choices();
            // Without a selected option the word stays 0 and is passed on like that.
            if (option >= 0 && option < int(choices.size()))
                word = static_cast<uint32_t>(choices[option].data);
        }
        // A tick counts only where the shape allows the option, so a tick left over from the
        // previous shape does not produce an invalid type.
        if (IsValidCrossSectionType(word | CS_DRAFT_ANGLE) && IsTicked(Row(RowDraftAngle)))
            word |= CS_DRAFT_ANGLE;
        // Tested with the bare shape, so that a draft angle bit set just above does not influence
        // the answer.
        if (IsValidCrossSectionType((word & CS_SHAPE_MASK) | CS_LEADING_GROOVE) &&
            IsTicked(Row(RowLeadingGroove)))
            word |= CS_LEADING_GROOVE;
        if (IsRoundEdgeShape(word) && IsTicked(Row(RowRoundEdges)))
            word |= CS_ROUND_EDGES;
        return station.ChangeCrossSectionType(word);
    }
    case RowArea:
        // An area grows with the square of the factor: at 1.02 a typed 1000 mm² is stored as
        // 1040.4 mm².
        complete(value * f * f, 0.0);
        RememberDimension(RowArea);
        return SetCSdata(section, copy, true);
    case RowDiameter:
        complete(0.0, value * f);
        return SetCSdata(section, copy, true);
    case RowEdgeLength:
        complete(0.0, value * f);
        // The half side is set by hand because the completion returns only area and ratio; a typed
        // 40 mm at factor 1 gives 20.
        copy.halfSide = value * f / 2.0;
        RememberDimension(RowEdgeLength);
        return SetCSdata(section, copy, true);
    case RowCornerRadius: {
        const double radius = value * f;
        // Which radius rounds the corner depends on the shape: top and side for the square, top
        // for the rhomb, diagonal for the flat square and the rectangle. The matching option flag
        // is set along with the radius. Shapes not named here have the row disabled by
        // HasCornerRadius, so the two lists must agree.
        if (base == CS_SQUARE) {
            copy.radiusTop = copy.radiusSide = radius;
            copy.optionRadiusTop = copy.optionRadiusSide = true;
        } else if (base == CS_RHOMB) {
            copy.radiusTop = radius;
            copy.optionRadiusTop = true;
        } else if (base == CS_SQUARE_FLAT || base == CS_RECTANGLE) {
            copy.radiusDiagonal = radius;
            copy.optionRadiusDiagonal = true;
        }
        // The size the user gave last is the one kept.
        if (EdgeLengthIsNewer())
            complete(0.0, 2.0 * copy.halfSide);
        return SetCSdata(section, copy, true);
    }
    case RowLength:
        // Length and fillet settings live in the station's parameters and not in the section, so
        // they go through SetParameters and leave copy unused.
        params.positionLength = value * f;
        return station.SetParameters(params);
    case RowFilletRadius:
        params.filletUser = value * f;
        return station.SetParameters(params);
    case RowFilletLimit:
        params.fixedFillet = IsTicked(&row) ? 1 : 0;
        return station.SetParameters(params);
    case RowTopSkew:
        // The list position is the skew kind itself, 0 to 4, so the cast loses nothing.
        copy.asymmetryTop = static_cast<uint8_t>(RowValueAsInt(row.Value()));
        return SetCSdata(section, copy, true);
    case RowBottomSkew:
        copy.asymmetryBot = static_cast<uint8_t>(RowValueAsInt(row.Value()));
        return SetCSdata(section, copy, true);
    default:
        // The skew values are found by id range: RowTopValues + 3 is index 3, the upper R2. They
        // are lengths and take the factor once.
        if (id >= RowTopValues && id < RowTopValues + 5) {
            *TopValue(copy, int(id - RowTopValues)) = value * f;
            return SetCSdata(section, copy, true);
        }
        if (id >= RowBottomValues && id < RowBottomValues + 5) {
            *BottomValue(copy, int(id - RowBottomValues)) = value * f;
            return SetCSdata(section, copy, true);
        }
        return -1; // not an edit of the model
    }
}

int CSelectedFinishedPartItem::ApplyRow(IGridRow& row)
{
    const int32_t documentId = static_cast<int32_t>(GetIdent().documentId);
    CLockedPlan plan(documentId);
    if (!plan)
        return 0;
    CWalzposition* station = FindStation(*plan.Plan());
    if (!station)
        return 0;
    const uint64_t id = row.DataId();
    // The lock is held from the lookup to the undo step, so the worker cannot change the plan
    // between finding the station and recording the edit.
    const int result = ApplyToStation(*plan.Plan(), *station, row);
    if (result < 0)
        return 0;
    if (result != 0) {
        // Unchanged or refused: the rows show the model again.
        RefreshPropertyGrid();
        return 0;
    }
    // Recorded only after a successful edit and before Release, because Document() is null
    // afterwards.
    plan.Document()->GetUndoHistory().RecordStep(FormatPageText(30521, row.Caption()), documentId);
    // The four rows excluded here keep the number as typed; after other edits, dependent rows may
    // show new values or change between enabled and disabled.
    if (id != RowCornerRadius && id != RowLength && id != RowFilletRadius && id != RowFilletLimit)
        RefreshPropertyGrid();
    // Read now because Plan() is null once the lock is released.
    const bool finished = GetIdent().index1 == plan.Plan()->lastProduct;
    plan.Release();
    // Only a new shape is announced. A finished part names the changed station, while for a pass
    // the event carries the pass and -1 in place of a station.
    if (id == RowType) {
        if (finished)
            CEventManager::GetInstance().PostEvent(
                new CFinishedPartChangedEvent(kKindStationChanged, documentId, GetIdent().index2));
        else
            CEventManager::GetInstance().PostEvent(
                new CPassPartChangedEvent(kKindPlanRebuilt, documentId, GetIdent().index1, -1));
    }
    return 0;
}

void CSelectedFinishedPartItem::OnOffsetButton(int button)
{
    IGridRow* offsetRow = Row(RowOffset);
    const double offset = offsetRow ? RowValueAsDouble(offsetRow->Value()) : 0.0;
    // Offsets of up to a thousandth of a millimetre count as zero, so a button pressed with an
    // untouched row does nothing.
    if (std::fabs(offset) <= 0.001)
        return;
    {
        CLockedPlan plan(static_cast<int32_t>(GetIdent().documentId));
        if (!plan || !FindStation(*plan.Plan()))
            return;
        // A plan without raw material falls back to the default values of the record.
        const SRawMaterialData material =
            plan.Plan()->rawMaterial ? plan.Plan()->rawMaterial->values : SRawMaterialData{};
        // Converts the offset with the material's expansion and cooling: 5 mm with an expansion of
        // 0.012 and a cooling of 0.002 gives 5 * 1.01 = 5.05 mm. Button 1 moves the boundary by
        // +5.05 and button 0 by -5.05.
        const double d = offset * (1.0 + material.expansion - material.cooling);
        plan.Plan()->MovePositionBoundary(GetIdent().index2, button == 1 ? d : -d);
    }
    RefreshPropertyGrid();
}

int CSelectedFinishedPartItem::OnCommand(int id)
{
    int count = 0;
    {
        CLockedPlan plan(static_cast<int32_t>(GetIdent().documentId));
        CWalzprodukt* product = plan ? plan.Plan()->GetFinishedProduct() : nullptr;
        // A station that has gone takes no command: an edit at its index
        // would change whichever station has that index now.
        if (!product || !FindStation(*plan.Plan()))
            return 0;
        // Only the count leaves the block, so the lock is already free when Navigate sends its
        // event or EditStations takes the lock itself.
        count = product->GetCount();
    }
    const int i = GetIdent().index2;
    switch (id) {
    // Navigation that would lead to the station already shown, or past either end, returns 0
    // without an event. With five stations and i = 2, previous goes to 1, next to 3 and last to 4.
    case CmdFirst:
        return i != 0 ? Navigate(0) : 0;
    case CmdPrevious:
        return i >= 1 ? Navigate(i - 1) : 0;
    case CmdNext:
        return i + 1 < count ? Navigate(i + 1) : 0;
    case CmdLast:
        return i + 1 < count ? Navigate(count - 1) : 0;
    case CmdAppend:
    case CmdCopy:
    case CmdSplit:
    case CmdMerge:
    case CmdRemove:
    case CmdMirror:
        return EditStations(id);
    default:
        return 0;
    }
}

int CSelectedFinishedPartItem::Navigate(int target)
{
    // The explorer answers by installing the target's page, which deletes
    // this one: nothing of the page is touched after the send.
    CSelectionEvent event(MakeIdent(SELKIND_PASS_ITEM, static_cast<int32_t>(GetIdent().documentId), 0,
                                    GetIdent().index1, target));
    CEventManager::GetInstance().SendEvent(event);
    return 4;
}

int CSelectedFinishedPartItem::EditStations(int command)
{
    const int32_t documentId = static_cast<int32_t>(GetIdent().documentId);
    const int i = GetIdent().index2;
    const int product = GetIdent().index1;
    // The hint tells ApplyPositionEdit which edit to make; a command without one leaves before the
    // plan is locked.
    int hint = 0;
    switch (command) {
    case CmdAppend:
        hint = 24;
        break;
    case CmdCopy:
        hint = 23;
        break;
    case CmdSplit:
        hint = 28;
        break;
    case CmdMerge:
        hint = 27;
        break;
    case CmdRemove:
        hint = 22;
        break;
    case CmdMirror:
        hint = 26;
        break;
    default:
        return 0;
    }
    // OnCommand has given its lock back by now, so product and station are checked again under
    // this one.
    CLockedPlan plan(documentId);
    CWalzprodukt* finished = plan ? plan.Plan()->GetFinishedProduct() : nullptr;
    if (!finished || !FindStation(*plan.Plan()))
        return 0;
    // The count from before the edit; the new position below is worked out from it.
    const int n = finished->GetCount();
    // Mirroring is passed index 0 and the other edits this page's station. When the plan refuses,
    // there is neither an undo step nor an event.
    if (!plan.Plan()->ApplyPositionEdit(hint, command == CmdMirror ? 0 : i))
        return 0;
    plan.Document()->GetUndoHistory().RecordStep(FormatPageText(30521, CommandTip(command)), documentId);
    plan.Release();
    // The station to show afterwards. With n = 5 and i = 2, appending gives 5, the index of the
    // new last station, copying gives 3 and removing stays at 2. Removing the last one, i = 4,
    // gives min(4, 3) = 3. Split, merge and mirror keep i.
    int position = i;
    if (command == CmdAppend)
        position = n;
    else if (command == CmdCopy)
        position = i + 1;
    else if (command == CmdRemove)
        position = std::min(i, n - 2);
    CEventManager::GetInstance().PostEvent(
        new CPassPartChangedEvent(kKindPlanRebuilt, documentId, product, position));
    return 16;
}

void CSelectedFinishedPartItem::OnUpdateCommandUI(ICmdUI& ui)
{
    int n = 0;
    {
        CLockedPlan plan(static_cast<int32_t>(GetIdent().documentId));
        CWalzprodukt* product = plan ? plan.Plan()->GetFinishedProduct() : nullptr;
        // Without a finished product the command's state is left as it was.
        if (!product)
            return;
        n = product->GetCount();
    }
    const int i = GetIdent().index2;
    switch (ui.GetId()) {
    case CmdAppend:
        ui.Enable(i >= 0);
        break;
    case CmdMerge:
        // Merging is offered for inner stations only: with five stations, for indexes 1 to 3.
        ui.Enable(i > 0 && i < n - 1);
        break;
    case CmdRemove:
        // More than two stations are required, so at least two remain after the removal.
        ui.Enable(n > 2 && i >= 0);
        break;
    case CmdNext:
    case CmdLast:
        ui.Enable(i < n - 1);
        break;
    case CmdMirror:
        ui.Enable(true);
        break;
    // Copy and split share the rule of the two backward commands: they are not offered on the
    // first station.
    case CmdCopy:
    case CmdSplit:
    case CmdFirst:
    case CmdPrevious:
        ui.Enable(i > 0);
        break;
    default:
        break;
    }
}
