#pragma once
// The STEP face a kernel surface was made from. It travels with the
// surface's copies through shells, solids and representations, so that the
// reader can tell one face reached along two paths (a solid's
// representation related to the shape twice over, a face listed again in a
// surface model beside its solid) from two faces; the read takes it off
// before the model leaves the reader.

#include "geometry/core/CAttachment.h"

#include <cstdint>
#include <unordered_set>

class CGeo;
class CGroupArray;

class CSTEPFaceSource : public CAttachment {
public:
    explicit CSTEPFaceSource(std::uint64_t instance) : m_instance(instance) {}
    bool IsCopyable() const override { return true; }
    CAttachment* Clone() const override { return new CSTEPFaceSource(*this); }
    std::uint64_t Instance() const { return m_instance; }

    // Marks the entity as made from the instance (replacing an earlier mark).
    static void Mark(CGeo& entity, std::uint64_t instance);
    // The instance the entity was made from; 0 when it carries no mark.
    static std::uint64_t Of(const CGeo& entity);
    // The marks of every entity of the tree.
    static void Collect(const CGeo& tree, std::unordered_set<std::uint64_t>& out);
    // Deletes every entity of the group's tree whose mark is in the set,
    // and the sub-groups that lose all their members that way.
    static void DeleteMarked(CGeo& tree, const std::unordered_set<std::uint64_t>& marks);
    // Of faces that carry the same mark, keeps the one whose group holds
    // the most entities (the first of equal ones) and deletes the others,
    // with the sub-groups left empty that way. Returns how many went.
    static std::size_t DeleteRepeated(CGroupArray& tree);
    // Takes every mark off the tree.
    static void StripAll(CGeo& tree);

private:
    std::uint64_t m_instance;
};
