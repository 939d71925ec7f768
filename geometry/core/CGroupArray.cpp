// Groups: the recursion rules of the entity operations over the members.

#include "geometry/core/CGroupArray.h"

#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CTridesign.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/core/FirstLoopException.h"
#include "geometry/core/JoinCurves.h"
#include "geometry/core/ParallelOnDemand.h"
#include "platform/CObjectArchive.h"
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/log/Progress.h"

#include <fmt/printf.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

KS_IMPLEMENT_DYNCREATE(CGroupArray, CGeo)

namespace {

// Members are never searched through a null entry.
bool IsLeafEntity(const CGeo* e) { return e && !e->IsGroup(); }

// Borrowed pointers to the matching entities of the tree, in search order.
std::vector<CGeo*> Collect(const CGeo& root, const GeoPredicate& pred)
{
    // The list is filled completely before any caller works on it, so the parallel loops run over
    // a fixed list and not over the tree. The pointers stay owned by the tree.
    std::vector<CGeo*> out;
    const_cast<CGeo&>(root).CollectInto(pred, out);
    return out;
}

} // namespace

// ---- construction and ownership ---------------------------------------------------

CGroupArray::CGroupArray() = default;

CGroupArray::CGroupArray(const std::string& name) : m_name(name) {}

CGroupArray::CGroupArray(const CGroupArray& other) : CGroupArray(other, 0) {}

// Null entries are left out, so a copy can have fewer members than its source and an index into
// one need not fit the other. The flags reach each member through Clone.
CGroupArray::CGroupArray(const CGroupArray& other, int flags) : CGeo(other), m_name(other.m_name)
{
    m_members.reserve(other.m_members.size());
    for (const CGeo* m : other.m_members)
        if (m)
            m_members.push_back(m->Clone(flags));
}

CGroupArray& CGroupArray::operator=(const CGroupArray& other)
{
    if (&other == this)
        return *this;
    // Clone before deleting: the source may be one of our own members (or
    // lie below one), and deleting first would free it under our feet.
    MemberList copies;
    copies.reserve(other.m_members.size());
    // Unlike the copy constructor, assignment keeps null entries, so the indices of the copies
    // match those of the source.
    for (const CGeo* m : other.m_members)
        copies.push_back(m ? m->Clone() : nullptr);
    // The name is copied early for the same reason as the members: DeleteAll may destroy the
    // source that holds it.
    std::string name = other.m_name;
    const CGeo& otherBase = other;
    if (Contains(&other)) {
        // Keep the source's attributes before its owner (this) drops it.
        CGeo attributes(otherBase);
        DeleteAll();
        CGeo::operator=(attributes);
    } else {
        DeleteAll();
        CGeo::operator=(otherBase);
    }
    m_name = std::move(name);
    m_members = std::move(copies);
    return *this;
}

CGroupArray::~CGroupArray() { DeleteAll(); }

CGeo* CGroupArray::GetAt(int index) const
{
    if (index < 0 || index >= GetSize())
        return nullptr;
    return m_members[static_cast<std::size_t>(index)];
}

// The group takes ownership: whatever is added is deleted by DeleteAll or the destructor unless it
// is removed first. Null is accepted and stays as an empty entry, which is why the loops over the
// members test for it.
void CGroupArray::Add(CGeo* entity) { m_members.push_back(entity); }

void CGroupArray::InsertAt(int index, CGeo* entity)
{
    // An index out of range is moved to the nearest end instead of being refused: with 3 members,
    // -5 inserts at 0 and 9 appends at 3.
    index = std::clamp(index, 0, GetSize());
    m_members.insert(m_members.begin() + index, entity);
}

// Ownership goes back to the caller, who must delete the entity or add it elsewhere. Null means
// either an index out of range or an entry that was null.
CGeo* CGroupArray::RemoveAt(int index)
{
    if (index < 0 || index >= GetSize())
        return nullptr;
    CGeo* e = m_members[static_cast<std::size_t>(index)];
    m_members.erase(m_members.begin() + index);
    return e;
}

void CGroupArray::DeleteAll()
{
    // Take the list first so that a member's destructor never sees a
    // half-deleted owner.
    MemberList members;
    members.swap(m_members);
    for (CGeo* m : members)
        delete m;
}

// Exchanges contents and attributes without copying a member. The UIDs are not exchanged, so each
// group is still found under its own UID afterwards.
void CGroupArray::Swap(CGroupArray& other)
{
    if (&other == this)
        return;
    std::swap(m_ident, other.m_ident);
    std::swap(m_color, other.m_color);
    std::swap(m_selected, other.m_selected);
    std::swap(m_highlighted, other.m_highlighted);
    std::swap(m_visible, other.m_visible);
    std::swap(m_identIndex, other.m_identIndex);
    std::swap(m_name, other.m_name);
    std::swap(m_members, other.m_members);
    // The wireframes showed the other content.
    DeleteWireframe();
    other.DeleteWireframe();
}

// Takes the entity over, but breaks up plain groups into their members. Only the members are taken
// from such a group: the group object itself is neither added nor deleted, and its own list still
// names the same members, so the caller has to settle who owns them. Composites stay whole.
void CGroupArray::AddFlat(CGeo* entity)
{
    if (!entity || entity == this)
        return;
    if (entity->IsGroup() && !entity->IsComposite()) {
        if (auto* g = dynamic_cast<CGroupArray*>(entity)) {
            // Copy the list: g may be one of our own sub-groups.
            const MemberList members = g->m_members;
            for (CGeo* m : members)
                if (m)
                    AddFlat(m);
            return;
        }
    }
    m_members.push_back(entity);
}

