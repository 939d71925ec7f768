/*
 * Holds one curve: its header, raw points, filters, composite states and labels, together with
 * results computed from them. Changes to the filters, the composite states and the header fields
 * that count for the computation drop those results through InvalidateComputed, while a change of
 * name or time just rebuilds the legend. The owner supplies the stations that the composite states
 * are matched to, and its other curves are invalidated too when the start of the finished product
 * moves. Code that alters the inputs in another way has to invalidate the results itself.
 */
#include "Lumo_Techno/massdis/CMasListItem.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/util/IdCounter.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/massdis/MassDisTexts.h"

#include <algorithm>

#include <fmt/printf.h>

KS_IMPLEMENT_DYNCREATE(CMasListItem, CObject)

CMasListItem::CMasListItem() : id(DrawGlobalId()) {}

CMasListItem::CMasListItem(CMassenverteilung* owner) : m_owner(owner), id(DrawGlobalId()) {}

CMasListItem::CMasListItem(CMassenverteilung* owner, const CMasListItemInfo& header)
    : m_owner(owner), m_header(header), id(DrawGlobalId())
{
}

// The computed points and the segment volumes and texts are left out, so the copy starts without
// them. The id is taken over: both curves answer to it until NewId is called on one.
CMasListItem::CMasListItem(const CMasListItem& other)
    : CObject(other),
      m_owner(other.m_owner),
      m_header(other.m_header),
      m_rawPoints(other.m_rawPoints),
      filters(other.filters),
      composites(other.composites),
      id(other.id),
      legend(other.legend),
      labels(other.labels)
{
}

CMasListItem::CMasListItem(CMasListItem&& other) noexcept
    : CObject(other),
      m_owner(other.m_owner),
      m_header(other.m_header),
      m_rawPoints(std::move(other.m_rawPoints)),
      filters(other.filters),
      composites(std::move(other.composites)),
      id(other.id),
      legend(other.legend),
      labels(std::move(other.labels))
{
    // The raw points have been moved away, so results computed from them must not stay behind in
    // the source.
    other.InvalidateComputed();
}

CMasListItem& CMasListItem::operator=(const CMasListItem& other)
{
    if (this == &other)
        return *this;
    m_owner = other.m_owner;
    m_header = other.m_header;
    m_rawPoints = other.m_rawPoints;
    filters = other.filters;
    composites = other.composites;
    id = other.id;
    legend = other.legend;
    labels = other.labels;
    // Unlike a newly constructed curve, the target may still hold results of its former raw
    // points.
    InvalidateComputed();
    return *this;
}

CMasListItem& CMasListItem::operator=(CMasListItem&& other) noexcept
{
    if (this == &other)
        return *this;
    m_owner = other.m_owner;
    m_header = other.m_header;
    m_rawPoints = std::move(other.m_rawPoints);
    filters = other.filters;
    composites = std::move(other.composites);
    id = other.id;
    legend = other.legend;
    labels = std::move(other.labels);
    InvalidateComputed();
    other.InvalidateComputed();
    return *this;
}

CMasListItem::~CMasListItem() = default;

void CMasListItem::NewId()
{
    id = DrawGlobalId();
}

namespace {

// How much of a curve a header change makes stale; a later differing field
// replaces the class of an earlier one.
enum HeaderChange { kNone = 0, kRecompute = 1, kLegend = 2, kDisplayOnly = 3, kStart = 4 };

// The order of the notes decides when several fields differ: with a new name and a new colour the
// result is kRecompute, as the colour is noted after the name. volumeCm3 is not compared, being
// derived from volume in UpdateLegend.
HeaderChange ClassifyHeaderChange(const CMasListItemInfo& a, const CMasListItemInfo& b)
{
    HeaderChange c = kNone;
    auto note = [&c](bool differs, HeaderChange cls) {
        if (differs)
            c = cls;
    };
    note(a.name != b.name, kLegend);
    note(a.color != b.color, kRecompute);
    note(a.type != b.type, kRecompute);
    note(a.scheme != b.scheme, kRecompute);
    note(a.composite != b.composite, kRecompute);
    note(a.showcurve != b.showcurve, kDisplayOnly);
    note(a.showheader != b.showheader, kLegend);
    note(a.selected != b.selected, kDisplayOnly);
    note(a.time != b.time, kLegend);
    note(a.volume != b.volume, kRecompute);
    note(a.initialX != b.initialX, kStart);
    note(a.pendingShift != b.pendingShift, kRecompute);
    return c;
}

} // namespace

bool CMasListItem::SetHeader(const CMasListItemInfo& header)
{
    const HeaderChange change = ClassifyHeaderChange(m_header, header);
    // Stored before the switch, since UpdateLegend and the test for the finished product read the
    // new values from m_header. The comparison above needs the old ones.
    m_header = header;
    switch (change) {
    case kNone:
        return true;
    case kRecompute:
        InvalidateComputed();
        break;
    case kLegend:
        UpdateLegend();
        break;
    case kDisplayOnly:
        break;
    case kStart:
        // Done here for this curve whatever its type, and also when it has no owner or is not in
        // the owner's list.
        InvalidateComputed();
        // The finished product's start moves the stations every curve is measured against.
        if (m_header.type == MCT_FINISHED && m_owner)
            for (CMasListItem& curve : m_owner->GetCurves())
                curve.InvalidateComputed();
        break;
    }
    return false;
}

