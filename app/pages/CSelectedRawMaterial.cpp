/*
 * Shows and edits a plan's raw material: type, size, scale, thermal factors, density and the area
 * factor of squares, with the areas, lengths and weight that follow from them. ApplyRow changes a
 * copy of the values, has the material take it over, records an undo step, posts an event and
 * refreshes the derived rows. When the plan has been recomputed, the page first takes over values
 * replaced elsewhere and then derives again. Each of these steps locks the plan for itself, and
 * m_shown remembers which values the rows currently stand for.
 */
#include "app/pages/CSelectedRawMaterial.h"

#include "app/pages/CLockedPlan.h"
#include "app/pages/PageTexts.h"

#include "app/document/CCADDocEx.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Dialog/api/GridRowActions.h"
#include "Lumo_Dialog/api/RowFactories.h"
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"

#include <cfloat>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// The kinds sent with CRawMaterialChangedEvent. ApplyRow uses 0 for an edit that is stored without
// an event.
constexpr int kKindType = 46;
constexpr int kKindDimensions = 47;
constexpr int kKindDensity = 48;

// The weight classes of rounded squares: option data, text and factor.
struct SWeightClass {
    uint64_t data;
    uint32_t textId;
    double factor;
};
// The last entry is the free class: its factor 0.0 is a marker, not a value, and the loops over
// this table skip it by testing for a factor above zero.
constexpr SWeightClass kClasses[] = {
    {1, 30115, 0.968264}, {3, 30112, 0.9816825}, {2, 30114, 0.995101}, {4, 30116, 0.0}};

bool IsSquare(int32_t type)
{
    return type == CS_SQUARE || type == CS_SQUARE_FLAT;
}

// The icon list's option of a type; -1 for a type it does not offer.
int TypeOption(int32_t type)
{
    // These indices, the names given to the icon list in Fill and kTypes in ApplyRow must keep the
    // same order.
    switch (type) {
    case CS_CIRCLE:
        return 0;
    case CS_SQUARE:
        return 1;
    case CS_SQUARE_FLAT:
        return 2;
    default:
        return -1;
    }
}

// A size of 50 gives about 1963.5 for a circle. A square with factor 0.9816825 gives about 2454.2,
// the factor taking off what its corners lack. The factor has no effect on a circle.
double AreaAt(const CAusgangsmaterial& material, int stage)
{
    const double size = material.GetSize(stage);
    return material.values.type == CS_CIRCLE ? std::numbers::pi / 4.0 * size * size
                                             : material.values.effective * size * size;
}

// An area of 2000 and a density of 7850 give 15.7. The area is taken at StageCold, whereas the two
// area rows use other stages, so the weight cannot be worked out from the areas shown.
double WeightPerMetre(const CAusgangsmaterial& material)
{
    return AreaAt(material, CAusgangsmaterial::StageCold) * material.values.density * 0.000001;
}

} // namespace

CSelectedRawMaterial::CSelectedRawMaterial(const SSelectionIdent& ident) : CSelectedObject(ident)
{
    // The billet lengths follow the first product, which the worker rebuilds
    // after an edit of the page: shown before that, they would stay the old
    // bar's lengths beside the new bar's areas.
    const auto documentId = static_cast<int>(ident.documentId);
    Follow<CPlanRecomputedEvent>([this, documentId](CPlanRecomputedEvent* event) {
        if (event->GetDocumentId() != documentId)
            return;
        // Replaced inputs are shown before the results that follow from them. Both calls take the
        // plan lock themselves.
        ShowReplacedValues();
        UpdateDerivedRows();
    });
}

// Finds the class by nearness, since a stored factor need not equal the table's exactly: 0.982 is
// within 0.001 of 0.9816825 and gets that class, 0.980 is not and counts as free. The classes lie
// about 0.0134 apart, so no factor can match two.
std::string CSelectedRawMaterial::WeightClassText(int32_t type, double factor)
{
    if (type == CS_CIRCLE)
        return PageText(30113);
    for (const SWeightClass& c : kClasses)
        if (c.factor > 0.0 && std::fabs(c.factor - factor) <= 0.001)
            return PageText(c.textId);
    return PageText(30116);
}

