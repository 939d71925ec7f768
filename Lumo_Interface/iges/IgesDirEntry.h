#pragma once
// One entity of an IGES file as its Directory Entry section describes it,
// with the reader's bookkeeping flags and the entity object filled from the
// Parameter Data section (when the type is understood).
//
// Entities refer to each other by directory pointers (the sequence number of
// an entry's first D line). Every pointer field kept by the reader is an
// index into the directory vector instead: pointer / 2, -1 for none.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CIgesItem;
class CTransform;

struct SIgesDirEntry {
    int type = 0;
    int paramLine = 0;       // sequence number of the entity's first P line
    int structure = 0;
    int lineFont = 0;
    int level = 0;
    int view = 0;
    int transform = -1;      // index of the transformation matrix entity; -1 none or applied
    int labelDisplay = 0;
    int blankStatus = 0;     // 0 visible, 1 blanked
    int subordinate = 0;     // 0 independent, 1 physically, 2 logically dependent, 3 both
    int useFlag = 0;         // 5: 2D parametric
    int hierarchy = 0;
    int number = 0;          // 1-based ordinal of the entry
    int lineWeight = 0;
    int color = 0;           // colour number, or the negated pointer of a colour definition
    int paramLineCount = 1;
    int form = 0;
    std::string label;       // at most 8 characters, blanks trimmed
    int subscript = 0;
    int space = 0;           // 0 undecided, 1 parameter space, 2 model space
    int used = 0;
    int consumed = 0;
    int zeroArea = 0;
    std::unique_ptr<CIgesItem> item;

    SIgesDirEntry();
    SIgesDirEntry(SIgesDirEntry&&) noexcept;
    SIgesDirEntry& operator=(SIgesDirEntry&&) noexcept;
    ~SIgesDirEntry();

    // The matrix of a transformation matrix entity (type 124) with an
    // object; the identity for any other entry.
    CTransform GetTransformMatrix() const;
    // Applies the entry's transformation matrix to its object's geometry,
    // once. The translation is multiplied by translationFactor: geometry that
    // is already in millimetres needs the file's translation in millimetres.
    void ApplyTransform(std::vector<SIgesDirEntry>& records, double translationFactor);
    // "T<type>:[label_][subscript]:<number>", or the geometry's own name
    // followed by ":<number>".
    std::string GetEntityName() const;
    // Gives the entry's colour to its object's geometry.
    void ApplyColor(const std::vector<SIgesDirEntry>& records);
    void DeleteItem();
};

// Whether the reader has an entity object for the type.
bool IsSupportedIgesType(int type);
inline bool IsSupportedIgesType(const SIgesDirEntry& entry) { return IsSupportedIgesType(entry.type); }

// Colour word (red in the low byte) of an IGES colour number; black for 0
// and numbers above 8.
std::uint32_t IgesColorNumberToRgb(int number);
