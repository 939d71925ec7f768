/*
 * Builds the table that leads from a STEP entity name to the handler object that evaluates it.
 * RegisterSTEPEntities enters one shared prototype per handler class, and GetSTEPEntityRegistry
 * does this once, on first use, and then hands out the same read-only table. FindSTEPEntity looks
 * a name up and answers null for one that has no entry. The table holds plain pointers to
 * function-local statics, so neither it nor its callers own or delete a handler.
 */
#include "Lumo_Interface/step/STEPEntityRegistry.h"

#include "Lumo_Interface/step/STEPCurveEntities.h"
#include "Lumo_Interface/step/STEPItemEntities.h"
#include "Lumo_Interface/step/STEPLoopEntities.h"
#include "Lumo_Interface/step/STEPPointEntities.h"
#include "Lumo_Interface/step/STEPProductEntities.h"
#include "Lumo_Interface/step/STEPRelationshipEntities.h"
#include "Lumo_Interface/step/STEPStyleEntities.h"
#include "Lumo_Interface/step/STEPSurfaceEntities.h"
#include "Lumo_Interface/step/STEPTopologyEntities.h"
#include "Lumo_Interface/step/STEPUnitEntities.h"

using namespace step_ap242;

namespace {

// One prototype per class, made on the first registration.
template <class T>
void Register(CSTEPEntityRegistry& registry)
{
    // A static in a template function exists once per T, so registering into a second registry
    // stores the same pointer again. The object is const and shared by all instances of its entity
    // in a file, so a handler can't keep state from one evaluation to the next.
    static const T prototype;
    // Assignment through the index replaces an entry of the same name, so a repeated registration
    // does no harm and the last one wins.
    registry[prototype.name] = &prototype;
}

} // namespace

