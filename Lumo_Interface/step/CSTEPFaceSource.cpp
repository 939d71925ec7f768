/*
 * Tags entities with the number of the STEP instance they came from and uses the tags to find and
 * delete repeats in a geometry tree. Mark sets the tag and Of reads it, with 0 standing for no
 * tag; the other functions rest on Of. Deletion works on leaf members of groups, while a group
 * goes only once it is empty, and the group passed in always stays. StripAll must come last, since
 * without tags repeats can no longer be told.
 */
#include "Lumo_Interface/step/CSTEPFaceSource.h"

#include "geometry/core/CGeo.h"
#include "geometry/core/CGroupArray.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

void CSTEPFaceSource::Mark(CGeo& entity, std::uint64_t instance)
{
    entity.RemoveAttachment(entity.GetAttachment<CSTEPFaceSource>());
    entity.AddAttachment(new CSTEPFaceSource(instance));
}

std::uint64_t CSTEPFaceSource::Of(const CGeo& entity)
{
    const auto* mark = entity.GetAttachment<CSTEPFaceSource>();
    return mark ? mark->Instance() : 0;
}

void CSTEPFaceSource::Collect(const CGeo& tree, std::unordered_set<std::uint64_t>& out)
{
    tree.FindIf([&out](const CGeo* entity) {
        if (const std::uint64_t instance = Of(*entity))
            out.insert(instance);
        // Never reports a match, so the search runs on through the whole tree.
        return false;
    });
}

void CSTEPFaceSource::DeleteMarked(CGeo& tree, const std::unordered_set<std::uint64_t>& marks)
{
    auto* group = dynamic_cast<CGroupArray*>(&tree);
    if (!group || marks.empty())
        return;
    CGroupArray::MemberList& members = group->GetMembers();
    // Runs backwards, so a removal shifts only members already visited.
    for (std::size_t k = members.size(); k-- > 0;) {
        CGeo* member = members[k];
        if (!member)
            continue;
        auto* inner = dynamic_cast<CGroupArray*>(member);
        const bool hadMembers = inner && !inner->IsEmpty();
        if (inner)
            DeleteMarked(*inner, marks);
        // A group that was empty beforehand stays; only one emptied by this call is dropped.
        const bool drop = inner ? hadMembers && inner->IsEmpty() : marks.count(Of(*member)) != 0;
        if (drop)
            delete group->RemoveAt(static_cast<int>(k));
    }
}

namespace {

struct SMarkedFace {
    CGroupArray* group;
    CGeo* face;
    int company; // entities of its group
};

void CollectMarked(CGroupArray& group, std::unordered_map<std::uint64_t, std::vector<SMarkedFace>>& out)
{
    for (CGeo* member : group.GetMembers()) {
        if (!member)
            continue;
        if (auto* inner = dynamic_cast<CGroupArray*>(member))
            CollectMarked(*inner, out);
        else if (const std::uint64_t mark = CSTEPFaceSource::Of(*member))
            out[mark].push_back({&group, member, group.GetSize()});
    }
}

// Deletes the groups below that have no member (left).
void PruneEmpty(CGroupArray& group)
{
    CGroupArray::MemberList& members = group.GetMembers();
    for (std::size_t k = members.size(); k-- > 0;) {
        auto* inner = dynamic_cast<CGroupArray*>(members[k]);
        if (!inner)
            continue;
        PruneEmpty(*inner);
        if (inner->IsEmpty())
            delete group.RemoveAt(static_cast<int>(k));
    }
}

} // namespace

std::size_t CSTEPFaceSource::DeleteRepeated(CGroupArray& tree)
{
    std::unordered_map<std::uint64_t, std::vector<SMarkedFace>> byMark;
    CollectMarked(tree, byMark);
    std::size_t deleted = 0;
    for (auto& [mark, faces] : byMark) {
        if (faces.size() < 2)
            continue;
        std::size_t kept = 0;
        // The strict comparison keeps the first of equals: companies 1, 6, 6 keep index 1.
        for (std::size_t k = 1; k < faces.size(); ++k)
            if (faces[k].company > faces[kept].company)
                kept = k;
        for (std::size_t k = 0; k < faces.size(); ++k) {
            if (k == kept)
                continue;
            // The position is looked up now because earlier deletions may have shifted the
            // members. The group pointers still hold, as emptied groups are pruned only after the
            // last mark.
            CGroupArray::MemberList& members = faces[k].group->GetMembers();
            const auto at = std::find(members.begin(), members.end(), faces[k].face);
            delete faces[k].group->RemoveAt(static_cast<int>(at - members.begin()));
            ++deleted;
        }
    }
    // Groups emptied that way go (and with them any that held nothing).
    if (deleted > 0)
        PruneEmpty(tree);
    return deleted;
}

void CSTEPFaceSource::StripAll(CGeo& tree)
{
    // The search hands out const entities, so the marked ones are gathered first and changed
    // afterwards.
    std::vector<CGeo*> marked;
    tree.CollectInto([](const CGeo* entity) { return Of(*entity) != 0; }, marked);
    for (CGeo* entity : marked)
        entity->RemoveAttachment(entity->GetAttachment<CSTEPFaceSource>());
}
