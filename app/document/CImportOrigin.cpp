/*
 * Numbers the entities of a geometry tree in pre-order and marks each with its source, number and
 * current attributes. Marking takes two walks, because a group is visited before its members have
 * their numbers; both must meet the same tree.
 */
#include "app/document/CImportOrigin.h"

#include "geometry/core/CGroupArray.h"

#include <typeinfo>

namespace {

// The recursion shares one counter: in a root holding group A with two curves, then curve B, the
// root gets 0, A 1, its curves 2 and 3, B 4.
void Walk(CGeo& entity, int& next, const std::function<void(CGeo&, int)>& visit)
{
    visit(entity, next++);
    if (auto* group = dynamic_cast<CGroupArray*>(&entity))
        for (CGeo* member : group->GetMembers())
            if (member)
                Walk(*member, next, visit);
}

} // namespace

bool IsPlainGroup(const CGeo& entity)
{
    // An exact type match: classes derived from CGroupArray fail it, though Walk still descends
    // into them.
    return typeid(entity) == typeid(CGroupArray);
}

int ForEachEntityInOrder(CGeo& root, const std::function<void(CGeo&, int)>& visit)
{
    int next = 0;
    Walk(root, next, visit);
    return next;
}

int MarkImportOrigins(CGeo& root, int source)
{
    // Filled in visiting order, so the index equals the ordinal.
    std::vector<CImportOrigin*> marks;
    const int count = ForEachEntityInOrder(root, [&](CGeo& entity, int ordinal) {
        // A mark from an earlier import of the same entity would be found
        // first otherwise.
        while (CImportOrigin* old = entity.GetAttachment<CImportOrigin>())
            entity.RemoveAttachment(old);
        auto* mark = new CImportOrigin;
        mark->source = source;
        mark->ordinal = ordinal;
        mark->name = entity.GetName();
        mark->color = entity.GetColor();
        mark->visible = entity.IsVisible();
        entity.AddAttachment(mark);
        marks.push_back(mark);
    });
    // The members of each plain group by their ordinals, now that all are known.
    ForEachEntityInOrder(root, [&](CGeo& entity, int ordinal) {
        if (!IsPlainGroup(entity))
            return;
        for (CGeo* member : static_cast<CGroupArray&>(entity).GetMembers())
            if (member)
                marks[static_cast<size_t>(ordinal)]->members.push_back(member->GetAttachment<CImportOrigin>()->ordinal);
    });
    return count;
}
