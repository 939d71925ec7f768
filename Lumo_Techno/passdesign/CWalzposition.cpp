/*
 * Holds one roll position: a parameter block, the cross section it owns, and cached drawings and
 * surfaces derived from that section. The section calls back through its host pointer for tool
 * dimensions, the previous section and change messages; the position answers from the plan and
 * product that Link has set. A change is entered here first, and then told to the plan as hints,
 * or to the product alone while that is being built in isolation. Without a plan or product the
 * indices are -1 and no hint goes out.
 */
#include "Lumo_Techno/passdesign/CWalzposition.h"

#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CPChangeHint.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/IPassTemplate.h"
#include "Lumo_Techno/passdesign/QuerschnittFactory.h"
#include "Lumo_Techno/passdesign/SToolDimensions.h"
#include "Lumo_Techno/passdesign/SetCSdata.h"
#include "Lumo_Techno/passdesign/WidthToHeightTables.h"
#include "geometry/core/CGeoProxy.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <utility>

KS_IMPLEMENT_DYNCREATE(CWalzposition, CObject)

namespace {

bool Differs(double a, double b)
{
    return !(a == b); // a NaN on either side counts as a change
}

// The sixteen doubles of a block, in block order.
constexpr double SPositionParams::*kDoubles[] = {
    &SPositionParams::positionLength, &SPositionParams::relativeMotion,  &SPositionParams::lengthCorrection,
    &SPositionParams::windupLength,   &SPositionParams::windupAngle,     &SPositionParams::filletUser,
    &SPositionParams::filletTop,      &SPositionParams::filletBottom,    &SPositionParams::volume,
    &SPositionParams::spareValue1,    &SPositionParams::spareValue2,     &SPositionParams::productPosition,
    &SPositionParams::groovePosition, &SPositionParams::heightSetback,   &SPositionParams::widthSetback,
    &SPositionParams::attackAngle,
};

// SetParameters stops here when two blocks match, so a member missing from this comparison could
// not be changed on its own. A block with a NaN does not even equal itself.
bool SameBlock(const SPositionParams& a, const SPositionParams& b)
{
    for (auto field : kDoubles)
        if (Differs(a.*field, b.*field))
            return false;
    return a.activeLink == b.activeLink && a.tabindex == b.tabindex && a.fixedFillet == b.fixedFillet &&
           a.spareFlag == b.spareFlag;
}

bool IsLongShape(uint32_t shape)
{
    return shape == CS_OVAL || shape == CS_LENS || shape == CS_RECTANGLE || shape == CS_RHOMB;
}

// WriteText and ReadText walk the same table, which keeps keys and members paired. Members not
// listed, such as productPosition, are neither written nor read.
struct SStoredDouble {
    const char* key;
    double SPositionParams::*field;
};

constexpr SStoredDouble kStoredDoubles[] = {
    {"positionLength", &SPositionParams::positionLength},
    {"filletUser", &SPositionParams::filletUser},
    {"relativeMotion", &SPositionParams::relativeMotion},
    {"windupLength", &SPositionParams::windupLength},
    {"windupAngle", &SPositionParams::windupAngle},
    {"attackAngle", &SPositionParams::attackAngle},
    {"volume", &SPositionParams::volume},
    {"filletTop", &SPositionParams::filletTop},
    {"lengthCorrection", &SPositionParams::lengthCorrection},
};

} // namespace

CWalzposition::CWalzposition() = default;

// Takes over the block and a clone of the section, but not plan, product or caches; Link gives the
// copy its place. The clone starts unselected.
CWalzposition::CWalzposition(const CWalzposition& other) : CObject(other), ISectionHost(other), params(other.params)
{
    if (other.m_section) {
        CQuerschnitt* copy = other.m_section->Clone();
        if (copy)
            copy->selected = false;
        SetSection(copy);
    }
}

CWalzposition::CWalzposition(const SPositionParams& block, const SCSData& data) : params(block)
{
    SetSection(CreateQuerschnittFromData(data));
}