// Works on clones, so the source keeps all it owns. Composites that are group arrays are broken up
// here too, unlike in AddFlat.
void CGroupArray::AddFlatCopies(const CGeo* entity)
{
    if (!entity)
        return;
    if (entity->IsGroup()) {
        if (auto* g = dynamic_cast<const CGroupArray*>(entity)) {
            // Iterating over a copy of the list allows a source that is this group itself: the
            // clones appended during the loop would otherwise invalidate the iterators.
            const MemberList members = g->m_members;
            for (const CGeo* m : members)
                AddFlatCopies(m);
            return;
        }
    }
    m_members.push_back(entity->Clone());
}

// Removes the null entries at every depth of nested group arrays. Indices after a removed entry
// move down.
void CGroupArray::RemoveNulls()
{
    m_members.erase(std::remove(m_members.begin(), m_members.end(), nullptr), m_members.end());
    for (CGeo* m : m_members)
        if (auto* g = dynamic_cast<CGroupArray*>(m))
            g->RemoveNulls();
}

// Works from the bottom up: sub-groups are simplified first, so one that becomes empty on the way
// is deleted as well. For example, {{}, {{a}}} becomes {a}: the empty group goes, the inner {{a}}
// shrinks to {a}, and that sole sub-group then replaces this group's content.
void CGroupArray::Simplify()
{
    for (CGeo*& m : m_members) {
        auto* g = dynamic_cast<CGroupArray*>(m);
        if (!g)
            continue;
        g->Simplify();
        if (g->IsEmpty()) {
            delete g;
            // The entry is only nulled here, since erasing it would disturb the running loop.
            // RemoveNulls closes the gaps afterwards.
            m = nullptr;
        }
    }
    RemoveNulls();
    if (m_members.size() == 1 && m_members.front()->IsGroup()) {
        if (auto* sub = dynamic_cast<CGroupArray*>(m_members.front())) {
            // The list is cleared before the swap, so that sub receives an empty list. If it still
            // held sub, the swap would make sub its own member and the delete below would destroy
            // it twice.
            m_members.clear();
            // The swap also brings over the name, ident, colour and flags of the sub-group, so
            // those of the outer group are lost.
            Swap(*sub);
            delete sub;
        }
    }
}

CGeo* CGroupArray::FindByType(GeoType type)
{
    return FindIf([type](const CGeo* e) { return e && e->IsType(type); });
}

// Searches this level only, starting after pos; -1 starts at the first member. The size n means
// that nothing was found. The predicate is called for null entries too and must cope with them.
int CGroupArray::FindNextIf(int pos, const GeoPredicate& pred) const
{
    const int n = GetSize();
    for (int i = std::max(pos + 1, 0); i < n; ++i)
        if (pred(m_members[static_cast<std::size_t>(i)]))
            return i;
    return n;
}

// Also gives n, not -1, when nothing is found. The search starts before pos: with 3 members, pos 3
// tests 2, 1 and 0, while pos 0 tests nothing and gives 3.
int CGroupArray::FindPrevIf(int pos, const GeoPredicate& pred) const
{
    const int n = GetSize();
    for (int i = std::min(pos, n) - 1; i >= 0; --i)
        if (pred(m_members[static_cast<std::size_t>(i)]))
            return i;
    return n;
}

// A member that matches goes with its whole subtree, whose entities are not tested; only the
// survivors are searched further. The predicate is called for null entries too, and this group
// itself is not tested.
void CGroupArray::DeleteIf(const GeoPredicate& pred)
{
    MemberList kept;
    kept.reserve(m_members.size());
    MemberList doomed;
    for (CGeo* m : m_members)
        (pred(m) ? doomed : kept).push_back(m);
    // The survivors are in place before anything is deleted, so the list never holds a pointer to
    // a freed member.
    m_members.swap(kept);
    for (CGeo* m : doomed)
        delete m;
    for (CGeo* m : m_members)
        if (auto* g = dynamic_cast<CGroupArray*>(m))
            g->DeleteIf(pred);
}

// The converter gives a new entity to put in a member's place, or null to keep the member. It must
// not return the member itself, which is deleted right after, and it is also called for null
// entries. A replacement is not searched further, even when it is a group.
void CGroupArray::ReplaceMembers(const MemberReplacer& converter)
{
    for (CGeo*& m : m_members) {
        if (CGeo* replacement = converter(m)) {
            delete m;
            m = replacement;
        } else if (auto* g = dynamic_cast<CGroupArray*>(m)) {
            g->ReplaceMembers(converter);
        }
    }
}

// Builds a new tree with the same nesting, owned by the caller. Groups are rebuilt and not given
// to the converter; of their attributes only the name is carried over. Null entries, and members
// for which the converter gives null, are left out.
CGroupArray* CGroupArray::ConvertMembers(const MemberConverter& converter) const
{
    auto* result = new CGroupArray(m_name);
    for (const CGeo* m : m_members) {
        if (auto* g = dynamic_cast<const CGroupArray*>(m))
            result->Add(g->ConvertMembers(converter));
        else if (m)
            if (CGeo* c = converter(m))
                result->Add(c);
    }
    return result;
}

