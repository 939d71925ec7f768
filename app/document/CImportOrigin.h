#pragma once
// Where an entity of the project's CAD geometry came from: the imported file
// (its index in the document's list of sources) and the entity's place in
// that file's tree, with the attributes the file gave it. The project file
// names the geometry by these places and keeps only what the user changed,
// so that an open reads the files again and puts the part back as it was
// left. Copies of an entity carry the mark along: a pasted copy is the same
// entity of the file once more.

#include "geometry/core/CAttachment.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CGeo;

class CImportOrigin final : public CAttachment {
public:
    int source = 0;
    // Position in the pre-order walk of the file's tree (the tree's root is
    // 0; null members are not counted).
    int ordinal = 0;
    // The attributes as read.
    std::string name;
    std::uint32_t color = 0;
    bool visible = true;
    // For a plain group: the ordinals of its members as read, in order.
    std::vector<int> members;

    bool IsCopyable() const override { return true; }
    CAttachment* Clone() const override { return new CImportOrigin(*this); }
};

// Whether the members of the entity count as a tree of their own in the
// project file: plain groups only. A composite curve and everything else is
// kept whole.
bool IsPlainGroup(const CGeo& entity);

// Calls visit(entity, ordinal) for every entity of the tree in pre-order
// (the root first, members in order; null members skipped, members of
// composites included) and returns how many there were.
int ForEachEntityInOrder(CGeo& root, const std::function<void(CGeo&, int)>& visit);

// Marks every entity of an imported tree with its source and place and the
// attributes it has now; the number of entities.
int MarkImportOrigins(CGeo& root, int source);