CWalzposition::~CWalzposition()
{
    if (m_section)
        m_section->host = nullptr; // the section's clean-up must not call back into a dying position
}

// Takes ownership of section; null leaves the position without one. The old section loses its host
// before it is destroyed, so that its clean-up cannot call back.
void CWalzposition::SetSection(CQuerschnitt* section)
{
    if (m_section)
        m_section->host = nullptr;
    m_section.reset(section);
    if (m_section)
        m_section->host = this;
}

// Plan and product are only referred to and have to outlive the link.
void CWalzposition::Link(CKaliberplan* plan, CWalzprodukt* product)
{
    m_plan = plan;
    m_product = product;
    if (m_section)
        m_section->host = this;
}

int CWalzposition::GetProductIndex() const
{
    return m_plan && m_product ? m_plan->IndexOfProduct(m_product) : -1;
}

int CWalzposition::GetPositionIndex() const
{
    return m_plan && m_product ? m_product->IndexOfPosition(this) : -1;
}

bool CWalzposition::BelongsToLastProduct() const
{
    if (!m_plan || !m_product)
        return false;
    const int count = m_plan->GetProductCount();
    return count > 0 && m_plan->GetProduct(count - 1) == m_product;
}

// ---- SetParameters ------------------------------------------------------------

int CWalzposition::SetParameters(const SPositionParams& next)
{
    if (SameBlock(next, params))
        return SPR_UNCHANGED;
    // Changes go straight into params and are undone from this copy if a check fails, so a block
    // is taken completely or not at all.
    const SPositionParams kept = params;
    const int p = GetProductIndex();
    const int positionIndex = GetPositionIndex();
    const bool last = BelongsToLastProduct();
    // The set merges equal hints: a block that changes both windupLength and windupAngle sends
    // CPH_POSITION_GROOVE once.
    std::set<std::pair<int, int>> hints;
    int result = SPR_APPLIED;

    if (next.fixedFillet != params.fixedFillet) {
        params.fixedFillet = next.fixedFillet;
        hints.emplace(CPH_PASS_BODIES, -1);
    }
    if (Differs(next.positionLength, params.positionLength)) {
        // The first position and one without a place in a plan (index 0 or -1) are exempt from the
        // minimum length.
        if (positionIndex > 0 && next.positionLength < kMinLength) {
            result = SPR_LENGTH_TOO_SHORT;
        } else {
            params.positionLength = next.positionLength;
            hints.emplace(CPH_POSITION_LENGTH, p);
            if (last) {
                hints.emplace(CPH_FINISHED_LENGTHS, p);
                hints.emplace(CPH_FINISHED_STATIONS, p);
            }
        }
    }
    for (auto field : {&SPositionParams::relativeMotion, &SPositionParams::windupLength, &SPositionParams::windupAngle}) {
        if (Differs(next.*field, params.*field)) {
            params.*field = next.*field;
            hints.emplace(CPH_POSITION_GROOVE, p);
        }
    }
    if (Differs(next.filletUser, params.filletUser)) {
        if (next.filletUser < 0.0) {
            result = SPR_NEGATIVE_FILLET;
        } else {
            params.filletUser = next.filletUser;
            hints.emplace(CPH_PRODUCT_BODIES, p);
            if (last)
                hints.emplace(CPH_FINISHED_LENGTHS, p);
        }
    }
    for (auto field : {&SPositionParams::filletTop, &SPositionParams::filletBottom}) {
        // A move of up to 0.001 is stored without a rebuild, for example from 5.0 to 5.0005.
        // Comparing the value with itself catches a NaN, for which the distance test is false.
        if (std::abs(next.*field - params.*field) > 0.001 || Differs(next.*field, next.*field))
            hints.emplace(CPH_PRODUCT_BODIES, p);
        params.*field = next.*field;
    }
    if (next.tabindex != params.tabindex) {
        params.tabindex = next.tabindex;
        hints.emplace(CPH_NONE, -1);
    }
    for (auto field : {&SPositionParams::volume, &SPositionParams::spareValue1, &SPositionParams::spareValue2}) {
        if (Differs(next.*field, params.*field)) {
            params.*field = next.*field;
            hints.emplace(CPH_NONE, -1);
        }
    }
    if (Differs(next.productPosition, params.productPosition)) {
        params.productPosition = next.productPosition;
        hints.emplace(CPH_PRODUCT_BODIES, p);
    }
    if (Differs(next.groovePosition, params.groovePosition)) {
        params.groovePosition = next.groovePosition;
        hints.emplace(CPH_POSITION_GROOVE, p);
    }
    // The setbacks, like spareFlag below, are stored without a hint. A call that changes nothing
    // else returns SPR_UNCHANGED although the values are taken.
    params.heightSetback = next.heightSetback;
    params.widthSetback = next.widthSetback;
    if (Differs(next.attackAngle, params.attackAngle)) {
        params.attackAngle = next.attackAngle;
        hints.emplace(CPH_NONE, -1);
    }
    if (next.activeLink != params.activeLink) {
        params.activeLink = next.activeLink;
        hints.emplace(CPH_NONE, -1);
    }
    if (Differs(next.lengthCorrection, params.lengthCorrection)) {
        // This is the new length if the same block changed it, so the length has to be handled
        // first. The correction may run from minus half the length to twice the length: -50 to 200
        // for a length of 100.
        const double length = params.positionLength;
        if (next.lengthCorrection > 2.0 * length || 2.0 * next.lengthCorrection + length < 0.0 ||
            std::isnan(next.lengthCorrection)) {
            result = SPR_LENGTH_CORRECTION;
        } else {
            params.lengthCorrection = next.lengthCorrection;
            hints.emplace(CPH_POSITION_GROOVE, p);
        }
    }
    params.spareFlag = next.spareFlag;

    // If several checks fail, the last one decides the code. No hint has gone out yet, so
    // restoring the block is enough.
    if (result != SPR_APPLIED) {
        params = kept;
        return result;
    }
    if (hints.empty())
        return SPR_UNCHANGED;
    // A product being built in isolation takes the hints itself, and the plan hears nothing of
    // them.
    if (m_product && m_product->IsBuildingIsolated()) {
        for (const auto& entry : hints)
            m_product->ApplyIsolatedHint(entry.first);
        return SPR_APPLIED;
    }
    // The hints follow only now, when params is complete, so whoever reacts to one reads the new
    // block.
    if (m_plan)
        for (const auto& [hint, product] : hints)
            m_plan->NotifyChange(hint, product, positionIndex);
    return SPR_APPLIED;
}

