/*
 * Gives entities their identity, shared attributes and neutral default behaviour. Construction
 * draws a uid from one counter and enters the object in a sharded global map, the destructor takes
 * it out again, and FindByUIDGlobal looks it up there. Meshes and wireframes hang on the entity as
 * attachments found by type, and a missing wireframe can be generated on request. Most queries
 * answer false, null, zero or the origin until a derived class overrides them, while
 * MakeUniqueName and ParamAtVolume are put together from other methods.
 */
#include "geometry/core/CGeo.h"

#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CTrirepAttachment.h"
#include "geometry/core/CWireframeAttachment.h"
#include "geometry/core/VolumeBisection.h"
#include "geometry/core/DrawDefaults.h"

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <fmt/format.h>

KS_IMPLEMENT_DYNCREATE(CGeo, CObject)

namespace {

// Every entity is registered while it lives. Drawings are copied and freed
// on several threads at once (a sheet's drawings are scaled side by side),
// so the registry is split into shards, each with a lock of its own, by the
// entity's id; ids come from one counter.
struct alignas(64) GeoRegistryShard {
    // Guards this shard's map only. The 64-byte alignment of the struct keeps the locks of
    // neighbouring shards off a shared cache line where lines are that long.
    std::mutex mutex;
    std::unordered_map<UID, CGeo*> byUid;
};

struct GeoRegistry {
    static constexpr std::size_t kShards = 64;
    // Starts at 1 because uid 0 means no entity: FindByUIDGlobal answers null for it and the
    // destructor skips the map.
    std::atomic<UID> next{1};
    GeoRegistryShard shards[kShards];