// Null entries add nothing, so the functions passed in may use their argument without a test.
int CGroupArray::SumOver(const std::function<int(const CGeo*)>& fn) const
{
    int sum = 0;
    for (const CGeo* m : m_members)
        if (m)
            sum += fn(m);
    return sum;
}

void CGroupArray::JoinCurves(int mode, double tolerance) { ChainCurves(m_members, mode, tolerance); }

namespace {

// Runs fn on every entity of the list in parallel, each thread taking one
// contiguous block; a failure of one entity lets the others finish and is
// rethrown on the calling thread.
template <class Fn>
void ForEachStatic(const std::vector<CGeo*>& list, Fn fn)
{
    const long n = static_cast<long>(list.size());
    // OpenMP does not let an exception leave the iteration in which it was thrown, so Guard holds
    // it inside the loop and Rethrow raises it after all threads have finished.
    FirstLoopException failure;
#pragma omp parallel for schedule(static)
    for (long i = 0; i < n; ++i)
        failure.Guard([&] {
            if (CGeo* e = list[static_cast<std::size_t>(i)])
                fn(*e);
        });
    failure.Rethrow();
}

// As ForEachStatic, each thread taking the next entity as it comes free
// (meshing faces of a few triangles beside faces of thousands, where fixed
// blocks left most threads waiting for the one that drew the costly
// faces), and a list whose work is small done on this thread alone.
template <class Fn>
void ForEachOnDemand(const std::vector<CGeo*>& list, Fn fn)
{
    ForEachIndexOnDemandGuarded(static_cast<long>(list.size()), [&](long i) {
        if (CGeo* e = list[static_cast<std::size_t>(i)])
            fn(*e);
    });
}

std::atomic<int> g_genTrirepRuns{0};

} // namespace

void CGroupArray::GenTrirepMT(const CTridesign& design)
{
    CTridesign clamped;
    clamped = design;
    // Only surfaces whose mesh does not match the design are listed, so when all are current the
    // call ends without starting threads or counting a run.
    const std::vector<CGeo*> list =
        Collect(*this, [&clamped](const CGeo* e) { return e && e->IsSurface() && !e->IsTrirepCurrent(clamped); });
    if (list.empty())
        return;
    // The surface's own tessellation computes the normals of its new mesh.
    ForEachOnDemand(list, [&design](CGeo& e) { e.GenTrirep(design); });
    WriteOutput(OUTPUT_TIMING, fmt::sprintf("GenTrirepMT done: %d", ++g_genTrirepRuns));
}

void CGroupArray::GenWireframeMT()
{
    // Entities that already have a wireframe are passed over, so one that is out of date must be
    // deleted first, as the Transform of a vertex does.
    const std::vector<CGeo*> list =
        Collect(*this, [](const CGeo* e) { return IsLeafEntity(e) && !e->GetWireframe(); });
    ForEachStatic(list, [](CGeo& e) { e.GenWireframe(); });
}

// ---- archive ------------------------------------------------------------------------

namespace {
// Nesting a hostile archive may ask for before loading gives up.
constexpr int kMaxSerializeDepth = 256;
// One counter per thread, so archives loaded at the same time on different threads do not add to
// each other's depth.
thread_local int t_serializeDepth = 0;
} // namespace

// Writes the name, the member count and then the class name and data of each member; loading reads
// the same order. Nested groups come back through this same method, one level of recursion for
// each level of nesting.
void CGroupArray::Serialize(CObjectArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_name;
        ar.WriteCount(m_members.size());
        for (CGeo* m : m_members) {
            // Each member as its class name and its own data; a null entry
            // is an empty class name.
            const CRuntimeClass* cls = m ? m->GetRuntimeClass() : nullptr;
            ar << std::string(cls ? cls->m_lpszClassName : "");
            if (m)
                m->Serialize(ar);
        }
        return;
    }
    struct DepthGuard {
        DepthGuard()
        {
            if (++t_serializeDepth > kMaxSerializeDepth) {
                // The destructor does not run for an object whose constructor throws, so the count
                // is taken back by hand. Otherwise each refused archive would lower the limit for
                // later loads on this thread. 256 nested levels load; the next one throws.
                --t_serializeDepth;
                throw CObjectArchiveException("group nesting too deep");
            }
        }
        ~DepthGuard() { --t_serializeDepth; }
    } guard;
    std::string name;
    ar >> name;
    // Every member takes at least its class-name length word.
    const std::uint32_t count = ar.ReadCount(4);
    // The members are gathered apart from the group and put in place only after the last one has
    // been read, so a failed load leaves the present name and members untouched.
    MemberList loaded;
    try {
        for (std::uint32_t i = 0; i < count; ++i) {
            std::string clsName;
            ar >> clsName;
            if (clsName.empty()) {
                loaded.push_back(nullptr);
                continue;
            }
            const CRuntimeClass* cls = CRuntimeClass::FromName(clsName);
            // The class name comes from the archive, so only classes derived from CGeo are
            // accepted before an object is created.
            if (!cls || !cls->IsDerivedFrom(KS_RUNTIME_CLASS(CGeo)))
                throw CObjectArchiveException("unknown entity class " + clsName);
            std::unique_ptr<CObject> obj(cls->CreateObject());
            // The cast also gives null when CreateObject returned null, so one test covers both
            // cases.
            auto* geo = dynamic_cast<CGeo*>(obj.get());
            if (!geo)
                throw CObjectArchiveException("entity class " + clsName + " cannot be created");
            geo->Serialize(ar);
            // The list takes the pointer before obj lets go of it. If push_back throws, obj still
            // deletes the entity; after it has succeeded, release cannot fail.
            loaded.push_back(geo);
            obj.release();
        }
    } catch (...) {
        for (CGeo* m : loaded)
            delete m;
        throw;
    }
    DeleteAll();
    m_name = std::move(name);
    m_members = std::move(loaded);
}