// ---- ChangeCrossSectionType -----------------------------------------------------

int CWalzposition::ChangeCrossSectionType(uint32_t type)
{
    // Returns 2 for a missing section or an unusable type, 1 if the type is already set and 0
    // after a change of shape; within the same shape the result of SetCSdata is passed on.
    if (!m_section)
        return 2;
    if (m_section->data.type == type)
        return 1;
    if (!IsValidCrossSectionType(type))
        return 2;
    SCSData record = m_section->data;
    // If only bits outside the shape mask differ, the section object stays and just its record is
    // changed.
    if ((record.type & CS_SHAPE_MASK) == (type & CS_SHAPE_MASK)) {
        record.type = type;
        return SetCSdata(*m_section, record, true);
    }
    if (IsLongShape(type & CS_SHAPE_MASK))
        record.widthToHeight = 1.5;
    record.type = type;
    // Draft angles, corrections and chosen radii were set for the old shape and are cleared; the
    // rest of the record moves to the new section.
    record.draftAngleLeft = record.draftAngleRight = 0.0;
    record.radiusHeightCorrection = record.radiusWidthCorrection = 0.0;
    record.optionRadiusTop = record.optionRadiusDiagonal = record.optionRadiusSide = false;
    record.optionGrooveDepth = false;
    CQuerschnitt* replacement = CreateQuerschnittByType(type);
    // The old section is still in place here, so a failure leaves the position as it was.
    if (!replacement)
        return 2;
    replacement->AssignData(record);
    replacement->selected = m_section->selected;
    // This destroys the old section; record is a copy and stays usable. The caches are dropped
    // after the exchange.
    SetSection(replacement);
    OnSubjectChanged();
    const int positionIndex = GetPositionIndex();
    if (m_plan && m_product && positionIndex >= 0)
        m_plan->NotifyChange(CPH_PASSES_AT, -1, positionIndex);
    return 0;
}

