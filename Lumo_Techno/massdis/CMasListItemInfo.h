#pragma once
// The header of a mass-distribution curve: name, colour, type and display settings.

#include <cstdint>
#include <string>

// Curve type codes.
enum MasCurveType : int32_t {
    MCT_COPY = 0,
    MCT_PLAIN = 1,
    MCT_AXIAL = 2,
    MCT_TARGET = 4,
    MCT_FINISHED = 5,
    MCT_BILLET = 6,          // product 0 of the plan; 7 to 12 are products 1 to 6
    MCT_PREVIOUS_FINISHED = 13,
    MCT_SUPERPOSITION = 14,
    MCT_AXIAL_MESH = 16,
    MCT_SPINE_PERPENDICULAR = 18,
    MCT_SPINE_FLOWLINE = 19,
    MCT_ROTATION = 20,
    // Products 7 and on of a longer plan: this base plus the product index
    // (types 13 to 20 are taken, so the row 6 to 12 cannot simply go on).
    MCT_MORE_PLAN_PRODUCTS = 1000,
};

// Products 0 to 6 take the types 6 to 12.
inline constexpr int kPlanProductsInFirstRow = 7;

// The curve type of the plan product at index in a plan whose finished
// product has index lastProduct: every product gets a type of its own.
constexpr int32_t PlanProductCurveType(int index, int lastProduct)
{
    if (index == lastProduct)
        return MCT_FINISHED;
    if (index < kPlanProductsInFirstRow)
        return MCT_BILLET + index;
    return MCT_MORE_PLAN_PRODUCTS + index;
}

// The product index a plan-product curve type stands for; -1 for the
// finished product and every type that names no plan product.
constexpr int PlanProductIndexOfCurveType(int32_t type)
{
    if (type >= MCT_BILLET && type < MCT_BILLET + kPlanProductsInFirstRow)
        return type - MCT_BILLET;
    if (type >= MCT_MORE_PLAN_PRODUCTS + kPlanProductsInFirstRow)
        return type - MCT_MORE_PLAN_PRODUCTS;
    return -1;
}

// Curves rebuilt from the calibration plan: they are shown cold or warm.
// Every plan product is one of them, the seventh (type 12) included.
constexpr bool IsPassPlanCurveType(int32_t type)
{
    return (type >= MCT_TARGET && type < MCT_BILLET + kPlanProductsInFirstRow) || type == MCT_PREVIOUS_FINISHED ||
           PlanProductIndexOfCurveType(type) >= 0;
}

// Curves written to the project file: the user's own, copies included; the
// others are rebuilt from the plan.
constexpr bool IsStoredCurveType(int32_t type)
{
    return (type >= MCT_COPY && type <= MCT_TARGET) || (type >= MCT_SUPERPOSITION && type <= MCT_ROTATION);
}

struct CMasListItemInfo {
    // "Unnamed curve", stamped with the current time.
    CMasListItemInfo();
    CMasListItemInfo(const CMasListItemInfo&) = default;
    CMasListItemInfo& operator=(const CMasListItemInfo&) = default;

    std::string name;
    uint32_t color = 0;   // 0x00BBGGRR
    int32_t type = MCT_COPY;
    int32_t composite = 0; // set while a composite state is 1
    int32_t showcurve = 1;
    int32_t showheader = 1; // segment volumes and composite texts above the diagram
    bool selected = false;
    int32_t scheme = 1;    // 1 axial, 2 spine perpendicular, 3 spine flowline, 4 rotation profile
    int64_t time = 0;      // creation, seconds since 1970
    double volume = 0.0;   // mm³ under the displayed points
    double initialX = 0.0; // where the displayed curve starts, mm
    double pendingShift = 0.0; // previewed shift of the selected curve, mm
    double displayInitialX = 0.0; // initialX as shown (cold view applied)
    double volumeCm3 = 0.0;
    // What the derivation found wrong with the geometry it cut (open edges,
    // no volume); empty for every other curve and for a closed solid.
    std::string geometryNote;
};

// Seconds since 1970, now.
int64_t CurrentTimeSeconds();