// A handler class takes part in lookups by name through its line here; a new one needs its own
// Register call. The order of the calls doesn't matter as long as the names differ.
void RegisterSTEPEntities(CSTEPEntityRegistry& registry)
{
    Register<CSTEPEntity_PROPERTY_DEFINITION>(registry);
    Register<CSTEPEntity_PROPERTY_DEFINITION_REPRESENTATION>(registry);
    Register<CSTEPEntity_REPRESENTATION>(registry);
    // Supertypes such as this one rarely stand alone in a file, but their names do occur as parts
    // of complex instances.
    Register<CSTEPEntity_REPRESENTATION_ITEM>(registry);
    Register<CSTEPEntity_GEOMETRIC_REPRESENTATION_ITEM>(registry);
    Register<CSTEPEntity_TOPOLOGICAL_REPRESENTATION_ITEM>(registry);
    Register<CSTEPEntity_SOLID_MODEL>(registry);
    Register<CSTEPEntity_PRODUCT_DEFINITION>(registry);
    Register<CSTEPEntity_PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS>(registry);
    Register<CSTEPEntity_PRODUCT_DEFINITION_SHAPE>(registry);
    Register<CSTEPEntity_PRODUCT_DEFINITION_FORMATION>(registry);
    Register<CSTEPEntity_PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE>(registry);
    Register<CSTEPEntity_PRODUCT>(registry);
    Register<CSTEPEntity_APPLICATION_CONTEXT_ELEMENT>(registry);
    Register<CSTEPEntity_PRODUCT_DEFINITION_CONTEXT>(registry);
    Register<CSTEPEntity_APPLICATION_CONTEXT>(registry);
    Register<CSTEPEntity_SHAPE_DEFINITION_REPRESENTATION>(registry);
    Register<CSTEPEntity_SHAPE_REPRESENTATION>(registry);
    Register<CSTEPEntity_MANIFOLD_SURFACE_SHAPE_REPRESENTATION>(registry);
    Register<CSTEPEntity_ADVANCED_BREP_SHAPE_REPRESENTATION>(registry);
    Register<CSTEPEntity_SHELL_BASED_SURFACE_MODEL>(registry);
    Register<CSTEPEntity_CONNECTED_FACE_SET>(registry);
    Register<CSTEPEntity_OPEN_SHELL>(registry);
    Register<CSTEPEntity_CLOSED_SHELL>(registry);
    Register<CSTEPEntity_MANIFOLD_SOLID_BREP>(registry);
    Register<CSTEPEntity_ORIENTED_CLOSED_SHELL>(registry);
    Register<CSTEPEntity_BREP_WITH_VOIDS>(registry);
    Register<CSTEPEntity_FACE>(registry);
    Register<CSTEPEntity_FACE_SURFACE>(registry);
    Register<CSTEPEntity_ADVANCED_FACE>(registry);
    Register<CSTEPEntity_SURFACE>(registry);
    Register<CSTEPEntity_BOUNDED_SURFACE>(registry);
    // A rational surface with knots is put together by this handler's EvaluateComplex, which finds
    // the knots and weights parts by name.
    Register<CSTEPEntity_B_SPLINE_SURFACE>(registry);
    Register<CSTEPEntity_B_SPLINE_SURFACE_WITH_KNOTS>(registry);
    Register<CSTEPEntity_RATIONAL_B_SPLINE_SURFACE>(registry);
    Register<CSTEPEntity_UNIFORM_SURFACE>(registry);
    Register<CSTEPEntity_SWEPT_SURFACE>(registry);
    Register<CSTEPEntity_SURFACE_OF_LINEAR_EXTRUSION>(registry);
    Register<CSTEPEntity_ELEMENTARY_SURFACE>(registry);
    Register<CSTEPEntity_PLANE>(registry);
    Register<CSTEPEntity_CYLINDRICAL_SURFACE>(registry);
    Register<CSTEPEntity_SPHERICAL_SURFACE>(registry);
    Register<CSTEPEntity_CONICAL_SURFACE>(registry);
    Register<CSTEPEntity_TOROIDAL_SURFACE>(registry);
    Register<CSTEPEntity_DEGENERATE_TOROIDAL_SURFACE>(registry);
    Register<CSTEPEntity_FACE_BOUND>(registry);
    Register<CSTEPEntity_FACE_OUTER_BOUND>(registry);
    Register<CSTEPEntity_LOOP>(registry);
    Register<CSTEPEntity_PATH>(registry);
    Register<CSTEPEntity_EDGE_LOOP>(registry);
    Register<CSTEPEntity_EDGE>(registry);
    Register<CSTEPEntity_ORIENTED_EDGE>(registry);
    Register<CSTEPEntity_EDGE_CURVE>(registry);
    Register<CSTEPEntity_CURVE>(registry);
    Register<CSTEPEntity_SURFACE_CURVE>(registry);
    Register<CSTEPEntity_SEAM_CURVE>(registry);
    Register<CSTEPEntity_BOUNDED_CURVE>(registry);
    Register<CSTEPEntity_B_SPLINE_CURVE>(registry);
    // Declares no evaluation of its own beside B_SPLINE_CURVE, whose uniform knots it keeps.
    Register<CSTEPEntity_UNIFORM_CURVE>(registry);
    Register<CSTEPEntity_B_SPLINE_CURVE_WITH_KNOTS>(registry);
    Register<CSTEPEntity_RATIONAL_B_SPLINE_CURVE>(registry);
    Register<CSTEPEntity_LINE>(registry);
    Register<CSTEPEntity_CONIC>(registry);
    // The four conics evaluate to spline curves in model space, while LINE above stays a point and
    // a direction.
    Register<CSTEPEntity_CIRCLE>(registry);
    Register<CSTEPEntity_ELLIPSE>(registry);
    Register<CSTEPEntity_HYPERBOLA>(registry);
    Register<CSTEPEntity_PARABOLA>(registry);
    Register<CSTEPEntity_PLACEMENT>(registry);
    Register<CSTEPEntity_AXIS2_PLACEMENT_3D>(registry);
    Register<CSTEPEntity_POINT>(registry);
    Register<CSTEPEntity_CARTESIAN_POINT>(registry);
    Register<CSTEPEntity_VERTEX>(registry);
    Register<CSTEPEntity_VERTEX_POINT>(registry);
    Register<CSTEPEntity_DIRECTION>(registry);
    Register<CSTEPEntity_VECTOR>(registry);
    // From here to COLOUR_RGB the entities refer to one another in a chain, from the styled item
    // through its surface style and fill area to the colour. A missing link would cut the item off
    // from its colour.
    Register<CSTEPEntity_STYLED_ITEM>(registry);
    Register<CSTEPEntity_PRESENTATION_STYLE_ASSIGNMENT>(registry);
    Register<CSTEPEntity_SURFACE_STYLE_USAGE>(registry);
    Register<CSTEPEntity_SURFACE_SIDE_STYLE>(registry);
    Register<CSTEPEntity_SURFACE_STYLE_FILL_AREA>(registry);
    Register<CSTEPEntity_FILL_AREA_STYLE>(registry);
    Register<CSTEPEntity_FILL_AREA_STYLE_COLOUR>(registry);
    Register<CSTEPEntity_COLOUR>(registry);
    Register<CSTEPEntity_COLOUR_SPECIFICATION>(registry);
    Register<CSTEPEntity_COLOUR_RGB>(registry);
    // Files usually join the geometric, uncertainty and unit contexts in one complex instance, so
    // these names mostly appear together as its parts.
    Register<CSTEPEntity_REPRESENTATION_CONTEXT>(registry);
    Register<CSTEPEntity_GEOMETRIC_REPRESENTATION_CONTEXT>(registry);
    Register<CSTEPEntity_GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT>(registry);
    Register<CSTEPEntity_GLOBAL_UNIT_ASSIGNED_CONTEXT>(registry);
    Register<CSTEPEntity_NAMED_UNIT>(registry);
    Register<CSTEPEntity_PLANE_ANGLE_UNIT>(registry);
    Register<CSTEPEntity_SOLID_ANGLE_UNIT>(registry);
    Register<CSTEPEntity_SI_UNIT>(registry);
    // A unit defined by a factor on another one: an inch, for example, refers to a length measure
    // of 25.4 with the millimetre as its unit.
    Register<CSTEPEntity_CONVERSION_BASED_UNIT>(registry);
    Register<CSTEPEntity_MEASURE_WITH_UNIT>(registry);
    Register<CSTEPEntity_LENGTH_MEASURE_WITH_UNIT>(registry);
    Register<CSTEPEntity_PLANE_ANGLE_MEASURE_WITH_UNIT>(registry);
    Register<CSTEPEntity_PLANE_ANGLE_MEASURE>(registry);
    Register<CSTEPEntity_LENGTH_MEASURE>(registry);
    Register<CSTEPEntity_UNCERTAINTY_MEASURE_WITH_UNIT>(registry);
    Register<CSTEPEntity_REPRESENTATION_RELATIONSHIP>(registry);
    Register<CSTEPEntity_SHAPE_REPRESENTATION_RELATIONSHIP>(registry);
    Register<CSTEPEntity_DEFINITIONAL_REPRESENTATION_RELATIONSHIP>(registry);
    Register<CSTEPEntity_DEFINITIONAL_REPRESENTATION_RELATIONSHIP_WITH_SAME_CONTEXT>(registry);
    Register<CSTEPEntity_MECHANICAL_DESIGN_AND_DRAUGHTING_RELATIONSHIP>(registry);
    Register<CSTEPEntity_CONSTRUCTIVE_GEOMETRY_REPRESENTATION_RELATIONSHIP>(registry);
    // Places a component in an assembly; the transformation it names is usually an
    // ITEM_DEFINED_TRANSFORMATION, which gives a pair of placements.
    Register<CSTEPEntity_REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION>(registry);
    Register<CSTEPEntity_ITEM_DEFINED_TRANSFORMATION>(registry);
    Register<CSTEPEntity_REPRESENTATION_MAP>(registry);
    // The other way to place a shape: the item refers to a REPRESENTATION_MAP and a target, so one
    // representation can be used several times.
    Register<CSTEPEntity_MAPPED_ITEM>(registry);
    Register<CSTEPEntity_CARTESIAN_TRANSFORMATION_OPERATOR_3D>(registry);
    Register<CSTEPEntity___DBG_DUMP_GEO>(registry);
    // Beyond the core table: surfaces of revolution and their axes.
    Register<CSTEPEntity_AXIS1_PLACEMENT>(registry);
    // Needs AXIS1_PLACEMENT above, which supplies the axis as a line value.
    Register<CSTEPEntity_SURFACE_OF_REVOLUTION>(registry);
    // Other systems' curve and surface kinds that the handlers above read
    // as they stand: without them a curved edge became its chord, a face
    // lost its surface.
    Register<CSTEPEntity_INTERSECTION_CURVE>(registry);
    Register<CSTEPEntity_QUASI_UNIFORM_CURVE>(registry);
    // Unlike the quasi-uniform curve, this handler replaces the uniform knots by breaks repeated
    // degree times, where the point count allows it.
    Register<CSTEPEntity_BEZIER_CURVE>(registry);
    Register<CSTEPEntity_QUASI_UNIFORM_SURFACE>(registry);
    Register<CSTEPEntity_BEZIER_SURFACE>(registry);
}

const CSTEPEntityRegistry& GetSTEPEntityRegistry()
{
    // The lambda fills a local table so that the static itself can be const. C++ runs the
    // initialiser once even when several threads arrive together. The prototypes are complete
    // before the table is, so at exit the table is destroyed before the handlers it points to.
    static const CSTEPEntityRegistry registry = [] {
        CSTEPEntityRegistry r;
        RegisterSTEPEntities(r);
        return r;
    }();
    return registry;
}

const CSTEPEntity* FindSTEPEntity(const CSTEPEntityRegistry& registry, const std::string& name)
{
    // Uses find because the index operator would insert an empty entry for an unknown name and
    // can't be called on a const table. Callers must test for null before evaluating.
    const auto it = registry.find(name);
    return it == registry.end() ? nullptr : it->second;
}