// ---- entity operations ------------------------------------------------------------------

void CGroupArray::DetachMembers()
{
    for (CGeo* m : m_members)
        if (m)
            m->DetachMembers();
    for (CGeo* m : m_members)
        if (m && m->IsGroup())
            delete m;
    m_members.clear();
}

// The group does not give itself to the predicate but only passes the call on, so lists made this
// way hold no group arrays.
void CGroupArray::CollectInto(GeoPredicate pred, std::vector<CGeo*>& out)
{
    for (CGeo* m : m_members)
        if (m)
            m->CollectInto(pred, out);
}

GeoType CGroupArray::GetType() const { return GT_GROUP; }
bool CGroupArray::IsType(GeoType type) const { return type == GT_GROUP; }
bool CGroupArray::IsGroup() const { return true; }

void CGroupArray::DeleteTrirep()
{
    for (CGeo* m : m_members)
        if (m)
            m->DeleteTrirep();
}

// Tests the group before its members and goes depth first, so a group wins over a member that also
// matches. The predicate sees groups as well as leaves.
const CGeo* CGroupArray::FindIf(GeoPredicate pred) const
{
    if (pred(this))
        return this;
    for (const CGeo* m : m_members)
        if (m)
            if (const CGeo* found = const_cast<CGeo*>(m)->FindIf(pred))
                return found;
    return nullptr;
}

CGeo* CGroupArray::FindIf(GeoPredicate pred)
{
    if (pred(this))
        return this;
    for (CGeo* m : m_members)
        if (m)
            if (CGeo* found = m->FindIf(pred))
                return found;
    return nullptr;
}

// The members are tested before the group itself, so the deepest match of a branch is found first.
const CGeo* CGroupArray::FindIfPostOrder(GeoPredicate pred) const
{
    for (const CGeo* m : m_members)
        if (m)
            if (const CGeo* found = const_cast<CGeo*>(m)->FindIfPostOrder(pred))
                return found;
    return pred(this) ? this : nullptr;
}

CGeo* CGroupArray::FindIfPostOrder(GeoPredicate pred)
{
    for (CGeo* m : m_members)
        if (m)
            if (CGeo* found = m->FindIfPostOrder(pred))
                return found;
    return pred(this) ? this : nullptr;
}

CGeo* CGroupArray::FindSelected()
{
    for (CGeo* m : m_members)
        if (m)
            if (CGeo* found = m->FindSelected())
                return found;
    return nullptr;
}

std::vector<CGeo*>& CGroupArray::GetSelected(std::vector<CGeo*>& selected)
{
    for (CGeo* m : m_members)
        if (m)
            m->GetSelected(selected);
    return selected;
}

// As the search begins at the group itself, its own ident is matched before that of any member.
CGeo* CGroupArray::FindByIdent(GeoIdent ident)
{
    return FindIf([ident](const CGeo* e) { return e && e->GetIdent() == ident; });
}

CGeo* CGroupArray::FindByUID(UID uid)
{
    return FindIf([uid](const CGeo* e) { return e && e->GetUID() == uid; });
}

// The index n counts from 0. A member that matches counts as one and is not searched inside; any
// other member is searched and its matches are then taken off n.
CGeo* CGroupArray::GetNthOfClass(const CRuntimeClass* cls, int n)
{
    for (CGeo* m : m_members) {
        if (!m)
            continue;
        if (m->IsKindOf(cls)) {
            if (n < 1)
                return m;
            --n;
            continue;
        }
        if (CGeo* found = m->GetNthOfClass(cls, n))
            return found;
        // The recursive call works on its own copy of n, so the matches it passed over are
        // subtracted here. With n = 2 and the members {a, b} and c, all matching but the group,
        // the group gives null, n becomes 0 and c is returned.
        n -= m->Count(cls);
    }
    return nullptr;
}

CGeo* CGroupArray::GetNthOfType(GeoType type, int n)
{
    for (CGeo* m : m_members) {
        if (!m)
            continue;
        if (m->IsType(type)) {
            if (n < 1)
                return m;
            --n;
            continue;
        }
        if (CGeo* found = m->GetNthOfType(type, n))
            return found;
        n -= m->Count(type);
    }
    return nullptr;
}

// The group counts as containing itself. Assignment relies on the search at every depth to see
// whether its source would be deleted with the old members.
bool CGroupArray::Contains(const CGeo* entity) const
{
    if (entity == this)
        return true;
    for (const CGeo* m : m_members)
        if (m && m->Contains(entity))
            return true;
    return false;
}

void CGroupArray::SelectByIdent(GeoIdent ident)
{
    for (CGeo* m : m_members)
        if (m)
            m->SelectByIdent(ident);
}

