#pragma once
// Kinds of explorer entries, the pictures and captions they show, and how
// their identities are made and compared.

#include "Lumo_Basic/host/SSelectionIdent.h"

#include <cstdint>

enum EEntryKind : std::uint32_t {
    ENTRY_GLOBAL_SETTINGS = 1,
    ENTRY_LANGUAGE = 3,
    ENTRY_PRINTER = 4,
    ENTRY_ISOLINES = 5,
    ENTRY_IMAGE_EXPORT = 6,
    ENTRY_DRAFT_OPTIONS = 7,
    ENTRY_PROFILES = 9,
    ENTRY_COLOR_PROFILES = 10,
    ENTRY_COLOR_PROFILE = 11,
    ENTRY_MASSDIS_PROFILES = 14,
    ENTRY_MASSDIS_PROFILE = 15,
    ENTRY_3D_EXPORT_PROFILES = 16,
    ENTRY_3D_EXPORT_PROFILE = 17,
    ENTRY_2D_EXPORT_PROFILES = 18,
    ENTRY_2D_EXPORT_PROFILE = 19,
    ENTRY_DOCUMENT = 23,
    ENTRY_CAD_FOLDER = 24,
    ENTRY_GEOMETRY = 25,
    ENTRY_PLAN = 26,
    ENTRY_RAW_MATERIAL = 27,
    ENTRY_FINISHED_PRODUCT = 28,
    ENTRY_PASS = 29,
    ENTRY_STATION = 30,
    ENTRY_PROCESS_CONTROL = 31,
    ENTRY_CURVES = 34,
    ENTRY_CURVE = 35,
    ENTRY_DRAWING = 36,
    ENTRY_LAYOUT = 37,
    ENTRY_TITLEBLOCK = 38,
    ENTRY_SPINELINE = 39,
};

// Pictures of the tree that are not an entry's own.
enum EExplorerPicture : std::int32_t {
    PIC_HIDDEN = 655,
    PIC_CURRENT_PROFILE = 1026,
};

// An identity with a fresh serial from the process-wide counter: the given
// kind, document, object, caption and picture, both indices -1, no wildcard.
SSelectionIdent MakeEntryIdent(std::uint32_t kind, std::uint32_t documentId = 0, std::int32_t objectId = 0,
                               std::uint32_t captionId = 0, std::int32_t imageId = 0);

// Whether a page for `fresh` shows the same object as the page for `shown`:
// the same serial, or (when `fresh` has no wildcard) equal kind and matching
// document, object and indices with `shown` as the pattern.
bool IsSameSelectedObject(const SSelectionIdent& shown, const SSelectionIdent& fresh);

// The picture of a quadrant mask (bits 1, 2, 4, 8 one quadrant each); -1 for
// a mask without one.
std::int32_t QuadrantMaskToIconId(int mask);
