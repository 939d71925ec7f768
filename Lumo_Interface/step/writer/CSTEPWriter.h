#pragma once
// The state of one STEP export: the instance counter, the record builder and
// the writers of every entity the export produces (header, units and
// contexts, styles, product chain, bodies as shells of faces with their
// topology, B-spline surfaces and curves).
//
// Nothing is written while the records are decided: every writer appends
// records to the current section in memory, and WriteText turns both
// sections into the file text in one pass at the end. Each writer takes the
// number of a record from the counter right before it builds that record and
// returns the number of the last record it wrote, so records only ever refer
// to smaller numbers.

#include "Lumo_Interface/step/SP21Record.h"
#include "Lumo_Interface/step/SP21Value.h"
#include "Lumo_Interface/step/STEPStyle.h"

#include "geometry/core/CVertex.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class CCnurb;
class CGeo;
class CGeoPlane;
class CNurbsSurf;
class CP21Writer;
class CSurface;
class CEdge;
struct SP21Header;
struct SSTEPProduct;

// A list value holding one reference: a set or list attribute with a single member.
SP21Value ReferenceList(std::uint64_t number);

class CSTEPWriter {
public:
    // The schema every written file names.
    static constexpr const char* kSchema = "AUTOMOTIVE_DESIGN { 1 0 10303 214 2 1 1 }";
    // Tolerance of the model-space curves written for trim loops.
    static constexpr double kLoopCurveTolerance = 0.1;

    CSTEPWriter(const SP21Header* header, const SSTEPProduct* model, SP21Sections& sections);
    CSTEPWriter(const CSTEPWriter&) = delete;
    CSTEPWriter& operator=(const CSTEPWriter&) = delete;

    // ---- core ---------------------------------------------------------------------------
    // n = nextInstance, then the counter moves on.
    std::uint64_t TakeNumber() { return nextInstance++; }

    // Appends one instance record. Arguments become values by their type:
    // text -> string, int -> integer, double -> real, std::uint64_t ->
    // reference, SP21Value -> itself, vector of values -> list. An empty
    // keyword makes a complex instance whose arguments are its parts.
    template <class... Args>
    void AddInstance(std::uint64_t number, std::string_view keyword, Args&&... args)
    {
        std::vector<SP21Value> attributes;
        attributes.reserve(sizeof...(Args));
        (attributes.push_back(ToValue(std::forward<Args>(args))), ...);
        AddInstanceRecord(number, keyword, std::move(attributes));
    }
    void AddHeaderEntity(std::string keyword, std::vector<SP21Value> parameters);

    std::uint64_t WriteCartesianPoint(const CVertex& p);
    // Normalised (a vector shorter than 1e-20 is written as it is).
    std::uint64_t WriteDirection(const CVektor& v);

    void WriteHeaderSection();
    // Points the builder at the data section and appends the whole of it.
    void WriteDataSection();
    // Both sections as file text (CR LF line ends).
    void WriteText(CP21Writer& out) const;

    // ---- units, contexts and styles ----------------------------------------------------
    std::uint64_t WriteGeometricContext();
    std::uint64_t WriteLengthUnit();
    std::uint64_t WritePlaneAngleUnit();
    std::uint64_t WriteSolidAngleUnit();
    std::uint64_t WriteUncertainty(std::uint64_t lengthUnit);
    std::uint64_t WriteStyledItem(std::uint64_t item, const STEPStyle& style);
    std::uint64_t WriteSurfaceStyleUsage(const STEPStyle& style);
    std::uint64_t WriteFillAreaColour(const STEPStyle& style);

    // ---- product structure ------------------------------------------------------------
    // The five product records; the number of the PRODUCT_DEFINITION.
    std::uint64_t WriteProductChain();

    // ---- vertices and planes ------------------------------------------------------------
    std::uint64_t WriteVertexPoint(const CVertex& p);
    // reference null: the placement's ref_direction is left out ($).
    std::uint64_t WritePlane(const CGeoPlane& plane, const CVektor* reference);

    // ---- bodies as shells of faces with shared edges --------------------------------------
    struct SShellRecord {
        std::uint64_t shell = 0;
        bool closed = false; // a CLOSED_SHELL, else an OPEN_SHELL
    };
    // One shell per connected set of the surfaces' faces; unwritten counts
    // the surfaces of a kind without writer, which stay out.
    std::vector<SShellRecord> WriteBody(const std::vector<const CSurface*>& surfaces, int& unwritten);
    // PLANE or B-spline surface; 0 for a kind without writer.
    std::uint64_t WriteSurfaceGeometry(const CSurface& surface);
    // One polynomial Bezier segment as a B-spline curve over [0, 1].
    std::uint64_t WriteBezierEdgeCurve(const std::vector<CVertex>& points);

    // ---- B-splines ------------------------------------------------------------------------
    std::uint64_t WriteBSplineSurface(const CNurbsSurf& surface);
    std::uint64_t WriteBSplineCurve(const CCnurb& curve);

    // ---- state ----------------------------------------------------------------------------
    const SP21Header* header = nullptr;
    const SSTEPProduct* model = nullptr;
    std::vector<SP21Record>* section = nullptr;
    std::uint64_t nextInstance = 1;
    std::uint64_t applicationContext = 0;
    std::uint64_t representationContext = 0;
    std::vector<std::uint64_t> styledItems;

private:
    static SP21Value ToValue(SP21Value value) { return value; }
    static SP21Value ToValue(std::vector<SP21Value> list) { return SP21Value(std::move(list)); }
    static SP21Value ToValue(const char* text) { return SP21Value::MakeString(text); }
    static SP21Value ToValue(std::string text) { return SP21Value::MakeString(std::move(text)); }
    template <class T>
        requires std::is_arithmetic_v<std::remove_cvref_t<T>>
    static SP21Value ToValue(T number)
    {
        using N = std::remove_cvref_t<T>;
        static_assert(std::is_same_v<N, int> || std::is_same_v<N, double> || std::is_same_v<N, std::uint64_t>,
                      "attributes are int, double or an instance number");
        return SP21Value(number);
    }

    void AddInstanceRecord(std::uint64_t number, std::string_view keyword, std::vector<SP21Value> attributes);
    // The style of an entity whose colour word carries a colour of its own.
    void StyleIfColoured(const CGeo& entity, std::uint64_t item);
    SP21Sections& m_sections;
};