// ---- UpdateWidthToHeight ---------------------------------------------------------

bool CWalzposition::UpdateWidthToHeight()
{
    const int k = GetProductIndex();
    const int j = GetPositionIndex();
    // The billet has no previous pass to spread from.
    if (k < 1 || j < 0 || !m_section)
        return false;
    // From here on plan and product are set, since k would be -1 otherwise; the calls below rely
    // on it.
    SCSData record = m_section->data;
    const uint32_t base = record.type & CS_SHAPE_MASK;
    const double r = record.reduction;
    // Shapes other than the four long ones keep this ratio of 1.
    double ratio = 1.0;
    if (IsLongShape(base)) {
        const CWalzposition* previous = m_plan->GetPosition(k - 1, j);
        const CQuerschnitt* previousSection = previous ? previous->GetSection() : nullptr;
        const uint32_t previousBase = previousSection ? previousSection->data.type & CS_SHAPE_MASK : 0;
        if (IsLongShape(previousBase)) {
            const double l = m_plan->InverseLookupReduction(k, j);
            // Only the reduction beyond l counts, taken on the area that l leaves: r = 0.4 and l =
            // 0.25 give 0.2, as 0.75 * 0.8 = 0.6 = 1 - 0.4. With r not above l the ratio is set
            // just over 1.
            ratio = r > l ? LookupWidthToHeight((r - l) / (1.0 - l), params.tabindex) : 1.001;
        } else if (previousBase == CS_CIRCLE && base == CS_OVAL && m_plan->roundOvalModel) {
            // The diameter of the circle that has the previous pass's product area.
            const double d = 2.0 * std::sqrt(previousSection->data.productArea / std::numbers::pi);
            const double D = m_plan->GetToolDimensionData()->diameterOuter;
            const double L = m_product->GetNeckLength(j);
            const double u = std::max(0.0, 2.0 * r);
            // D / d from 6 to 14 is mapped to 0 to 1, and below L / d from 0.6 to 1.4. For D =
            // 370, L = 37 and d = 37 both v and w are 0.5.
            const double v = std::clamp((D / d - 6.0) * 0.125, 0.0, 1.0);
            const double w = std::clamp((L / d - 0.6) / 0.8, 0.0, 1.0);
            ratio = EvaluateRoundOval(u, v, w);
            if (std::abs(ratio - 1.0) < 0.001)
                ratio = 1.0;
        } else {
            ratio = LookupWidthToHeight(r, params.tabindex);
        }
    }
    record.widthToHeight = ratio;
    SetCSdata(*m_section, record, true);
    return true;
}

// ---- caches ------------------------------------------------------------------------

void CWalzposition::DropProductCaches()
{
    productProxy.reset();
    productTemplate.reset();
    scaledProductTemplate.reset();
}

// Covers what is derived from the groove side; the product caches stay.
void CWalzposition::DropGrooveCaches()
{
    grooveProxy.reset();
    secondGrooveProxy.reset();
    grooveTemplate.reset();
}

// Drops the drawings of both sides but keeps the surface proxies.
void CWalzposition::DropTemplates()
{
    productTemplate.reset();
    scaledProductTemplate.reset();
    grooveTemplate.reset();
}

// For a change of the section as a whole: besides its own caches, the bodies the product has built
// from this position become outdated too.
void CWalzposition::OnSubjectChanged()
{
    DropProductCaches();
    DropGrooveCaches();
    if (m_product) {
        m_product->InvalidateProductBodies();
        m_product->InvalidateGrooveBodies();
    }
}

