/*
 * Holds the ordered positions of one rolled product and what is computed from them: stations,
 * volumes, fillets, lengths and arcs. Position 0 is only the starting section with length zero, so
 * sums run from position 1, where position i stands for the stretch between i-1 and i. Bodies and
 * templates are caches that the invalidation methods drop, and each such drop also zeroes the
 * contact values and reports change bits to the linked plan. Code that fills a product therefore
 * appends the positions first and sets contact values, bodies and flags afterwards. Slots in the
 * list may be empty, which is why nearly every loop tests for null.
 */
#include "Lumo_Techno/passdesign/CWalzprodukt.h"

#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CFertigprodukt.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CPChangeHint.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/IPassTemplate.h"
#include "Lumo_Techno/passdesign/PassDesignTexts.h"
#include "Lumo_Techno/passdesign/SToolDimensions.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/Line3D.h"
#include "geometry/surfaces/CSurface.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

KS_IMPLEMENT_DYNCREATE(CWalzprodukt, CObject)

namespace {

constexpr uint32_t kCaptionBillet = 32017;
constexpr uint32_t kCaptionFinished = 32018;
constexpr uint32_t kCaptionPass = 32019;
constexpr uint32_t kCaptionBilletShort = 32021;
constexpr uint32_t kCaptionFinishedShort = 32022;
constexpr uint32_t kCaptionPassShort = 32023;

std::string Text(uint32_t id)
{
    RegisterPassDesignTexts();
    return LoadResourceString(id);
}

bool Differs(double a, double b)
{
    // Written as a negated equality so that a NaN counts as different, even from another NaN.
    return !(a == b);
}

double Area(const CWalzposition* position)
{
    // An empty slot or a position without a section counts as area 0, which the searches and
    // volumes below have to live with.
    return position && position->GetSection() ? position->GetSection()->data.productArea : 0.0;
}

double Length(const CWalzposition* position)
{
    return position ? position->params.positionLength : 0.0;
}

// Writes one value of a position's block through the checked edit.
template <class Field, class Value>
void SetParameter(CWalzposition& position, Field field, Value value)
{
    // The whole block is copied and handed back with one field changed, so SetParameters gets a
    // complete block and the other values stay as they were.
    SPositionParams block = position.params;
    block.*field = value;
    position.SetParameters(block);
}

const SToolDimensions& ToolsOf(const CKaliberplan* plan)
{
    return plan ? *plan->GetToolDimensionData() : SToolDimensions::BuiltIn();
}

} // namespace

CWalzprodukt::CWalzprodukt() = default;

// Gives every position the same block, except that the first has length and user fillet set to
// zero. Stations are summed only after the last append, because AddPosition may still raise a
// length that is too short.
CWalzprodukt::CWalzprodukt(int count, const SPositionParams& params, const SCSData& data)
{
    for (int i = 0; i < count; ++i) {
        auto* position = new CWalzposition(params, data);
        if (i == 0) {
            SPositionParams first = params;
            first.positionLength = 0.0;
            first.filletUser = 0.0;
            position->SetParameters(first);
        }
        AddPosition(position);
    }
    UpdatePositionStations();
}

// An empty slot becomes a default position in the copy, so indices stay the same. The plan is not
// taken over: the copy has to be linked by whoever puts it into one.
CWalzprodukt::CWalzprodukt(const CWalzprodukt& other) : CObject(other)
{
    for (const auto& position : other.m_positions)
        AddPosition(position ? new CWalzposition(*position) : new CWalzposition());
    // Appending cleared the contact values: they are taken over afterwards.
    initalContactAngle = other.initalContactAngle;
    frontStopPosition = other.frontStopPosition;
    backStopPosition = other.backStopPosition;
    // Appending dropped the bodies; the copy keeps clones of the built ones.
    for (int s = 0; s < kSlotCount; ++s)
        if (other.bodies[s])
            bodies[s].reset(dynamic_cast<CSurface*>(other.bodies[s]->Clone()));
    for (int s = 0; s < kTemplateSlotCount; ++s)
        if (other.templates[s])
            templates[s] = other.templates[s]->Copy();
    // Comes last because each AddPosition above sets ProductCurveStale; assigning the flags
    // earlier would leave the copy marked stale regardless of the source.
    flags = other.flags;
}

