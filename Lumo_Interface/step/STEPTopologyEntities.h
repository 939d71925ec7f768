#pragma once
// STEP entity handlers: shells, solids and faces.

#include "Lumo_Interface/step/STEPItemEntities.h"
#include "Lumo_Interface/step/STEPEntityNames.h"

namespace step_ap242 {

class CSTEPEntity_SOLID_MODEL : public CSTEPEntityBase<0, CSTEPEntity_SOLID_MODEL, CSTEPEntity_GEOMETRIC_REPRESENTATION_ITEM> {
public:
    STEP_ENTITY_NAMES(SOLID_MODEL)
};

class CSTEPEntity_SHELL_BASED_SURFACE_MODEL : public CSTEPEntityBase<1, CSTEPEntity_SHELL_BASED_SURFACE_MODEL, CSTEPEntity_GEOMETRIC_REPRESENTATION_ITEM> {
public:
    STEP_ENTITY_NAMES(SHELL_BASED_SURFACE_MODEL)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

class CSTEPEntity_CONNECTED_FACE_SET : public CSTEPEntityBase<1, CSTEPEntity_CONNECTED_FACE_SET, CSTEPEntity_TOPOLOGICAL_REPRESENTATION_ITEM> {
public:
    STEP_ENTITY_NAMES(CONNECTED_FACE_SET)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

class CSTEPEntity_OPEN_SHELL : public CSTEPEntityBase<0, CSTEPEntity_OPEN_SHELL, CSTEPEntity_CONNECTED_FACE_SET> {
public:
    STEP_ENTITY_NAMES(OPEN_SHELL)
};

class CSTEPEntity_CLOSED_SHELL : public CSTEPEntityBase<0, CSTEPEntity_CLOSED_SHELL, CSTEPEntity_CONNECTED_FACE_SET> {
public:
    STEP_ENTITY_NAMES(CLOSED_SHELL)
};

class CSTEPEntity_MANIFOLD_SOLID_BREP : public CSTEPEntityBase<1, CSTEPEntity_MANIFOLD_SOLID_BREP, CSTEPEntity_SOLID_MODEL> {
public:
    STEP_ENTITY_NAMES(MANIFOLD_SOLID_BREP)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

// A closed shell used the other way round: a void's shell, whose faces
// look into the void.
class CSTEPEntity_ORIENTED_CLOSED_SHELL
    : public CSTEPEntityBase<1, CSTEPEntity_ORIENTED_CLOSED_SHELL, CSTEPEntity_CLOSED_SHELL> {
public:
    STEP_ENTITY_NAMES(ORIENTED_CLOSED_SHELL)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

// A solid with cavities: its outer shell and the shells of its voids, all
// faces of one solid.
class CSTEPEntity_BREP_WITH_VOIDS : public CSTEPEntityBase<1, CSTEPEntity_BREP_WITH_VOIDS, CSTEPEntity_MANIFOLD_SOLID_BREP> {
public:
    STEP_ENTITY_NAMES(BREP_WITH_VOIDS)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

class CSTEPEntity_FACE : public CSTEPEntityBase<0, CSTEPEntity_FACE, CSTEPEntity_TOPOLOGICAL_REPRESENTATION_ITEM> {
public:
    STEP_ENTITY_NAMES(FACE)
};

class CSTEPEntity_FACE_SURFACE : public CSTEPEntityBase<1, CSTEPEntity_FACE_SURFACE, CSTEPEntity_FACE> {
public:
    STEP_ENTITY_NAMES(FACE_SURFACE)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
    // Bounding and trimming one face needs nothing of another face, and
    // takes most of the time of reading a file.
    bool EvaluatesConcurrently() const override { return true; }
    bool EvaluatesAtLength() const override { return true; }
    static constexpr const char* FurtherSupertypes = "GEOMETRIC_REPRESENTATION_ITEM";
};

class CSTEPEntity_ADVANCED_FACE : public CSTEPEntityBase<0, CSTEPEntity_ADVANCED_FACE, CSTEPEntity_FACE_SURFACE> {
public:
    STEP_ENTITY_NAMES(ADVANCED_FACE)
};

} // namespace step_ap242