// Works within the position alone; unlike OnSubjectChanged it leaves the product's bodies
// untouched.
void CWalzposition::InvalidateAll()
{
    if (m_section) {
        m_section->DiscardProductContour();
        m_section->InvalidateContours();
    }
    DropProductCaches();
    DropGrooveCaches();
}

// The two flags are independent and may be combined. For each side the contour is discarded
// together with the caches drawn from it.
void CWalzposition::Invalidate(int flags)
{
    if (flags & PS_PRODUCT) {
        if (m_section)
            m_section->DiscardProductContour();
        DropProductCaches();
    }
    if (flags & PS_GROOVE) {
        if (m_section)
            m_section->InvalidateContours();
        DropGrooveCaches();
    }
}

// Leaves contours and templates alone, so only the proxies have to be made again.
void CWalzposition::DropSurfaceProxies(int flags)
{
    if (flags & PS_PRODUCT)
        productProxy.reset();
    if (flags & PS_GROOVE) {
        grooveProxy.reset();
        secondGrooveProxy.reset();
    }
}

// Returns true only if the section reports an update; then the caches show an old contour and go.
// Otherwise they are kept.
bool CWalzposition::RefreshProductContour()
{
    if (!m_section || !m_section->UpdateProductContour())
        return false;
    DropProductCaches();
    return true;
}

bool CWalzposition::RefreshGrooveContour()
{
    if (!m_section || !m_section->UpdateGrooveContour())
        return false;
    DropGrooveCaches();
    return true;
}

// ---- ISectionHost --------------------------------------------------------------------

const SToolDimensions* CWalzposition::GetToolDimensions() const
{
    return m_plan ? m_plan->GetToolDimensionData() : nullptr;
}

bool CWalzposition::HasOwnToolDimensions() const
{
    return m_plan && m_plan->toolDimensions;
}

// A position without a plan still needs a value to build its contours with, hence the default.
double CWalzposition::GetEffective() const
{
    return m_plan ? m_plan->GetEffective() : kDefaultEffective;
}

int CWalzposition::GetStageIndex() const
{
    return m_product ? m_product->GetStageIndex() : -1;
}

const CQuerschnitt* CWalzposition::GetPreviousSection() const
{
    const int k = GetProductIndex();
    if (k < 1)
        return nullptr;
    // The first pre-pass is measured against itself, not against the billet.
    const int previousIndex = k == 1 && m_plan->prePassCount > 0 ? 1 : k - 1;
    const CWalzposition* previous = m_plan->GetPosition(previousIndex, GetPositionIndex());
    return previous ? previous->GetSection() : nullptr;
}

void CWalzposition::InvalidateProductBodies()
{
    DropProductCaches();
    if (m_product)
        m_product->InvalidateProductBodies();
}

void CWalzposition::InvalidateGrooveBodies()
{
    DropGrooveCaches();
    if (m_product)
        m_product->InvalidateGrooveBodies();
    // The next pass's groove drawing shows this section as its previous pass.
    const int k = GetProductIndex();
    // Groove templates alone depend on the neighbour, so the next pass keeps its other caches. k
    // >= 0 also guarantees that there is a plan.
    if (k >= 0)
        if (CWalzposition* next = m_plan->GetPosition(k + 1, GetPositionIndex()))
            next->grooveTemplate.reset();
}

void CWalzposition::NotifyChange(int hint, bool productSide)
{
    if (!m_plan || !m_product)
        return;
    // While the product is built in isolation the hint ends there and does not reach the plan.
    if (m_product->IsBuildingIsolated()) {
        m_product->ApplyIsolatedHint(hint);
        return;
    }
    const int k = GetProductIndex();
    const int j = GetPositionIndex();
    // For a product-side change in the last product, the product handles the original hint itself;
    // the plan receives CPH_FINISHED_SECTION in its place.
    if (k >= 0 && k == m_plan->lastProduct && productSide) {
        m_product->ApplyChangeHint(hint, j);
        hint = CPH_FINISHED_SECTION;
    }
    m_plan->NotifyChange(hint, k, j);
}