CUpdateProxy<CPoint2DArray> CMasListItem::GetPointsUpdate()
{
    // The callback keeps a pointer to this curve, so the proxy must not outlive it or be held
    // while the curve list may move its items.
    return CUpdateProxy<CPoint2DArray>(m_rawPoints, [this] { InvalidateComputed(); });
}

void CMasListItem::AddFilter(const CFilter& filter)
{
    filters.Add(filter);
    InvalidateComputed();
}

bool CMasListItem::RemoveFilter(int index)
{
    if (!filters.RemoveAt(index))
        return false;
    InvalidateComputed();
    return true;
}

bool CMasListItem::SetFilterValues(int index, double faktor, double offset, double minimum, double maximum)
{
    if (index < 0 || index >= filters.GetSize())
        return false;
    const CFilter wanted(faktor, offset, minimum, maximum);
    CFilter& f = filters[index];
    // Equal values report false and leave the computed points alone, so setting the same filter
    // again costs no recomputation.
    if (f == wanted)
        return false;
    f = wanted;
    InvalidateComputed();
    return true;
}

int CMasListItem::CountActiveComposites() const
{
    // State 1 starts a composite and 2 continues it, so counting the ones counts the composites:
    // 0, 1, 2, 2, 1 gives 2.
    return static_cast<int>(std::count(composites.begin(), composites.end(), 1));
}

int CMasListItem::ResizeComposites()
{
    // One state per station of the owner, which must be set. States already there are kept and
    // added ones are 0; filling an empty list is not reported as a change.
    const std::size_t stations = m_owner->GetPosLaengen().size();
    const bool changed = !composites.empty() && composites.size() != stations;
    composites.resize(stations, 0);
    return changed ? 1 : 0;
}

bool CMasListItem::SetCompositeState(int index, int operation)
{
    if (!m_owner)
        return false;
    const int activeBefore = CountActiveComposites();
    bool changed = ResizeComposites() != 0;
    const bool indexValid = index >= 0 && index < static_cast<int>(composites.size());
    auto set = [&](int i, int32_t state) {
        if (composites[static_cast<std::size_t>(i)] != state) {
            composites[static_cast<std::size_t>(i)] = state;
            changed = true;
        }
    };
    switch (operation) {
    case 0:
    case 1:
        if (!indexValid)
            return false;
        set(index, operation);
        break;
    case 2: {
        if (!indexValid)
            return false;
        // Continues only a composite started before it without a gap.
        for (int i = index - 1; i >= 0; --i) {
            // Walks back over continued stations to the start of the composite. With the states 1,
            // 2, 0, 0 index 2 can be continued, but index 3 is refused because the station before
            // it is 0.
            const int32_t s = composites[static_cast<std::size_t>(i)];
            if (s == 1)
                break;
            if (s == 0)
                return false;
        }
        set(index, 2);
        break;
    }
    case 3:
        if (!composites.empty())
            changed = true;
        composites.clear();
        break;
    case 4:
        // Ends composites from index on; a negative index clears all the states, and one past the
        // end clears none.
        for (int i = std::max(index, 0); i < static_cast<int>(composites.size()); ++i)
            set(i, 0);
        break;
    default:
        break;
    }
    const int activeAfter = CountActiveComposites();
    // Written straight into the header, without SetHeader, so the invalidation has to follow here.
    m_header.composite = activeAfter > 0 ? 1 : 0;
    if (activeAfter != activeBefore || changed) {
        InvalidateComputed();
        return true;
    }
    return false;
}

void CMasListItem::AddLabel(const SMassDisLabel& label)
{
    const double firstX = m_rawPoints.IsEmpty() ? 0.0 : m_rawPoints[0].x;
    // A label's x is given on a scale where the curve starts at initialX and is stored on that of
    // the raw points: with a first raw point at 10 and initialX 2, x = 5 is stored as 13.
    const double shift = firstX - m_header.initialX;
    SMassDisLabel stored = label;
    stored.pointA.x += shift;
    stored.pointB.x += shift;
    labels.push_back(stored);
}

std::string CMasListItem::GetCaption() const
{
    if (!IsPassPlanCurve())
        return m_header.name;
    // The setting is read at each call, but a legend keeps the word it was built with until
    // UpdateLegend runs again.
    const bool cold = GetGlobalSettings().coldWarm != 0;
    return m_header.name + " " + MassDisText(cold ? massdis_text::kCold : massdis_text::kWarm);
}

void CMasListItem::UpdateLegend()
{
    // 1 cubic centimetre is 1000 cubic millimetres: a volume of 12345 becomes 12.345 and shows as
    // 12.3.
    m_header.volumeCm3 = m_header.volume * 0.001;
    legend = fmt::sprintf("%s: %.1f", GetCaption(), m_header.volumeCm3);
}

void CMasListItem::InvalidateComputed()
{
    m_computedPoints.RemoveAll();
    segmentVolumes.clear();
    segmentTexts.clear();
    // With the points gone too, no segments are left that could be out of date against them.
    m_segmentsStale = false;
}

void CMasListItem::InvalidateSegments()
{
    segmentVolumes.clear();
    segmentTexts.clear();
    // The computed points stay, and the flag records that their segment values are out of date;
    // without points there is nothing to mark.
    m_segmentsStale = !m_computedPoints.IsEmpty();
}