void CSelectedRawMaterial::Fill(IPropertyGrid& grid)
{
    // Held for the whole fill, because the material and its values are used by reference below.
    CLockedPlan plan(static_cast<int32_t>(GetIdent().documentId));
    if (!plan || !plan.Plan()->rawMaterial)
        return;
    const CAusgangsmaterial& material = *plan.Plan()->rawMaterial;
    const SRawMaterialData& v = material.values;
    // The baseline for ShowReplacedValues, which rewrites the input rows only when the plan's
    // values no longer match it.
    m_shown = v;
    const SDerived derived = Derive(*plan.Plan());

    const auto number = [&](uint32_t caption, uint32_t description, double value, uint32_t unit, uint64_t id,
                            double minimum, double maximum, IGridRow* parent) {
        return CreateNumberWithUnitProperty(grid, caption, description, value, unit, id, minimum, maximum, 0,
                                            parent);
    };
    const auto precision = [](IGridRow* row, int decimals, double step) {
        SNumberSettings settings = row->Number();
        settings.precision = decimals;
        settings.step = step;
        row->SetNumber(settings);
    };

    IGridRow* dims = CreateGroupProperty(grid, 30110, nullptr);
    const bool circle = v.type == CS_CIRCLE;
    CreateIconListProperty(grid, 31319, 908, TypeOption(v.type),
                           {GetCrossSectionTypeName(CS_CIRCLE), GetCrossSectionTypeName(CS_SQUARE),
                            GetCrossSectionTypeName(CS_SQUARE_FLAT)},
                           RowType, dims);
    number(circle ? 31331 : 31332, circle ? 30163 : 30164, v.size, 31839, RowSize, 1.0, 250.0, dims);
    precision(number(31318, 30150, v.oxide, 31839, RowScale, -DBL_MAX, DBL_MAX, dims), 2, 0.1);
    // Expansion and cooling are stored as fractions and shown in percent: 0.012 appears as 1.2,
    // and ApplyRow divides by 100 again.
    precision(number(31675, 30396, v.expansion * 100.0, 31842, RowExpansion, -DBL_MAX, DBL_MAX, dims), 2,
              0.01);
    precision(number(31676, 30397, v.cooling * 100.0, 31842, RowContraction, -DBL_MAX, DBL_MAX, dims), 2,
              0.01);
    number(31426, 30259, v.density, 31838, RowDensity, -DBL_MAX, DBL_MAX, dims);
    // The derived rows are disabled, and ApplyRow has no case for their ids.
    number(31613, 30335, derived.areaCold, 31840, RowAreaCold, -DBL_MAX, DBL_MAX, dims)->Enable(false);
    number(31614, 30336, derived.areaWarm, 31840, RowAreaWarm, -DBL_MAX, DBL_MAX, dims)->Enable(false);
    number(31615, 30337, derived.lengthCold, 31839, RowLengthCold, -DBL_MAX, DBL_MAX, dims)->Enable(false);
    number(31616, 30338, derived.lengthWarm, 31839, RowLengthWarm, -DBL_MAX, DBL_MAX, dims)->Enable(false);

    IGridRow* effective = CreateGroupProperty(grid, 30111, nullptr);
    std::vector<SGridOption> options;
    for (const SWeightClass& c : kClasses)
        options.push_back({static_cast<int>(c.textId), -1, 0, c.data, 0});
    IGridRow* classes =
        CreateComboBoxExProperty(grid, 31317, 30149, options, 0, RowWeightClass, 0, effective);
    classes->SetEditable(false); // a choice among the classes, no free text
    IGridRow* factor = number(31315, 30147, v.effective, 31835, RowFactor, 0.8, 1.0, effective);
    precision(factor, 3, 0.001);
    IGridRow* weight = number(31316, 30148, derived.weightPerMetre, 31837, RowWeightPerMetre, -DBL_MAX,
                              DBL_MAX, effective);
    precision(weight, 3, 0.1);
    weight->Enable(false);
    // Comes last because it looks up the class and factor rows by id, which must exist by then.
    ShowTypeRows(v.type, v.effective);
}

