#pragma once
// Identity of a selectable project object. Explorer entries carry one,
// property pages copy their entry's, and CSelectionEvent carries one between
// the views, the pages, the explorer and the main frame.

#include <cstdint>

// Kinds of objects the foundation itself resolves; the explorer defines the rest.
enum SelectionKind : std::uint32_t {
    SELKIND_NONE = 0,
    SELKIND_GEOMETRY = 25,        // objectId: geometry UID (low 32 bits)
    SELKIND_FIRST_PRODUCT = 27,   // the first product of the plan
    SELKIND_CURRENT_PRODUCT = 28, // the plan's current product
    SELKIND_PASS = 29,            // index1: product
    SELKIND_PASS_ITEM = 30,       // index1: product, index2: position
    SELKIND_MASSDIS_CURVE = 35,   // objectId: curve id
};

struct SSelectionIdent {
    std::uint32_t kind = SELKIND_NONE; // 0: no object
    std::int32_t serial = 0;           // drawn from the process-wide id counter
    std::uint32_t documentId = 0;      // 0: outside any project / any document
    std::int32_t objectId = 0;         // 0: any object in a pattern
    std::int32_t index1 = -1;          // -1: any position
    std::int32_t index2 = -1;
    std::int32_t wildcard = 0;         // set: only kind and document compare
    std::uint32_t captionId = 0;       // string id of the default text
    std::int32_t imageId = 0;          // picture id

    // True when this identity, taken as a pattern, denotes the object that
    // `searched` names. Serial, caption and image never take part.
    bool Matches(const SSelectionIdent& searched) const;

    // Applies the identity to the model and tells whether anything changed.
    // Defined with the document lookups, which know the model.
    bool Apply() const;
};