// ---- comparison and storage ----------------------------------------------------------

bool CWalzposition::IsEqual(const CWalzposition& other) const
{
    // Of the block only these two lengths count, so positions that differ in other parameters can
    // still be equal.
    if (Differs(params.positionLength, other.params.positionLength) ||
        Differs(params.filletUser, other.params.filletUser))
        return false;
    // A detached copy compares with the plan's own positions.
    if (m_plan && other.m_plan && m_plan != other.m_plan)
        return false;
    // Two positions without a section are equal; one with and one without are not.
    if (!m_section || !other.m_section)
        return !m_section && !other.m_section;
    const SCSData& a = m_section->data;
    const SCSData& b = other.m_section->data;
    if (a.type != b.type || a.optionRadiusTop != b.optionRadiusTop ||
        a.optionRadiusDiagonal != b.optionRadiusDiagonal || a.optionRadiusSide != b.optionRadiusSide ||
        a.optionFlashRadius != b.optionFlashRadius || a.optionGrooveDepth != b.optionGrooveDepth ||
        a.optionDraftAngle != b.optionDraftAngle || a.asymmetryTop != b.asymmetryTop ||
        a.asymmetryBot != b.asymmetryBot)
        return false;
    // Because of Differs a NaN makes the positions unequal. The last three members are results
    // that building a contour writes into the record, so sections with equal input can differ
    // while one of them has not been built.
    constexpr double SCSData::*kCompared[] = {
        &SCSData::productArea,       &SCSData::grooveDepth,        &SCSData::productDraftAngle,
        &SCSData::draftAngleLeft,    &SCSData::draftAngleRight,    &SCSData::radiusTop,
        &SCSData::radiusSide,        &SCSData::radiusDiagonal,     &SCSData::radiusHeightCorrection,
        &SCSData::radiusWidthCorrection, &SCSData::asymmetryH1Top, &SCSData::asymmetryH2Top,
        &SCSData::asymmetryR1Top,    &SCSData::asymmetryR2Top,     &SCSData::asymmetryR3Top,
        &SCSData::asymmetryH1Bot,    &SCSData::asymmetryH2Bot,     &SCSData::asymmetryR1Bot,
        &SCSData::asymmetryR2Bot,    &SCSData::asymmetryR3Bot,     &SCSData::widthToHeight,
        &SCSData::contourHalfHeight, &SCSData::halfWidth,          &SCSData::outerExtent,
    };
    for (auto field : kCompared)
        if (Differs(a.*field, b.*field))
            return false;
    return true;
}

// The section writes into element itself, beside the child "rollposition", and ReadText looks for
// both there.
void CWalzposition::WriteText(CArchiveNode& element) const
{
    if (m_section)
        m_section->WriteText(element);
    CArchiveNode& node = element.AddChild("rollposition");
    for (const SStoredDouble& k : kStoredDoubles)
        node.SetDouble(k.key, params.*k.field);
    node.SetInt("activeLink", params.activeLink);
    node.SetInt("tabindex", params.tabindex);
}

void CWalzposition::ReadText(const CArchiveNode& element)
{
    if (const CArchiveNode* node = element.GetChild("rollposition")) {
        // If the node exists, a missing key sets its member to 0; without the node the block stays
        // as it is.
        for (const SStoredDouble& k : kStoredDoubles)
            params.*k.field = node->GetDouble(k.key, 0.0);
        // The stored integer is cut to eight bits, so 256 would come back as 0.
        params.activeLink = static_cast<uint8_t>(node->GetInt("activeLink", 0));
        params.tabindex = static_cast<uint8_t>(node->GetInt("tabindex", 0));
    }
    if (const CArchiveNode* section = element.GetChild("crosssection")) {
        // A shape the factory does not know gives no section.
        CQuerschnitt* created = CreateQuerschnittByType(section->GetDword("type", 1));
        if (created)
            created->ReadText(element);
        // An unknown shape therefore also removes the section held before, while an element
        // without "crosssection" keeps it.
        SetSection(created);
    }
}