// Class and factor can be edited for squares only. For a circle both rows are greyed and the class
// row shows the circle's own text, while the factor keeps its number.
void CSelectedRawMaterial::ShowTypeRows(int32_t type, double factor)
{
    const bool square = IsSquare(type);
    if (IGridRow* row = Row(RowWeightClass)) {
        row->Enable(square);
        row->SetValue(WeightClassText(type, factor));
    }
    if (IGridRow* row = Row(RowFactor))
        row->Enable(square);
}

// Each case changes only the copy and picks the event kind. Nothing reaches the material before
// ApplyChanges, so an unknown row or an invalid option can simply return.
int CSelectedRawMaterial::ApplyRow(IGridRow& row)
{
    const int32_t documentId = static_cast<int32_t>(GetIdent().documentId);
    CLockedPlan plan(documentId);
    if (!plan || !plan.Plan()->rawMaterial)
        return 0;
    CAusgangsmaterial& material = *plan.Plan()->rawMaterial;
    const SRawMaterialData stored = material.values;
    SRawMaterialData copy = stored;
    const double value = RowValueAsDouble(row.Value());
    int kind = 0;
    switch (row.DataId()) {
    case RowSize:
        copy.size = value;
        kind = kKindDimensions;
        break;
    case RowScale:
        copy.oxide = value;
        kind = kKindDimensions;
        break;
    case RowExpansion:
        copy.expansion = value / 100.0;
        kind = kKindDimensions;
        break;
    case RowContraction:
        copy.cooling = value / 100.0;
        kind = kKindDimensions;
        break;
    case RowDensity:
        copy.density = value;
        kind = kKindDensity;
        break;
    case RowType: {
        static const int32_t kTypes[] = {CS_CIRCLE, CS_SQUARE, CS_SQUARE_FLAT};
        const int option = RowValueAsInt(row.Value());
        if (option < 0 || option > 2)
            return 0;
        copy.type = kTypes[option];
        // Choosing the type already stored leaves the copy equal, and the comparison further down
        // ends the call.
        if (copy.type != stored.type) {
            kind = kKindType;
            // The size row says at once what the size now means.
            const bool circle = copy.type == CS_CIRCLE;
            if (IGridRow* size = Row(RowSize))
                size->SetCaption(PageText(circle ? 31331 : 31332), PageText(circle ? 30163 : 30164));
        }
        break;
    }
    case RowWeightClass: {
        const int option = GetPropertyOptionIndex(row);
        const auto choices = row.Choices();
        if (option < 0 || option >= int(choices.size()))
            return 0;
        // A class sets its factor in the copy and in the factor row together, for example data 3
        // gives 0.9816825. The free class finds no entry, so the factor stays and the edit ends as
        // unchanged.
        for (const SWeightClass& c : kClasses)
            if (c.data == choices[option].data && c.factor > 0.0) {
                copy.effective = c.factor;
                if (IGridRow* factor = Row(RowFactor))
                    factor->SetValue(c.factor);
            }
        kind = IsSquare(copy.type) ? kKindDimensions : 0;
        break;
    }
    case RowFactor:
        // A typed factor moves the class row to the free class at once, without searching for a
        // class nearby.
        if (IGridRow* classes = Row(RowWeightClass))
            classes->SetValue(PageText(30116));
        copy.effective = value;
        // A circle's area does not depend on the factor, so there the change is stored without
        // telling anyone.
        kind = IsSquare(copy.type) ? kKindDimensions : 0;
        break;
    default:
        return 0;
    }

    // The type is compared separately, so a new type goes through whatever Matches says about the
    // other values.
    const bool typeChanged = copy.type != stored.type;
    if (!typeChanged && stored.Matches(copy))
        return 0;
    // A change the material refuses ends here, before an undo step or an event is made for it.
    if (!material.ApplyChanges(copy))
        return 0;
    // Read back from the material, so that the recompute following this edit does not take the
    // page's own change for a foreign one.
    m_shown = material.values;
    plan.Document()->GetUndoHistory().RecordStep(FormatPageText(31048, row.Caption()), documentId);
    if (kind != 0)
        CEventManager::GetInstance().PostEvent(new CRawMaterialChangedEvent(kind, documentId));
    if (kind == kKindType)
        ShowTypeRows(copy.type, copy.effective);
    // UpdateDerivedRows locks the plan itself, so this lock is given up first; plan and material
    // must not be used after it.
    plan.Release();
    UpdateDerivedRows();
    return 0;
}