CWalzprodukt::~CWalzprodukt()
{
    // Runs while the positions still exist, since invalidating also reaches their surface proxies.
    // It writes change bits into the linked plan too, so that plan must still be alive here.
    InvalidateProductBodies();
    InvalidateGrooveBodies();
    m_positions.clear();
}

CWalzprodukt* CWalzprodukt::Copy() const
{
    return new CWalzprodukt(*this);
}

// ---- positions --------------------------------------------------------------------

CWalzposition* CWalzprodukt::GetAt(int i) const
{
    // Null means either an index out of range or an empty slot; callers cannot tell the two apart
    // and must handle both.
    return i >= 0 && i < GetCount() ? m_positions[static_cast<size_t>(i)].get() : nullptr;
}

void CWalzprodukt::LinkPosition(CWalzposition& position)
{
    position.Link(m_plan, this);
}

// Takes over the pointer and returns its index; null is allowed and makes an empty slot. The
// length is normalised by place: 0 at index 0, at least kMinLength elsewhere. Stations are left to
// UpdatePositionStations.
int CWalzprodukt::AddPosition(CWalzposition* position)
{
    InvalidateProductBodies();
    InvalidateGrooveBodies();
    m_positions.emplace_back(position);
    const int index = GetCount() - 1;
    if (!position)
        return index;
    LinkPosition(*position);
    const double length = position->params.positionLength;
    const double normal = index == 0 ? 0.0 : std::max(length, CWalzposition::kMinLength);
    if (Differs(normal, length))
        SetParameter(*position, &SPositionParams::positionLength, normal);
    return index;
}

// Takes over the pointer and clamps the index, so a too large one appends and a negative one
// inserts at the front. Unlike AddPosition it leaves the length as given.
void CWalzprodukt::InsertPosition(int i, CWalzposition* position)
{
    InvalidateProductBodies();
    InvalidateGrooveBodies();
    i = std::clamp(i, 0, GetCount());
    m_positions.emplace(m_positions.begin() + i, position);
    if (position)
        LinkPosition(*position);
}

// Empties the slots but keeps them, so later positions hold their index; RemovePosition closes the
// gap instead. A negative start uses up part of the count: first -1 and count 3 empty slots 0 and
// 1.
void CWalzprodukt::DeletePositions(int first, int count)
{
    for (int i = std::max(first, 0); i < std::min(first + count, GetCount()); ++i)
        m_positions[static_cast<size_t>(i)].reset();
}

void CWalzprodukt::RemovePosition(int i)
{
    if (i >= 0 && i < GetCount())
        m_positions.erase(m_positions.begin() + i);
}

// Compares addresses, not contents. Searching for null yields the first empty slot.
int CWalzprodukt::IndexOfPosition(const CWalzposition* position) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_positions[static_cast<size_t>(i)].get() == position)
            return i;
    return -1;
}

void CWalzprodukt::Link(CKaliberplan* plan)
{
    // Must be set before the loop, because LinkPosition passes m_plan on to each position.
    m_plan = plan;
    for (auto& position : m_positions)
        if (position)
            LinkPosition(*position);
}

bool CWalzprodukt::IsEqual(const CWalzprodukt& other) const
{
    if (GetCount() != other.GetCount())
        return false;
    for (int i = 0; i < GetCount(); ++i) {
        const CWalzposition* a = GetAt(i);
        const CWalzposition* b = other.GetAt(i);
        // Two empty slots are equal, an empty one and a filled one are not; contents are compared
        // only when both exist.
        if (!a || !b ? a != b : !a->IsEqual(*b))
            return false;
    }
    return true;
}

