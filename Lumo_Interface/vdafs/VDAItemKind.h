#pragma once
// Kinds of VDA-FS statements: they index the reader's and the writer's
// per-kind switches and give the writer's record names their prefix.

enum VDAItemKind : int {
    VDA_NONE = 0,
    VDA_SET = 1,
    VDA_POINT = 2,
    VDA_PSET = 3,
    VDA_MDI = 4,
    VDA_CIRCLE = 5,
    VDA_CURVE = 6,
    VDA_SURF = 7,
    VDA_CONS = 8,
    VDA_FACE = 9,
    VDA_TOP = 10,
    VDA_GROUP = 11,
    VDA_TMAT = 12,
    VDA_TLIST = 13,
    VDA_HEADER = 14,
};

// Size of the per-kind switch tables.
inline constexpr int kVDAKindSlots = 23;

// Record-name prefix of a kind ("PO", "CUR", ...); empty for kinds without one.
const char* VDAKindPrefix(int kind);