void CGroupArray::SelectHidden()
{
    for (CGeo* m : m_members)
        if (m)
            m->SelectHidden();
}

void CGroupArray::SetSelected(bool selected)
{
    CGeo::SetSelected(selected);
    for (CGeo* m : m_members)
        if (m)
            m->SetSelected(selected);
}

bool CGroupArray::ToggleSelected()
{
    for (CGeo* m : m_members)
        if (m)
            m->ToggleSelected();
    return m_selected;
}

void CGroupArray::Transform(const CTransform& t)
{
    for (CGeo* m : m_members)
        if (m)
            m->Transform(t);
}

void CGroupArray::SetColor(std::uint32_t color)
{
    CGeo::SetColor(color);
    for (CGeo* m : m_members)
        if (m)
            m->SetColor(color);
}

CDrawAttachment* CGroupArray::SetLineStyle(int lineType)
{
    CDrawAttachment* own = CGeo::SetLineStyle(lineType);
    for (CGeo* m : m_members)
        if (m)
            m->SetLineStyle(lineType);
    return own;
}

// Only the members receive the ident; the group keeps its own.
void CGroupArray::SetIdent(GeoIdent ident)
{
    for (CGeo* m : m_members)
        if (m)
            m->SetIdent(ident);
}

void CGroupArray::SetHighlighted(bool highlighted)
{
    for (CGeo* m : m_members)
        if (m)
            m->SetHighlighted(highlighted);
}

void CGroupArray::SetVisible(std::uint32_t flags)
{
    // The group always takes the flags, but the members get them only when bit 0x1000 is set. They
    // receive the same word, so nested groups pass it on as well.
    CGeo::SetVisible(flags);
    if (flags & 0x1000u)
        for (CGeo* m : m_members)
            if (m)
                m->SetVisible(flags);
}

void CGroupArray::ShowSelectedOnly()
{
    for (CGeo* m : m_members)
        if (m)
            m->ShowSelectedOnly();
}

// Both steps are needed to run the path backwards: the curves A-B, B-C become B-A, C-B when each
// is reversed, and C-B, B-A once the order is turned round.
void CGroupArray::Reverse()
{
    for (CGeo* m : m_members)
        if (m)
            m->Reverse();
    std::reverse(m_members.begin(), m_members.end());
}

namespace {

// The last entity of the tree that is no group, members from the back: the
// place where a group of curves ends.
CGeo* LastLeaf(const CGroupArray& g)
{
    const auto& members = g.GetMembers();
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        CGeo* m = *it;
        if (!m)
            continue;
        if (!m->IsGroup())
            return m;
        if (auto* sub = dynamic_cast<const CGroupArray*>(m)) {
            // A sub-group without leaves gives null, and the search goes on with the member before
            // it.
            if (CGeo* found = LastLeaf(*sub))
                return found;
        }
    }
    return nullptr;
}

} // namespace

CVertex CGroupArray::GetStartPoint() const
{
    // A group fails the leaf test, so the search passes through nested and empty groups to the
    // first real entity. Without one, the default point is returned.
    const CGeo* first = FindIf(IsLeafEntity);
    return first ? first->GetStartPoint() : CVertex();
}

CVertex CGroupArray::GetEndPoint() const
{
    const CGeo* last = LastLeaf(*this);
    return last ? last->GetEndPoint() : CVertex();
}

void CGroupArray::SetStartPoint(const CVertex& p)
{
    if (CGeo* first = FindIf(IsLeafEntity))
        first->SetStartPoint(p);
}

void CGroupArray::SetEndPoint(const CVertex& p)
{
    if (CGeo* last = LastLeaf(*this))
        last->SetEndPoint(p);
}

// The group counts itself as one element, whereas the three sums below it count only what the
// members report.
int CGroupArray::CountElements() const { return 1 + SumOver([](const CGeo* m) { return m->CountElements(); }); }
int CGroupArray::CountLeaves() const { return SumOver([](const CGeo* m) { return m->CountLeaves(); }); }
int CGroupArray::CountPatches() const { return SumOver([](const CGeo* m) { return m->CountPatches(); }); }
int CGroupArray::CountActiveTriangles() const
{
    return SumOver([](const CGeo* m) { return m->CountActiveTriangles(); });
}

int CGroupArray::Count(const CRuntimeClass* cls) const
{
    return CGeo::Count(cls) + SumOver([cls](const CGeo* m) { return m->Count(cls); });
}

int CGroupArray::Count(GeoType type) const
{
    return (type == GT_GROUP ? 1 : 0) + SumOver([type](const CGeo* m) { return m->Count(type); });
}

void CGroupArray::SetName(const std::string& name) { m_name = name; }
std::string CGroupArray::GetName() const { return m_name; }

int CGroupArray::MakeUniqueName(const std::string& prefix)
{
    int last = 0;
    // Each member names itself from the prefix, and the result is that of the last one, or 0
    // without members. The name of the group does not change.
    for (CGeo* m : m_members)
        if (m)
            last = m->MakeUniqueName(prefix);
    return last;
}

// The argument is evaluated once for each member, so it must be a plain call without side effects
// in its parameters.
#define KS_GROUP_FORWARD(call)            \
    for (CGeo* m : m_members)             \
        if (m)                            \
            m->call;