    // Entities created in a row spread over the shards: ids 1 to 64 use 64 different locks, and id
    // 65 shares shard 1 with id 1.
    GeoRegistryShard& ShardOf(UID uid) { return shards[uid % kShards]; }
};

// Never destroyed: entities held by other static objects may still leave the
// registry while the program shuts down.
GeoRegistry& Registry()
{
    static GeoRegistry* registry = new GeoRegistry;
    return *registry;
}

// Counter behind MakeUniqueName; shared by all entities, never reset.
std::atomic<std::uint32_t> g_uniqueNameCounter{0};

// Stores the low byte first whatever the host's byte order, so 0x01020304 becomes 04 03 02 01.
// Working bytewise, it needs no alignment, which matters for the record fields at offsets 18 and
// 22.
void PutU32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t GetU32(const unsigned char* p)
{
    // Builds the value from the highest byte down: 04 03 02 01 grows through 0x01, 0x0102 and
    // 0x010203 to 0x01020304.
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

}  // namespace

// ---- construction and registry ---------------------------------------------

void CGeo::Register()
{
    GeoRegistry& reg = Registry();
    // Relaxed order is enough, since only the uniqueness of the number matters here; the map is
    // synchronised by the shard's lock.
    m_uid = reg.next.fetch_add(1, std::memory_order_relaxed);
    GeoRegistryShard& shard = reg.ShardOf(m_uid);
    std::lock_guard lock(shard.mutex);
    shard.byUid[m_uid] = this;
}

CGeo::CGeo()
{
    Register();
}

CGeo::CGeo(const CGeo& other)
    : CObject(other),
      CEntity(other),
      m_ident(other.m_ident),
      m_color(other.m_color),
      m_selected(other.m_selected),
      m_highlighted(other.m_highlighted),
      m_visible(other.m_visible),
      m_identIndex(other.m_identIndex)
{
    // The uid is not taken from the source: with a shared one, the copy's entry would replace the
    // original's in the registry.
    Register();
}

CGeo& CGeo::operator=(const CGeo& other)
{
    // Without this test, assigning an entity to itself would drop its wireframe and duplicate its
    // copyable attachments.
    if (this == &other)
        return *this;
    // The wireframe was built from the geometry held before the assignment, so it goes. Other
    // attachments stay, with the source's clones placed in front of them, and the uid keeps its
    // value.
    DeleteWireframe();
    CopyAttachments(other);
    m_color = other.m_color;
    m_ident = other.m_ident;
    m_selected = other.m_selected;
    m_highlighted = other.m_highlighted;
    m_visible = other.m_visible;
    m_identIndex = other.m_identIndex;
    return *this;
}

CGeo::~CGeo()
{
    DeleteWireframe();
    if (m_uid != 0) {
        GeoRegistryShard& shard = Registry().ShardOf(m_uid);
        std::lock_guard lock(shard.mutex);
        auto it = shard.byUid.find(m_uid);
        // Erases the entry only if it points to this very object, so another entity's registration
        // is never removed.
        if (it != shard.byUid.end() && it->second == this)
            shard.byUid.erase(it);
    }
}

CGeo* CGeo::FindByUIDGlobal(UID uid)
{
    if (uid == 0)
        return nullptr;
    // The lock covers the lookup, not the result: the caller must make sure that the entity
    // outlives its use of the pointer.
    GeoRegistryShard& shard = Registry().ShardOf(uid);
    std::lock_guard lock(shard.mutex);
    auto it = shard.byUid.find(uid);
    return it == shard.byUid.end() ? nullptr : it->second;
}

std::size_t CGeo::CountRegistered()
{
    // Shards are locked one after the other, so while other threads create or free entities the
    // sum need not match any single moment.
    std::size_t count = 0;
    for (GeoRegistryShard& shard : Registry().shards) {
        std::lock_guard lock(shard.mutex);
        count += shard.byUid.size();
    }
    return count;
}

// ---- attachments -------------------------------------------------------------

void CGeo::DeleteWireframe()
{
    // Without a wireframe the lookup yields null, which RemoveAttachment ignores.
    RemoveAttachment(GetAttachment<CWireframeAttachment>());
}

CTrirep* CGeo::GetTrirep() const
{
    const auto* a = GetAttachment<CTrirepAttachment>();
    return a ? a->GetTrirep() : nullptr;
}

CWireframe* CGeo::GetWireframe() const
{
    const auto* a = GetAttachment<CWireframeAttachment>();
    return a ? a->GetWireframe() : nullptr;
}

CWireframe* CGeo::GetOrGenWireframe()
{
    if (!GetWireframe())
        GenWireframe();
    // Asked again because GenWireframe may add nothing, as the base version does; the result can
    // therefore still be null.
    return GetWireframe();
}

// ---- archive, diagnostics, flat record -----------------------------------------

void CGeo::Serialize(CObjectArchive&) {}
void CGeo::AssertValid() const {}
void CGeo::Dump(std::ostream&) const {}
void CGeo::DetachMembers() {}

void CGeo::CollectInto(GeoPredicate pred, std::vector<CGeo*>& out)
{
    if (pred(this))
        out.push_back(this);
}

// Meant for two calls: with a null or too small buffer it writes nothing and returns the size
// needed, with enough room it fills the record. An entity of the plain base type returns 0, as it
// has no record.
std::size_t CGeo::SaveFlat(std::size_t bufferSize, unsigned char* buffer) const
{
    const GeoType type = GetType();
    if (type == GT_GEO)
        return 0;
    if (!buffer || bufferSize < kFlatRecordSize)
        return kFlatRecordSize;
    // The fields are packed without gaps and end at byte 26, so kFlatRecordSize must not be
    // smaller. LoadFlat reads the same offsets, and both must change together.
    PutU32(buffer + 0, static_cast<std::uint32_t>(type));
    PutU32(buffer + 4, static_cast<std::uint32_t>(m_ident));
    PutU32(buffer + 8, m_color);
    PutU32(buffer + 12, m_color2);
    buffer[16] = m_selected ? 1 : 0;
    buffer[17] = m_highlighted ? 1 : 0;
    PutU32(buffer + 18, m_visible);
    PutU32(buffer + 22, static_cast<std::uint32_t>(m_identIndex));
    return kFlatRecordSize;
}

std::size_t CGeo::LoadFlat(const unsigned char* buffer, std::size_t bufferSize)
{
    if (!buffer || bufferSize < kFlatRecordSize)
        return 0;
    // The type in bytes 0 to 3 is not read, so the caller must already have an object of the right
    // class. The record holds no uid; the entity keeps its own.
    m_ident = static_cast<GeoIdent>(GetU32(buffer + 4));
    m_color = GetU32(buffer + 8);
    m_color2 = GetU32(buffer + 12);
    m_selected = buffer[16] != 0;
    m_highlighted = buffer[17] != 0;
    m_visible = GetU32(buffer + 18);
    m_identIndex = static_cast<std::int32_t>(GetU32(buffer + 22));
    return kFlatRecordSize;
}

// ---- type and search -------------------------------------------------------------

GeoType CGeo::GetType() const { return GT_GEO; }
// Relies on GetType, so a class that overrides only that one is still matched correctly.
bool CGeo::IsType(GeoType type) const { return type == GetType(); }
void CGeo::DeleteTrirep() {}
bool CGeo::IsValid() const { return true; }

// A simple entity is a tree of one node, so the searches test just this object, and pre-order and
// post-order give the same answer.
const CGeo* CGeo::FindIf(GeoPredicate pred) const { return pred(this) ? this : nullptr; }
CGeo* CGeo::FindIf(GeoPredicate pred) { return pred(this) ? this : nullptr; }
const CGeo* CGeo::FindIfPostOrder(GeoPredicate pred) const { return pred(this) ? this : nullptr; }
CGeo* CGeo::FindIfPostOrder(GeoPredicate pred) { return pred(this) ? this : nullptr; }
CGeo* CGeo::FindSelected() { return m_selected ? this : nullptr; }

std::vector<CGeo*>& CGeo::GetSelected(std::vector<CGeo*>& selected)
{
    // Appends without clearing, so one list can gather the selection of several entities.
    if (m_selected)
        selected.push_back(this);
    return selected;
}

CGeo* CGeo::FindByIdent(GeoIdent ident) { return m_ident == ident ? this : nullptr; }
CGeo* CGeo::FindByUID(UID uid) { return m_uid == uid ? this : nullptr; }
CGeo* CGeo::GetNthOfClass(const CRuntimeClass*, int) { return nullptr; }
CGeo* CGeo::GetNthOfType(GeoType, int) { return nullptr; }
bool CGeo::Contains(const CGeo* entity) const { return entity == this; }

// A derived class may answer true to more than one of these kind queries, as CEdge does for IsEdge
// and IsCurve.
bool CGeo::IsVertex() const { return false; }
bool CGeo::IsReservedKind() const { return false; }
bool CGeo::IsEdge() const { return false; }
bool CGeo::IsCircle() const { return false; }
bool CGeo::IsConic() const { return false; }
bool CGeo::IsPlane() const { return false; }
bool CGeo::IsCurve() const { return false; }
bool CGeo::IsSpline() const { return false; }
bool CGeo::IsNurbsCurve() const { return false; }
bool CGeo::IsRationalNurbsCurve() const { return false; }
bool CGeo::IsCpoly() const { return false; }
bool CGeo::IsCseg() const { return false; }
bool CGeo::IsSurface() const { return false; }
bool CGeo::IsBezSurf() const { return false; }
bool CGeo::IsNurbsSurf() const { return false; }
bool CGeo::IsPlaneSurf() const { return false; }
bool CGeo::IsTrirep() const { return false; }
bool CGeo::IsComposite() const { return false; }
bool CGeo::IsMSBO() const { return false; }
bool CGeo::IsGroup() const { return false; }
bool CGeo::IsProxy() const { return false; }
bool CGeo::IsMultiInstance() const { return false; }

// ---- attribute setters ---------------------------------------------------------

void CGeo::SelectByIdent(GeoIdent ident)
{
    if (m_ident == ident)
        SetSelected(true);
}

// Works both ways: a hidden entity becomes selected, a visible one loses its selection.
void CGeo::SelectHidden() { SetSelected(!IsVisible()); }
void CGeo::SetSelected(bool selected) { m_selected = selected; }

bool CGeo::ToggleSelected()
{
    SetSelected(!m_selected);
    return m_selected;
}

void CGeo::Transform(const CTransform&) {}
void CGeo::SetColor(std::uint32_t color) { m_color = color; }
void CGeo::SetColor2(std::uint32_t color) { m_color2 = color; }

CDrawAttachment* CGeo::SetLineStyle(int lineType)
{
    // A new attachment starts from the renderer's drawing defaults.
    CDrawAttachment* draw = GetOrCreateDrawAttachment(*this);
    draw->m_nLineType = lineType;
    return draw;
}

void CGeo::SetIdent(GeoIdent ident) { m_ident = ident; }
void CGeo::SetHighlighted(bool highlighted) { m_highlighted = highlighted; }
// Only bit 0 counts: 3 is stored as 1, and 2 as 0.
void CGeo::SetVisible(std::uint32_t flags) { m_visible = flags & 1u; }
void CGeo::ShowSelectedOnly() { SetVisible(m_selected ? 1u : 0u); }

// ---- curve queries ---------------------------------------------------------------

double CGeo::StartEndDistance() const { return Distance(GetStartPoint(), GetEndPoint()); }
bool CGeo::IsClosed(double) const { return false; }
void CGeo::Reverse() {}
double CGeo::AreaIntegral(double, double) const { return 0.0; }
double CGeo::AreaIntegral() const { return 0.0; }
double CGeo::VolumeIntegral(double, double) const { return 0.0; }
double CGeo::VolumeIntegral() const { return 0.0; }

// Searches the parameter whose volume, measured from the start's x, reaches the target. For an
// edge from (0, 1) to (2, 1), m = 0.5 gives x = 1 and a volume of pi. The x extent handed over is
// signed, negative for a curve that ends left of its start.
double CGeo::ParamAtVolume(double volume) const
{
    // Line and arc volumes take x positions as bounds.
    const double a = GetStartParam();
    const double b = GetEndParam();
    const double x0 = PointAt(a).x;
    return BisectParamAtVolume(a, b, PointAt(b).x - x0, volume,
                               [&](double m) { return VolumeIntegral(x0, PointAt(m).x); });
}

bool CGeo::IsWeighted() const { return false; }
CVektor CGeo::GetStartTangent() const { return kZeroVector; }
CVektor CGeo::GetEndTangent() const { return kZeroVector; }
CVertex CGeo::GetStartPoint() const { return kOrigin; }
CVertex CGeo::GetEndPoint() const { return kOrigin; }
CVertex CGeo::GetCenter() const { return kOrigin; }
double CGeo::GetStartParam() const { return 0.0; }
double CGeo::GetEndParam() const { return 1.0; }
CVertex CGeo::PointAt(double) const { return kOrigin; }
CVektor CGeo::DerivativeAt(double) const { return kZeroVector; }
void CGeo::SetStartPoint(const CVertex&) {}
void CGeo::SetEndPoint(const CVertex&) {}
void CGeo::TrimStart(double) {}
void CGeo::TrimEnd(double) {}
// Goes through SetStartPoint, so a class that overrides the setter, such as CEdge, needs no
// version of its own.
void CGeo::MoveStartTo(const CVertex& p) { SetStartPoint(p); }
void CGeo::MoveEndTo(const CVertex& p) { SetEndPoint(p); }
int CGeo::CountElements() const { return 1; }
int CGeo::CountLeaves() const { return 1; }
void CGeo::SetName(const std::string&) {}

// ---- derived data and tree queries -------------------------------------------------

void CGeo::GenWireframe() {}
void CGeo::GenTrirep(const CTridesign&) {}
void CGeo::GenTrirepDefault() {}
BoundingBox CGeo::GetBoundingBox() const { return BoundingBox(); }
int CGeo::CountPatches() const { return 0; }
int CGeo::CountActiveTriangles() const { return 0; }

int CGeo::Count(const CRuntimeClass* cls) const
{
    // Base classes match too: a CEdge counts for CEdge and for CGeo. The overload by GeoType
    // compares type codes, so there an edge counts for GT_EDGE but not for GT_GEO.
    return GetRuntimeClass()->IsDerivedFrom(cls) ? 1 : 0;
}

int CGeo::Count(GeoType type) const { return IsType(type) ? 1 : 0; }
CVertex CGeo::NearestPointToLine(const Line3D&) const { return kOrigin; }
// With the base GenTrirep doing nothing, there is no mesh that could be out of date.
bool CGeo::IsTrirepCurrent(const CTridesign&) const { return true; }
CVertex CGeo::GetCentroid() const { return kOrigin; }
bool CGeo::IsHitByChord(const CGeo*) const { return false; }
void CGeo::DeleteSelected() {}
void CGeo::FlipNormals() {}
void CGeo::Reduce() {}
void CGeo::ShrinkToTrim() {}
void CGeo::ResetTrim() {}
void CGeo::ReverseU() {}
void CGeo::ReverseV() {}
void CGeo::Bend(double, AxisCode, AxisCode) {}
void CGeo::CircleToCseg() {}

// ---- conversions and measures ------------------------------------------------------

CGeo* CGeo::ToBezier(double) const { return nullptr; }
CGeo* CGeo::ToNurbs() const { return nullptr; }
void CGeo::ConvertTransform() {}
std::string CGeo::GetName() const { return std::string(); }

int CGeo::MakeUniqueName(const std::string& prefix)
{
    const std::uint32_t n = ++g_uniqueNameCounter;
    std::string base = GetName();
    // An existing name wins over the prefix, and Id is the last resort. With n = 7, Rib becomes
    // Rib_7; a later call extends that stored name, for example to Rib_7_8. The number is returned
    // even where SetName keeps nothing, as in the base.
    if (base.empty())
        base = prefix.empty() ? std::string("Id") : prefix;
    SetName(base + fmt::format("_{}", static_cast<int>(n)));
    return static_cast<int>(n);
}

double CGeo::ParamOfPoint(const CVertex&) const { return -1.0; }
double CGeo::GetLength() const { return 0.0; }
double CGeo::GetRadius() const { return 0.0; }
// These inverted limits are neutral: taken into a running minimum or maximum over several
// entities, they leave it unchanged.
double CGeo::GetMinY() const { return DBL_MAX; }
double CGeo::GetMaxY() const { return -DBL_MAX; }
double CGeo::MaxDistanceToLine(const Line3D&) const { return 0.0; }
double CGeo::DistanceTo(const CVertex&) const { return 0.0; }
// -1 lies below the default parameter range of 0 to 1 and marks a miss, so callers such as
// CEdge::IsHitByChord test the sign.
double CGeo::PlaneIntersectParam(const CPlane&) const { return -1.0; }
double CGeo::RayIntersectParam(const Line3D&) const { return -1.0; }
double CGeo::ChordHitParam(const CGeo*) const { return -1.0; }
double CGeo::MatchCost(const CGeo*) const { return 0.0; }
// Null means that there is no polyline form, so callers must test for it; an override such as
// CEdge's returns a newly allocated array.
CVertexArray* CGeo::ToPolyline(int, double, double) const { return nullptr; }
CVertexMatrix* CGeo::ToPolylineSet(int, double, double) const { return nullptr; }
void CGeo::GenCutLines(const SectionParams&) {}
int CGeo::GenCutLinesMT(const SectionParams&) { return 0; }
CGroupArray* CGeo::SectionByPlane(int, double) const { return nullptr; }
CGroupArray* CGeo::ChainCopy(int, double) const { return nullptr; }
CVertexMatrix* CGeo::GetCutLines(int) const { return nullptr; }
CVertexMatrix* CGeo::TakeCutLines(int plane) { return GetCutLines(plane); }
CGroupArray* CGeo::CollectCutLines(double) const { return nullptr; }
void CGeo::ClearCutLines() {}