// Expects a locked plan that has a raw material. The lengths come from the first product, or are 0
// without one. With expansion 0.012, cooling 0.002 and a product length of 1010, the cold length
// is 1010 / 1.01 = 1000 and the warm one 1.012 × 1000 = 1012.
CSelectedRawMaterial::SDerived CSelectedRawMaterial::Derive(const CKaliberplan& plan)
{
    const CAusgangsmaterial& material = *plan.rawMaterial;
    const SRawMaterialData& v = material.values;
    const CWalzprodukt* first = plan.GetProduct(0);
    SDerived d;
    d.areaCold = AreaAt(material, CAusgangsmaterial::StageHotAtRoom);
    d.areaWarm = AreaAt(material, CAusgangsmaterial::StageHot);
    d.lengthCold = (first ? first->GetTotalLength() : 0.0) / (1.0 + v.expansion - v.cooling);
    d.lengthWarm = (1.0 + v.expansion) * d.lengthCold;
    d.weightPerMetre = WeightPerMetre(material);
    return d;
}

// Rewrites the input rows after something other than this page changed the material. When the
// values still match m_shown the rows are left alone.
void CSelectedRawMaterial::ShowReplacedValues()
{
    CLockedPlan plan(static_cast<int32_t>(GetIdent().documentId));
    if (!plan || !plan.Plan()->rawMaterial)
        return;
    const SRawMaterialData v = plan.Plan()->rawMaterial->values;
    if (v.Matches(m_shown))
        return;
    m_shown = v;
    // The type row takes the option index, not the type constant, and the size caption changes
    // with it as in ApplyRow.
    if (IGridRow* row = Row(RowType))
        row->SetValue(int32_t(TypeOption(v.type)));
    if (IGridRow* row = Row(RowSize)) {
        const bool circle = v.type == CS_CIRCLE;
        row->SetCaption(PageText(circle ? 31331 : 31332), PageText(circle ? 30163 : 30164));
        row->SetValue(v.size);
    }
    const std::pair<std::uint64_t, double> rows[] = {{RowScale, v.oxide},
                                                     {RowExpansion, v.expansion * 100.0},
                                                     {RowContraction, v.cooling * 100.0},
                                                     {RowDensity, v.density},
                                                     {RowFactor, v.effective}};
    for (const auto& [id, value] : rows)
        if (IGridRow* row = Row(id))
            row->SetValue(value);
    ShowTypeRows(v.type, v.effective);
}

void CSelectedRawMaterial::UpdateDerivedRows()
{
    // Every value shown that follows from the edited one: a page that
    // showed a new weight beside the old areas and lengths would contradict
    // itself.
    CLockedPlan plan(static_cast<int32_t>(GetIdent().documentId));
    if (!plan || !plan.Plan()->rawMaterial)
        return;
    // Right after an edit the areas and weight are already the new ones, while the product length
    // is still that of the last computed plan; the recompute event brings the page here again.
    const SDerived d = Derive(*plan.Plan());
    const std::pair<std::uint64_t, double> rows[] = {{RowAreaCold, d.areaCold},
                                                     {RowAreaWarm, d.areaWarm},
                                                     {RowLengthCold, d.lengthCold},
                                                     {RowLengthWarm, d.lengthWarm},
                                                     {RowWeightPerMetre, d.weightPerMetre}};
    for (const auto& [id, value] : rows)
        if (IGridRow* row = Row(id))
            row->SetValue(value);
}