void CGroupArray::GenWireframe() { KS_GROUP_FORWARD(GenWireframe()) }
void CGroupArray::GenTrirep(const CTridesign& design) { KS_GROUP_FORWARD(GenTrirep(design)) }
void CGroupArray::GenTrirepDefault() { KS_GROUP_FORWARD(GenTrirepDefault()) }
void CGroupArray::FlipNormals() { KS_GROUP_FORWARD(FlipNormals()) }
void CGroupArray::Reduce() { KS_GROUP_FORWARD(Reduce()) }
void CGroupArray::ShrinkToTrim() { KS_GROUP_FORWARD(ShrinkToTrim()) }
void CGroupArray::ResetTrim() { KS_GROUP_FORWARD(ResetTrim()) }
void CGroupArray::ReverseU() { KS_GROUP_FORWARD(ReverseU()) }
void CGroupArray::ReverseV() { KS_GROUP_FORWARD(ReverseV()) }
void CGroupArray::Bend(double radius, AxisCode a, AxisCode b) { KS_GROUP_FORWARD(Bend(radius, a, b)) }
void CGroupArray::ClearCutLines() { KS_GROUP_FORWARD(ClearCutLines()) }
// The record is handed on unchanged; each member reads it on its own.
void CGroupArray::GenCutLines(const SectionParams& params) { KS_GROUP_FORWARD(GenCutLines(params)) }

#undef KS_GROUP_FORWARD

// Without members the result is the default box, which callers must test with IsEmpty before they
// use its limits.
BoundingBox CGroupArray::GetBoundingBox() const
{
    BoundingBox box;
    for (const CGeo* m : m_members)
        if (m)
            box.Grow(m->GetBoundingBox());
    return box;
}

CVertex CGroupArray::NearestPointToLine(const Line3D& line) const
{
    CVertex best;
    double bestDist = DBL_MAX;
    bool found = false;
    for (const CGeo* m : m_members) {
        if (!m)
            continue;
        const CVertex p = m->NearestPointToLine(line);
        // The length of this cross product is the distance times the length of line.dir. All
        // members share that factor, so the comparison holds without a unit direction: for a line
        // along (0, 0, 2) through the origin, the point (3, 4, 0) gives 10 instead of 5.
        const double d = Cross(p - line.point, line.dir).Length();
        // The first point is taken whatever its distance, and the strict comparison keeps the
        // earlier member on a tie.
        if (!found || d < bestDist) {
            best = p;
            bestDist = d;
            found = true;
        }
    }
    return best;
}

void CGroupArray::DeleteSelected()
{
    // A selected sub-group is deleted with all its members, selected or not.
    DeleteIf([](const CGeo* e) { return e && e->IsSelected(); });
}

void CGroupArray::CircleToCseg()
{
    ReplaceMembers([](CGeo* e) -> CGeo* {
        if (!e || !e->IsCircle())
            return nullptr;
        const SCurveServices& s = GetCurveServices();
        // Null keeps the circle as it is, so without the conversion function the group stays
        // unchanged.
        return s.toCseg ? s.toCseg(e) : nullptr;
    });
}

void CGroupArray::ConvertTransform()
{
    ReplaceMembers([](CGeo* e) -> CGeo* {
        // The exact type is compared here. A member whose conversion gives null is kept.
        if (e && (e->GetType() == GT_CIRCLE || e->GetType() == GT_CONIC))
            return e->ToNurbsCurve();
        return nullptr;
    });
}

CGeo* CGroupArray::ToBezier(double tolerance) const
{
    return ConvertMembers([tolerance](const CGeo* e) -> CGeo* {
        CGeo* c = e->ToBezier(tolerance);
        // What has no such form is cloned, so nothing drops out unless the clone fails too, and
        // the result shares no entity with this group.
        return c ? c : e->Clone();
    });
}

CGeo* CGroupArray::ToNurbs() const
{
    return ConvertMembers([](const CGeo* e) -> CGeo* {
        CGeo* c = e->ToNurbs();
        return c ? c : e->Clone();
    });
}

namespace {

// The members' curves in one chain: the first becomes the chain, every later
// one is appended and deleted. A piece that cannot be appended is dropped,
// as a chain has no room for it.
CGeo* JoinMemberCurves(const CGroupArray& g, CGeo* (*convert)(const CGeo*), CurveAppendFunction append)
{
    // The returned chain belongs to the caller, and is null when no member gives a curve. A nested
    // group is converted by its own method and so enters the chain as one piece.
    if (!convert)
        return nullptr;
    CGeo* chain = nullptr;
    for (const CGeo* m : g.GetMembers()) {
        if (!m)
            continue;
        std::unique_ptr<CGeo> piece(convert(m));
        if (!piece)
            continue;
        if (!chain)
            chain = piece.release();
        else if (append)
            append(chain, piece.get());
    }
    if (chain) {
        // The joined curve stands for the whole group, so the group's ident, name and colour
        // replace those of its first piece.
        chain->SetIdent(g.GetIdent());
        chain->SetName(g.GetName());
        chain->SetColor(g.GetColor());
    }
    return chain;
}

} // namespace

CCseg* CGroupArray::ToCseg() const
{
    const SCurveServices& s = GetCurveServices();
    // Tested before the chain is built, because without this function nothing would take over the
    // finished chain.
    if (!s.asCseg)
        return nullptr;
    return s.asCseg(JoinMemberCurves(*this, s.toCseg, s.appendCseg));
}