// Adds penalty points per difference and returns the index with the lowest sum, or -1 if there is
// no position. The search runs from the end and replaces only on a strictly lower score, so on a
// tie the higher index wins.
int CWalzprodukt::FindBestMatchingPosition(const CWalzposition& position) const
{
    const CQuerschnitt* wanted = position.GetSection();
    int best = -1;
    int bestScore = std::numeric_limits<int>::max();
    for (int i = GetCount() - 1; i >= 0; --i) {
        const CWalzposition* candidate = GetAt(i);
        if (!candidate)
            continue;
        int score = 0;
        if (std::abs(candidate->params.positionLength - position.params.positionLength) > 1.0)
            ++score;
        if (std::abs(candidate->params.filletUser - position.params.filletUser) > 1.0)
            ++score;
        const CQuerschnitt* section = candidate->GetSection();
        if (section && wanted) {
            const SCSData& a = section->data;
            const SCSData& b = wanted->data;
            const uint32_t shape = a.type & CS_SHAPE_MASK;
            // Another shape also means another type, so it costs 12 in total with the test below.
            // A candidate of the same type whose area is off by more than 1 costs 10 and is still
            // preferred.
            if (shape != (b.type & CS_SHAPE_MASK))
                score += 10;
            if (a.type != b.type)
                score += 2;
            if (std::abs(a.productArea - b.productArea) > 1.0)
                score += 10;
            if ((shape == CS_SQUARE || shape == CS_SQUARE_FLAT || shape == CS_RECTANGLE || shape == CS_RHOMB) &&
                std::abs(a.cornerRadius - b.cornerRadius) > 1.0)
                score += 1;
            // The heights count only when both sections are asymmetric at the top; if just one is,
            // the flag difference alone gives the point.
            if (a.asymmetryTop != b.asymmetryTop ||
                (a.asymmetryTop && std::abs(a.asymmetryH1Top - b.asymmetryH1Top) > 1.0))
                score += 1;
            if (a.asymmetryBot != b.asymmetryBot ||
                (a.asymmetryBot && std::abs(a.asymmetryH1Bot - b.asymmetryH1Bot) > 1.0))
                score += 1;
        } else if (section != wanted) {
            // Only one of the two has a section. If both lack one, nothing is added.
            score += 10;
        }
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

// ---- stage and captions ---------------------------------------------------------------

int CWalzprodukt::GetIndexInPlan() const
{
    return m_plan ? m_plan->IndexOfProduct(this) : -1;
}

bool CWalzprodukt::IsLastProduct() const
{
    const int k = GetIndexInPlan();
    // Without a plan the index is -1, so the first test also keeps m_plan from being dereferenced
    // when null.
    return k >= 0 && k == m_plan->lastProduct;
}

int CWalzprodukt::GetStageIndex() const
{
    const int k = GetIndexInPlan();
    if (k <= 0)
        return k;
    // All pre-passes share stage 0. With 2 of them, products 1 and 2 give stage 0 and product 3
    // gives 1; with none, product 1 gives 0 and product 2 gives 1. Product 0 also returns 0, and
    // -1 passes through for a product not in the plan.
    const int pre = m_plan->prePassCount;
    if (pre == 0)
        return k - 1;
    return pre < k ? k - pre : 0;
}

std::string CWalzprodukt::GetPassNumberText() const
{
    const int k = GetIndexInPlan();
    if (k <= 0)
        return "0";
    const int stage = GetStageIndex();
    std::string text = fmt::format("{}", stage + 1);
    // Pre-passes share a number and are told apart by a letter: with two of them the products read
    // 1a, 1b, 2. Letters stop at c, so a fourth pre-pass is a plain 1.
    if (m_plan->prePassCount > 0 && stage == 0 && k >= 1 && k <= 3)
        text += static_cast<char>('a' + k - 1);
    return text;
}

std::string CWalzprodukt::GetCaption(int kind) const
{
    // Only the low byte of kind selects the short form; higher bits are ignored.
    const bool shortForm = (kind & 0xff) == 1;
    const int k = GetIndexInPlan();
    if (!m_plan || k == 0)
        return Text(shortForm ? kCaptionBilletShort : kCaptionBillet);
    // Tested after index 0, so a product that is both first and last is captioned as billet.
    if (k == m_plan->lastProduct)
        return Text(shortForm ? kCaptionFinishedShort : kCaptionFinished);
    return Text(shortForm ? kCaptionPassShort : kCaptionPass) + " " + GetPassNumberText();
}

// ---- totals ------------------------------------------------------------------------------

double CWalzprodukt::GetTotalLength() const
{
    double sum = 0.0;
    for (int i = 1; i < GetCount(); ++i)
        sum += Length(GetAt(i));
    return sum;
}

double CWalzprodukt::GetWindupLengthTo(int i) const
{
    double sum = 0.0;
    // The sum includes position i itself, and an index past the end is cut to the last position.
    for (int j = 1; j <= std::min(i, GetCount() - 1); ++j)
        if (const CWalzposition* position = GetAt(j))
            sum += position->params.windupLength;
    return sum;
}

double CWalzprodukt::GetGrooveArcLength() const
{
    const SToolDimensions& tools = ToolsOf(m_plan);
    // A product outside the plan's list has no stage of its own: it uses the first.
    const int stage = std::clamp(GetStageIndex(), 0, SToolDimensions::kToolCount - 1);
    const double R = 0.5 * tools.diameterOuter;
    const double a = tools.toolAngle[static_cast<size_t>(stage)];
    const double n = GetCount();
    // Leaves out the windup of position 1, so this is the sum over positions 2 to n-1.
    const double s = GetWindupLengthTo(static_cast<int>(n) - 1) - GetWindupLengthTo(1);
    // The tool arc applies only if it exceeds the windup by more than 0.1. With R 200 and angle
    // 1.5 the arc is 300: a windup of 280 gives 300, one of 299.95 stays 299.95, and one of 310
    // gives 310.
    return R * a > s + 0.1 ? R * a : s;
}

double CWalzprodukt::GetGrooveArcAngle() const
{
    const double R = 0.5 * ToolsOf(m_plan).diameterOuter;
    // Arc length over radius, hence radians: 310 at R 200 gives 1.55. A zero radius yields 0
    // instead of a division by zero.
    return R > 0.0 ? GetGrooveArcLength() / R : 0.0;
}

double CWalzprodukt::GetMaxProductSize() const
{
    double size = 0.0;
    for (const auto& position : m_positions)
        if (position && position->GetSection()) {
            CQuerschnitt& section = *position->GetSection();
            size = std::max({size, section.GetDimension(CF_PRODUCT | CF_LOWER),
                             section.GetDimension(CF_PRODUCT | CF_UPPER)});
        }
    return size;
}

double CWalzprodukt::GetMaxProductExtent() const
{
    double extent = 0.0;
    for (const auto& position : m_positions)
        if (position && position->GetSection()) {
            position->GetSection()->UpdateProductContour();
            extent = std::max(extent, position->GetSection()->GetRadius(CF_PRODUCT));
        }
    return extent;
}

// Returns index and area, on a tie the first index. A position without a section has area 0 and so
// wins over real ones; an empty list returns -1 with the largest double.
std::pair<int, double> CWalzprodukt::FindSmallestArea() const
{
    std::pair<int, double> smallest{-1, std::numeric_limits<double>::max()};
    for (int i = 0; i < GetCount(); ++i) {
        const double a = Area(GetAt(i));
        if (a < smallest.second)
            smallest = {i, a};
    }
    return smallest;
}

// Measures the thin stretch around position i, out to the nearest thicker position on each side,
// whose adjoining segment counts half. With lengths of 10 and areas 200, 100, 105, 200 at
// positions 1 to 4, position 2 gets 5 + 10 + 5 = 20. If nothing thicker follows, or i is last or
// out of range, the result is kOpen.
double CWalzprodukt::GetNeckLength(int i) const
{
    constexpr double kOpen = 1000000.0;
    const int n = GetCount();
    if (i < 0 || i + 1 >= n)
        return kOpen;
    // The factor is 1/0.9: a neighbour counts as thicker only if the area at i is below 90 percent
    // of its own.
    const double t = 1.1111111111111112 * Area(GetAt(i));
    double length = 0.0;
    // Stops at 1, so position 0 is never tested. Finding nothing thicker on this side does not
    // make the neck open; the lengths passed simply count in full.
    for (int j = i - 1; j >= 1; --j) {
        if (Area(GetAt(j)) > t) {
            length += 0.5 * Length(GetAt(j + 1));
            break;
        }
        length += Length(GetAt(j + 1));
    }
    for (int j = i + 1; j < n; ++j) {
        if (Area(GetAt(j)) > t)
            return length + 0.5 * Length(GetAt(j));
        length += Length(GetAt(j));
    }
    return kOpen;
}

double CWalzprodukt::GetFlashRadiusAt(int flagWord, double x) const
{
    auto station = [&](int j) {
        const CWalzposition* p = GetAt(j);
        return p ? ((flagWord & 2) ? p->params.groovePosition : p->params.productPosition) : 0.0;
    };
    for (int j = 2; j < GetCount(); ++j) {
        // The first interval starts at 0 rather than at position 1, so it also covers the
        // product's stretch before that position.
        const double a = j == 2 ? 0.0 : station(j - 1);
        const double b = station(j);
        if (!((b - x) * (x - a) >= 0.0)) // x outside [a, b], or not a number
            continue;
        // The nearer end decides, and its side facing x is used. Between stations 10 and 20, x =
        // 13 takes the right side of the earlier position; x = 15 is a tie and takes the left side
        // of the later one.
        const CWalzposition* p = b - x > x - a ? GetAt(j - 1) : GetAt(j);
        const int side = b - x > x - a ? CF_RIGHT : CF_LEFT;
        if (!p || !p->GetSection())
            return 0.0;
        return p->GetSection()->GetFlashRadius(side);
    }
    return 0.0;
}

bool CWalzprodukt::IsSymmetric() const
{
    for (const auto& position : m_positions)
        if (position && position->GetSection() && (position->GetSection()->data.type & CS_ASYMMETRIC))
            return false;
    return true;
}

bool CWalzprodukt::IsRound() const
{
    if (!IsSymmetric())
        return false;
    for (const auto& position : m_positions)
        if (position && position->GetSection() && position->GetSection()->data.type != CS_CIRCLE)
            return false;
    return true;
}

// ---- placement -----------------------------------------------------------------------------

bool CWalzprodukt::SetPlacement(const SProductPlacement& p)
{
    // Compared before the assignment below, since the result tells the caller whether the
    // placement really changed.
    bool changed = Differs(p.angle1, m_placement.angle1) || Differs(p.angle2, m_placement.angle2);
    for (int c = 0; c < 3; ++c)
        changed = changed || Differs(p.point1[c], m_placement.point1[c]) || Differs(p.point2[c], m_placement.point2[c]);
    m_placement = p;
    return changed;
}

// Bit 8 mirrors y, bit 1 chooses the first point with its angle about x, otherwise the second
// point turns about negative z. Mirroring, shifting and turning do not commute, so the order of
// the calls must stay.
CTransform CWalzprodukt::GetPlacementTransform(int flagWord) const
{
    CTransform t;
    if (flagWord & 8)
        t.MirrorAtPlane(CPlane(CVertex(0.0, 0.0, 0.0), CVektor(0.0, 1.0, 0.0)));
    const bool first = flagWord & 1;
    const auto& point = first ? m_placement.point1 : m_placement.point2;
    t.Translate(CVektor(point[0], point[1], point[2]));
    if (first)
        t.RotateAboutAxis(CVektor(1.0, 0.0, 0.0), m_placement.angle1);
    else
        t.RotateAboutAxis(CVektor(0.0, 0.0, -1.0), m_placement.angle2);
    return t;
}

// ---- invalidation ----------------------------------------------------------------------------

void CWalzprodukt::AddPlanBits(uint32_t bits)
{
    // During an isolated build the plan is not touched; the bits gather here until
    // EndIsolatedBuild hands them over. Without a plan they are simply lost.
    if (m_isolated)
        m_deferredPlanBits |= bits;
    else if (m_plan)
        m_plan->changeBits |= bits;
}

void CWalzprodukt::BeginIsolatedBuild()
{
    m_isolated = true;
    m_deferredPlanBits = 0;
}

uint32_t CWalzprodukt::EndIsolatedBuild()
{
    m_isolated = false;
    // Returns the gathered bits and clears them. The caller has to pass them to the plan, which
    // does not learn of the changes otherwise.
    return std::exchange(m_deferredPlanBits, 0u);
}

void CWalzprodukt::ApplyIsolatedHint(int hint)
{
    if (hint == CPH_NONE)
        return;
    // Section contours do not depend on the position blocks, so they stay.
    InvalidateProductBodies();
    InvalidateGrooveBodies();
}

// Drops a body together with the templates that go with it. A body with a single template passes
// the same slot twice, as the second reset does nothing.
void CWalzprodukt::DropBody(int slot, int templateA, int templateB)
{
    bodies[static_cast<size_t>(slot)].reset();
    templates[static_cast<size_t>(templateA)].reset();
    templates[static_cast<size_t>(templateB)].reset();
}

void CWalzprodukt::InvalidateProductBodies()
{
    DropBody(0, 0, 1);
    DropBody(1, 0, 1);
    DropPositionProxies(PS_PRODUCT);
    flags |= ProductCurveStale;
    AddPlanBits(ChangedProducts | ChangedBodies | ChangedAny | ChangedGrooves);
    // Both invalidations clear these three values, so anything that restores them must do so after
    // the last call.
    initalContactAngle = frontStopPosition = backStopPosition = 0.0;
}

void CWalzprodukt::InvalidateGrooveBodies()
{
    // Bodies 2 to 5 are the groove side, with templates 2 to 7. ProductCurveStale and
    // ChangedProducts are not set here, as the product side stays valid.
    DropBody(2, 3, 5);
    DropBody(3, 2, 4);
    DropBody(4, 7, 7);
    DropBody(5, 6, 6);
    DropPositionProxies(PS_GROOVE);
    AddPlanBits(ChangedGrooves | ChangedBodies | ChangedAny);
    initalContactAngle = frontStopPosition = backStopPosition = 0.0;
}

void CWalzprodukt::DropTemplates()
{
    // Only the drawings go: bodies, flags and contact values stay, and the plan gets no change
    // bits.
    for (auto& slot : templates)
        slot.reset();
    for (auto& position : m_positions)
        if (position)
            position->DropTemplates();
}

void CWalzprodukt::DropSheetTemplates()
{
    templates[4].reset();
    templates[5].reset();
}

void CWalzprodukt::DropPositionProxies(int flagWord)
{
    for (auto& position : m_positions)
        if (position)
            position->DropSurfaceProxies(flagWord);
}

void CWalzprodukt::InvalidatePositions(int i)
{
    // A negative index means all positions; one past the end touches none.
    for (int j = 0; j < GetCount(); ++j)
        if ((i < 0 || i == j) && GetAt(j))
            GetAt(j)->InvalidateAll();
}

void CWalzprodukt::InvalidatePositionGrooves(int i)
{
    for (int j = 0; j < GetCount(); ++j)
        if ((i < 0 || i == j) && GetAt(j))
            GetAt(j)->Invalidate(PS_GROOVE);
}

// Turns a hint into the narrowest matching invalidation. The index i matters only for the two
// section hints; hints without a case do nothing.
void CWalzprodukt::ApplyChangeHint(int hint, int i)
{
    switch (hint) {
    case CPH_DROP_SHEET_TEMPLATES:
        DropSheetTemplates();
        break;
    case CPH_POSITION_GROOVE:
    case CPH_ALL_GROOVES:
        InvalidateGrooveBodies();
        break;
    case CPH_PASS_BODIES:
        // The last product keeps its product bodies under this hint and loses only the groove
        // side.
        if (!IsLastProduct())
            InvalidateProductBodies();
        InvalidateGrooveBodies();
        break;
    case CPH_PRODUCT_BODIES:
        InvalidateProductBodies();
        break;
    case CPH_INVALIDATE_ALL:
    case CPH_POSITION_LENGTH:
        InvalidatePositions(-1);
        break;
    case CPH_SECTION_SHAPE:
        InvalidatePositions(i);
        break;
    case CPH_PRODUCT_GROOVES:
    case CPH_ALL_POSITION_GROOVES:
        InvalidatePositionGrooves(-1);
        break;
    case CPH_SECTION_GROOVE_SIDE:
        InvalidatePositionGrooves(i);
        break;
    case CPH_BODIES:
    case CPH_NOTHING_17:
        // Only reports to the plan; nothing cached in this product is dropped.
        AddPlanBits(ChangedBodies | ChangedGrooves | ChangedAny);
        break;
    case CPH_FINISHED_STATIONS:
        flags |= ProductStationsChanged;
        break;
    default:
        break;
    }
}

// ---- bookkeeping ---------------------------------------------------------------------------------

void CWalzprodukt::UpdatePositionStations()
{
    // Lengths of 0, 10 and 5 give product stations 0, 10, 15 and groove stations -10, 0, 5.
    double station = 0.0;
    for (int i = 0; i < GetCount(); ++i) {
        CWalzposition* position = GetAt(i);
        if (!position)
            continue;
        if (i > 0)
            station += position->params.positionLength;
        SetParameter(*position, &SPositionParams::productPosition, station);
    }
    const CWalzposition* first = GetAt(1);
    // The groove counts from position 1, so its product station must be final before the second
    // loop. If slot 1 is empty, both stations are the same.
    const double grooveStart = first ? first->params.productPosition : 0.0;
    for (auto& position : m_positions)
        if (position)
            SetParameter(*position, &SPositionParams::groovePosition, position->params.productPosition - grooveStart);
}

void CWalzprodukt::UpdateFrustumVolumes()
{
    if (m_positions.empty())
        return;
    // All contours are refreshed before the first volume, because each volume also reads the area
    // of the preceding position.
    for (auto& position : m_positions)
        if (position) {
            position->RefreshProductContour();
            position->RefreshGrooveContour();
        }
    for (int i = 0; i < GetCount(); ++i) {
        CWalzposition* position = GetAt(i);
        if (!position)
            continue;
        double volume = 0.0;
        if (i > 0) {
            const double a = Area(GetAt(i - 1));
            const double b = Area(position);
            // Frustum formula: areas 100 and 400 over a length of 30 give (500 + 200) * 30 / 3 =
            // 7000. If the preceding slot is empty its area is 0 and the result is a cone.
            volume = (a + b + std::sqrt(a * b)) * position->params.positionLength / 3.0;
        }
        SetParameter(*position, &SPositionParams::volume, volume);
    }
}

void CWalzprodukt::DeriveFilletsFromFinished()
{
    const int k = GetIndexInPlan();
    if (k < 0 || k == m_plan->lastProduct || !m_plan->rawMaterial)
        return;
    const CWalzprodukt* finished = m_plan->GetFinishedProduct();
    if (!finished)
        return;
    const SRawMaterialData& raw = m_plan->rawMaterial->values;
    const double n = m_plan->lastProduct;
    const double e = raw.expansion;
    const double c = raw.cooling;
    // Ratio of this product's thermal factor to that of the last one. With e 0.02, c 0.01, n 4 and
    // k 2 it is 1.015 / 1.01, about 1.005, so the finished fillets are enlarged slightly.
    const double r = ((1.0 + e) - k * c / n) / ((1.0 + e) - c);
    const double s = (1.0 + e) * raw.size - 2.0 * raw.oxide;
    for (int i = 1; i < std::min(GetCount(), finished->GetCount()); ++i) {
        CWalzposition* position = GetAt(i);
        const CWalzposition* target = finished->GetAt(i);
        if (!position || !target)
            continue;
        double m = r * target->params.filletUser;
        const double own = Area(position);
        // If the area still shrinks by more than 10 percent up to the finished product, the fillet
        // is at least s. From 100 to 85 this applies, from 100 to 95 it does not; a fixed fillet
        // keeps the scaled value.
        if (!target->params.fixedFillet && own > 0.0 && 1.0 - Area(target) / own > 0.1)
            m = std::max(m, s);
        SPositionParams block = position->params;
        block.filletUser = block.filletTop = block.filletBottom = m;
        block.fixedFillet = target->params.fixedFillet;
        position->SetParameters(block);
    }
}

void CWalzprodukt::ScaleBy(double x)
{
    if (x == 1.0)
        return;
    // A factor closer to 1 than this leaves all dimensions as they are and spares the caches.
    if (std::abs(x - 1.0) >= 1e-6) {
        for (auto& position : m_positions) {
            if (!position)
                continue;
            // Written straight into the block, past SetParameters, so the InvalidateAll at the end
            // of the loop body is what drops the outdated results.
            SPositionParams& p = position->params;
            for (auto field : {&SPositionParams::positionLength, &SPositionParams::productPosition,
                               &SPositionParams::groovePosition, &SPositionParams::heightSetback,
                               &SPositionParams::widthSetback, &SPositionParams::filletUser,
                               &SPositionParams::filletTop, &SPositionParams::filletBottom})
                p.*field *= x;
            if (CQuerschnitt* section = position->GetSection()) {
                section->data.Scale(x);
                // The contours were built for the old size and must be marked invalid along with
                // the scaled data.
                section->data.productContourValid = section->data.grooveContourValid = false;
            }
            position->InvalidateAll();
        }
    }
    if (auto* finished = KsDynamicDowncast<CFertigprodukt>(this))
        finished->dimensionsCold = x == 0.0;
}

// ---- node "rollproduct" ----------------------------------------------------------------------------

void CWalzprodukt::WriteText(CArchiveNode& element) const
{
    CArchiveNode& node = element.AddChild("rollproduct");
    // The spelling of this key is part of the stored format; ReadText looks for the same one.
    node.SetDouble("initalContactAngle", initalContactAngle);
    node.SetDouble("frontStopPosition", frontStopPosition);
    node.SetDouble("backStopPosition", backStopPosition);
    CArchiveNodeArray elements;
    elements.reserve(m_positions.size());
    for (const auto& position : m_positions) {
        // An empty slot still writes an empty node, so the positions after it keep their index
        // when read back.
        elements.emplace_back();
        if (position)
            position->WriteText(elements.back());
    }
    node.SetValue("rollpositionarray", CArchiveValue::NodeArray(std::move(elements)));
}

void CWalzprodukt::ReadText(const CArchiveNode& element)
{
    const CArchiveNode* node = element.GetChild("rollproduct");
    // Without the node the product stays unchanged. Otherwise the positions are appended to those
    // already present, so reading expects an empty product.
    if (!node)
        return;
    if (const CArchiveNodeArray* elements = node->GetNodeArray("rollpositionarray"))
        for (const CArchiveNode& positionNode : *elements) {
            auto* position = new CWalzposition();
            // Read before it is appended, so that AddPosition can normalise the stored length.
            position->ReadText(positionNode);
            AddPosition(position);
        }
    // Read after the positions, whose appending clears them.
    initalContactAngle = node->GetDouble("initalContactAngle", 0.0);
    frontStopPosition = node->GetDouble("frontStopPosition", 0.0);
    backStopPosition = node->GetDouble("backStopPosition", 0.0);
}
