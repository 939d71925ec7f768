#pragma once
// How a change reaches the calibration plan: the change hints that senders
// hand to CKaliberplan::NotifyChange, the plan's change bits that tell the
// recompute worker what to rebuild, and the product change bits.

#include <cstdint>

enum CPChangeHint : int {
    CPH_NONE = 0,                 // values that need no recomputation; not forwarded
    CPH_DROP_SHEET_TEMPLATES = 1,
    CPH_NOTHING_2 = 2,
    CPH_POSITION_GROOVE = 3,      // groove bodies of the product
    CPH_ALL_GROOVES = 4,
    CPH_PASS_BODIES = 5,          // bodies of every product but the finished one
    CPH_PRODUCT_BODIES = 6,       // bodies of the product
    CPH_ALL_PASSES = 7,           // recompute the pass chain at every position from 2 on
    CPH_PASSES_AT = 8,            // recompute the pass chain at one position
    CPH_INVALIDATE_ALL = 9,
    CPH_NOTHING_10 = 10,
    CPH_SECTION_SHAPE = 11,
    CPH_POSITION_LENGTH = 12,
    CPH_PRODUCT_GROOVES = 13,
    CPH_ALL_POSITION_GROOVES = 14,
    CPH_SECTION_GROOVE_SIDE = 15,
    CPH_BODIES = 16,
    CPH_NOTHING_17 = 17,
    CPH_FINISHED_STATIONS = 18,
    CPH_MARK_ALL_PRODUCTS = 19,   // answered by the document
    CPH_FINISHED_PART_CREATED = 20,
    CPH_FINISHED_SECTION = 21,
    CPH_REMOVE_POSITION = 22,
    CPH_COPY_POSITION = 23,
    CPH_APPEND_POSITION = 24,
    CPH_FINISHED_LENGTHS = 25,
    CPH_MIRROR_POSITIONS = 26,
    CPH_MERGE_POSITIONS = 27,
    CPH_SPLIT_POSITION = 28,
    CPH_RAW_MATERIAL_SHAPE = 29,
    CPH_RAW_MATERIAL_SIZE = 30,
    CPH_DROP_TEMPLATES = 31,
    CPH_DEFAULT_FLASH_RADIUS = 32,
    CPH_DOCUMENT = 33,            // passed on by the document
};

// Plan change bits (CKaliberplan::changeBits).
enum PlanChangeBits : uint32_t {
    ChangedProducts = 1,     // bodies, 3D products, meshes and wireframes are rebuilt
    ChangedGrooves = 4,
    ChangedPasses = 8,
    ChangedBodies = 16,
    ChangedProductList = 32,
    ChangedPositions = 64,
    ChangedMassCurves = 128, // align the target curve's start
    ChangedAny = 256,
};

// Product change bits (CWalzprodukt::flags).
enum ProductChangeBits : uint32_t {
    ProductCurveStale = 0x20,      // the product's mass-distribution curve is out of date
    ProductStationsChanged = 0x40, // the finished product's axial stations changed
};