CGeo* CGroupArray::ToNurbsCurve() const
{
    return JoinMemberCurves(*this, [](const CGeo* e) { return e->ToNurbsCurve(); }, GetCurveServices().appendNurbs);
}

CVertexMatrix* CGroupArray::ToPolylineSet(int n, double a, double b) const
{
    // Stays null until a first polyline exists, so callers get null, not an empty set, when no
    // member has one.
    std::unique_ptr<CVertexMatrix> result;
    for (const CGeo* m : m_members) {
        if (!m)
            continue;
        std::unique_ptr<CVertexArray> line(m->ToPolyline(n, a, b));
        if (!line)
            continue;
        if (!result)
            result = std::make_unique<CVertexMatrix>();
        result->Add(std::move(*line));
    }
    return result.release();
}

// ---- section lines ---------------------------------------------------------------------

namespace {

// The members' lines of one plane, each member's as `linesOf` gives them,
// one after the other.
template <class Member, class LinesOf>
CVertexMatrix* MembersCutLines(const std::vector<Member*>& members, LinesOf&& linesOf)
{
    std::unique_ptr<CVertexMatrix> result;
    for (Member* m : members) {
        if (!m)
            continue;
        // Each matrix is owned here, so its rows can be moved into the result instead of being
        // copied, and the emptied matrix is freed at the end of the pass.
        std::unique_ptr<CVertexMatrix> lines(linesOf(*m));
        if (!lines)
            continue;
        if (!result)
            result = std::make_unique<CVertexMatrix>();
        for (CVertexArray& row : lines->Rows())
            result->Add(std::move(row));
    }
    return result.release();
}

} // namespace

CVertexMatrix* CGroupArray::GetCutLines(int plane) const
{
    return MembersCutLines(m_members, [plane](const CGeo& m) { return m.GetCutLines(plane); });
}

CVertexMatrix* CGroupArray::TakeCutLines(int plane)
{
    return MembersCutLines(m_members, [plane](CGeo& m) { return m.TakeCutLines(plane); });
}

namespace {

// Every polyline of more than one point as a curve of straight segments,
// in order; nothing without the curve code.
template <class Sink>
void PolylinesToCurves(CVertexMatrix& lines, Sink sink)
{
    // The sink takes ownership of each curve it is given. Rows with fewer than two points, and
    // rows for which no curve is made, are passed over.
    const PolylineCurveFunction toCurve = GetCurveServices().polylineToCurve;
    if (!toCurve)
        return;
    for (const CVertexArray& row : lines.Rows())
        if (row.GetSize() > 1)
            if (CGeo* c = toCurve(row))
                sink(c);
}

} // namespace

CGroupArray* CGroupArray::CollectCutLines(double tolerance) const
{
    int planes = 0;
    const auto cacheSize = GetCurveServices().cutLineCount;
    if (cacheSize)
        for (const CGeo* s : Collect(*this, [](const CGeo* e) { return e && e->IsSurface(); }))
            planes = std::max(planes, cacheSize(s));

    auto* result = new CGroupArray("Cutlines");
    for (int plane = 0; plane < planes; ++plane) {
        std::unique_ptr<CVertexMatrix> lines(GetCutLines(plane));
        if (!lines)
            continue;
        // Lines of one plane are joined across members before they become curves; lines of
        // different planes never meet. If plane 0 gives a and b and plane 1 gives c, the result is
        // c, b, a.
        lines->JoinPolylines(tolerance);
        // Each new curve goes to the front, so the result lists them last
        // made first.
        PolylinesToCurves(*lines, [result](CGeo* c) { result->InsertAt(0, c); });
    }
    return result;
}

CGroupArray* CGroupArray::SectionByPlane(int plane, double tolerance) const
{
    auto* result = new CGroupArray(m_name);
    for (const CGeo* m : m_members) {
        if (!m)
            continue;
        // A member that makes its own section is used that way; only when it gives null are its
        // stored cut lines of this plane turned into curves.
        if (std::unique_ptr<CGroupArray> sub{m->SectionByPlane(plane, tolerance)}) {
            result->AddFlat(sub.get());
            // The curves now belong to the result. The list of sub has to be given up before its
            // destructor runs, or that would delete them.
            sub->ReleaseAll();
            continue;
        }
        if (std::unique_ptr<CVertexMatrix> lines{m->GetCutLines(plane)})
            PolylinesToCurves(*lines, [result](CGeo* c) { result->Add(c); });
    }
    result->JoinCurves(0, tolerance);
    return result;
}

CGroupArray* CGroupArray::ChainCopy(int plane, double tolerance) const
{
    auto* result = new CGroupArray(m_name);
    for (const CGeo* m : m_members)
        if (m)
            if (CGroupArray* sub = m->ChainCopy(plane, tolerance))
                result->Add(sub);
    result->JoinCurves(0, tolerance);
    return result;
}

