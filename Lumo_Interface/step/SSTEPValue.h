#pragma once
// One evaluated value of the STEP reader: the result of evaluating an
// instance or a parameter. Handlers receive and return it.
//
// The kind is the index of the payload alternative. A value can also be
// valueless after a failed assignment, which counts as not present. Copies
// share Geometry and Product groups and contexts and copy everything else.

#include "Lumo_Interface/step/CSTEPContextRef.h"
#include "Lumo_Interface/step/SSTEPProduct.h"
#include "Lumo_Interface/step/STEPContext.h"
#include "Lumo_Interface/step/STEPStyle.h"
#include "Lumo_Interface/step/STEPUnit.h"
#include "geometry/core/CVertex.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class CGeo;
class CTransform;

enum class STEPValueKind : int {
    Valueless = -1, // after a failed assignment; not present
    Empty = 0,      // "$", unknown entities, failed evaluations
    Logical = 1,
    Integer = 2,
    Real = 3,
    Colour = 4,      // 0x00BBGGRR
    Enumeration = 5, // code of the enumeration table; "*" gives 0
    String = 6,
    Point = 7,       // millimetres
    Vector = 8,
    Line = 9,
    Placement = 10,
    Style = 11,
    Product = 12,
    Unit = 13,
    Context = 14,
    Geometry = 15,
    List = 16,
    Transform = 17,  // a rigid motion in millimetres (an assembly placement)
};

struct SSTEPLine {
    CVertex point;
    CVektor direction; // unit length
};

struct SSTEPPlacement {
    CVertex location;
    CVektor axis;
    CVektor refDirection;
    // False when the file left the reference direction out and it was derived.
    bool referenceGiven = true;
};

struct SSTEPValue {
    // Alternatives in the order of STEPValueKind.
    using Payload = std::variant<std::monostate,           // Empty
                                 bool,                     // Logical
                                 int,                      // Integer
                                 double,                   // Real
                                 int,                      // Colour
                                 int,                      // Enumeration
                                 std::string,              // String
                                 CVertex,                  // Point
                                 CVektor,                  // Vector
                                 SSTEPLine,                // Line
                                 SSTEPPlacement,           // Placement
                                 STEPStyle,                // Style
                                 SSTEPProduct,             // Product
                                 STEPUnit,                 // Unit
                                 CSTEPContextRef,          // Context (shared: values stay small)
                                 std::shared_ptr<CGeo>,    // Geometry
                                 std::vector<SSTEPValue>,  // List
                                 std::shared_ptr<const CTransform>>; // Transform (held apart: values stay small)

    Payload payload;
    std::string entityName;     // entity of the simple instance that produced the value
    std::uint64_t instance = 0; // the instance whose value this is (references carry theirs)
    std::uint64_t line = 0;     // position of the value's text in the file
    std::uint64_t column = 0;
    int flags = 0;              // FaceOuterBound, SurfaceNormalInward, others 0
    CSTEPContextRef context;    // units under which the value was evaluated (shared)

    static constexpr int FaceOuterBound = 0x1;
    // A sphere whose kernel surface turns its normal to the centre, against
    // the entity's outward one: the face's loops run the other way about it.
    static constexpr int SurfaceNormalInward = 0x2;

    SSTEPValue() = default; // the empty value
    explicit SSTEPValue(std::string text);
    explicit SSTEPValue(const CVertex& point);
    explicit SSTEPValue(const CVektor& vector);
    explicit SSTEPValue(const SSTEPLine& line);
    explicit SSTEPValue(const SSTEPPlacement& placement);
    explicit SSTEPValue(const STEPStyle& style);
    explicit SSTEPValue(SSTEPProduct product);
    explicit SSTEPValue(const STEPUnit& unit);
    explicit SSTEPValue(STEPContext context);
    explicit SSTEPValue(std::shared_ptr<CGeo> geometry);
    explicit SSTEPValue(std::vector<SSTEPValue> list);
    explicit SSTEPValue(const CTransform& transform);

    static SSTEPValue MakeLogical(bool value);
    static SSTEPValue MakeInteger(int value);
    static SSTEPValue MakeReal(double value);
    static SSTEPValue MakeColour(int colour);
    static SSTEPValue MakeEnumeration(int code);

    STEPValueKind Kind() const;
    // Neither Empty nor valueless.
    bool IsPresent() const;
};