int CGroupArray::GenCutLinesMT(const SectionParams& params)
{
    const std::vector<CGeo*> surfaces =
        Collect(*this, [](const CGeo* e) { return e && e->IsType(GT_SURFACE_FAMILY); });
    const std::vector<CGeo*> meshes = Collect(*this, [](const CGeo* e) { return e && e->IsTrirep(); });
    // The result is 2 when there is nothing to cut and 0 once cutting has run; failures come out
    // as exceptions.
    if (surfaces.empty() && meshes.empty())
        return 2;
    ReportProgressText(PROGRESS_DESCRIPTION, fmt::sprintf("Preparing geometry: %s", GetName()));
    if (surfaces.empty()) {
        // Only the first mesh of the tree is cut; it runs its planes in parallel itself.
        meshes.front()->GenCutLinesMT(params);
        return 0;
    }

    const int n = static_cast<int>(surfaces.size());
    // The largest surfaces start first: they take the longest and cut their
    // planes in blocks that the threads done with the small ones share; a
    // large surface started last left most threads waiting at the end.
    std::vector<std::pair<double, int>> bySize;
    bySize.reserve(surfaces.size());
    for (int e = 0; e < n; ++e) {
        const BoundingBox box = surfaces[static_cast<std::size_t>(e)]->GetBoundingBox();
        // The squared diagonal of the box is enough for ordering, so no root is taken: a box of 3
        // by 4 by 0 counts as 25.
        const double size = box.IsEmpty() ? 0.0
                                          : (box.xmax - box.xmin) * (box.xmax - box.xmin) +
                                                (box.ymax - box.ymin) * (box.ymax - box.ymin) +
                                                (box.zmax - box.zmin) * (box.zmax - box.zmin);
        // A size that is infinite or not a number becomes 0. NaN would break the ordering that the
        // sort needs, and the surface is still cut, only late.
        bySize.emplace_back(std::isfinite(size) ? size : 0.0, e);
    }
    std::stable_sort(bySize.begin(), bySize.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    ReportProgress(PROGRESS_RANGE, n);
    // Limits reports to about a hundred: 250 surfaces give steps of 2, while fewer than 200 give
    // steps of 1.
    const int step = std::max(1, n / 100);
    int counter = 0; // written by thread 0 only
    std::atomic<int> finished{0};
    FirstLoopException failure;
    // Each surface is a task: a surface that many planes cross cuts its
    // planes in blocks that are tasks of the same team.
#pragma omp parallel
#pragma omp single
    for (const auto& entry : bySize) {
        // One thread creates all tasks while the loop moves on, so each task needs its own copy of
        // the index; a shared one would have changed or gone when the task runs.
        const int e = entry.second;
#pragma omp task firstprivate(e) shared(failure, finished, counter, surfaces, params)
        {
            failure.Guard([&] { surfaces[static_cast<std::size_t>(e)]->GenCutLines(params); });
            // Increment and read are one atomic step, so every task gets a different number,
            // including one whose surface failed.
            const int done = ++finished;
            // Progress reaches the dialog from the calling thread only.
            if (omp_get_thread_num() == 0 && done >= std::min(counter + step, n)) {
                counter = done;
                ReportProgressText(PROGRESS_TEXT3, fmt::sprintf("Processing surface: %d / %d", counter, n));
                ReportProgress(PROGRESS_POS, counter);
            }
        }
    }
    // Reached only after the barrier at the end of the parallel region, when all tasks are done.
    // Until then they use the locals above by reference.
    failure.Rethrow();
    return 0;
}

namespace {

// One closed contour per glyph, in thousandths of the letter height.
struct Glyph {
    char ch;
    std::initializer_list<std::pair<int, int>> points;
};

// Each outline runs anticlockwise with y upwards and repeats its first point at the end to close
// itself. A new letter should keep to both.
const Glyph kGlyphs[] = {
    {'X', {{0, 0}, {245, 0}, {465, 340}, {685, 0}, {935, 0}, {585, 520}, {905, 1000}, {665, 1000}, {465, 700},
           {270, 1000}, {35, 1000}, {345, 520}, {0, 0}}},
    {'Y', {{365, 0}, {565, 0}, {565, 420}, {940, 1000}, {700, 1000}, {470, 605}, {235, 1000}, {0, 1000}, {365, 420},
           {365, 0}}},
    {'Z', {{0, 0}, {815, 0}, {815, 170}, {245, 170}, {790, 840}, {790, 1000}, {60, 1000}, {60, 830}, {525, 830},
           {0, 180}, {0, 0}}},
};

} // namespace

CGroupArray::CGroupArray(char ch, double size)
{
    // Codes above 127 are folded onto the lower half: 216 becomes 88, the X. The cast to unsigned
    // comes first, as a negative char would give a negative remainder. A code without a glyph
    // leaves the group empty.
    const char code = static_cast<char>(static_cast<unsigned char>(ch) % 128);
    const SolidContourFunction build = GetCurveServices().solidContour;
    for (const Glyph& g : kGlyphs) {
        if (g.ch != code)
            continue;
        CVertexArray contour;
        // The outline is built with letter height 1 and only scaled after the surfaces exist, so
        // their depth grows with the size too. At size 10 the X is 10 high and 9.35 wide.
        for (const auto& [x, y] : g.points)
            contour.Add(CVertex(x * 0.001, y * 0.001, 0.0));
        // Wall, bottom and top face are surfaces of the surface code; without
        // it the letter stays empty.
        if (build)
            build(*this, contour, std::string(1, code));
    }
    CTransform scale;
    scale.Scale(size, size, size);
    Transform(scale);
}
