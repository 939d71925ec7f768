/*
 * Carries a colour step by step from an RGB triple up to the geometry it paints. Each handler
 * receives its parameters already evaluated, reads the colour or style found there and returns its
 * own, or the empty value when a needed parameter is absent. The styled item ends the chain: it
 * returns nothing and changes the geometry itself, so its item has to be evaluated first, which
 * its Link arranges.
 */
#pragma once
// STEP entity handlers: presentation styles and colours.

#include "Lumo_Interface/step/STEPItemEntities.h"
#include "Lumo_Interface/step/STEPEntityNames.h"

namespace step_ap242 {

// When several assignments carry a colour the last one wins here, whereas inside each style list
// the first one wins.
class CSTEPEntity_STYLED_ITEM : public CSTEPEntityBase<5, CSTEPEntity_STYLED_ITEM, CSTEPEntity_REPRESENTATION_ITEM> {
public:
    STEP_ENTITY_NAMES(STYLED_ITEM)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
    void Link(std::uint64_t instance, SP21Value& record, SP21Values parameters,
              CSTEPInstanceTable& instances) const override;
};

class CSTEPEntity_PRESENTATION_STYLE_ASSIGNMENT : public CSTEPEntityBase<1, CSTEPEntity_PRESENTATION_STYLE_ASSIGNMENT, CSTEPEntity> {
public:
    STEP_ENTITY_NAMES(PRESENTATION_STYLE_ASSIGNMENT)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

// A style meant for the NEGATIVE side alone is dropped; with any other side value the style passes
// through unchanged.
class CSTEPEntity_SURFACE_STYLE_USAGE : public CSTEPEntityBase<1, CSTEPEntity_SURFACE_STYLE_USAGE, CSTEPEntity> {
public:
    STEP_ENTITY_NAMES(SURFACE_STYLE_USAGE)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

class CSTEPEntity_SURFACE_SIDE_STYLE : public CSTEPEntityBase<1, CSTEPEntity_SURFACE_SIDE_STYLE, CSTEPEntity> {
public:
    STEP_ENTITY_NAMES(SURFACE_SIDE_STYLE)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

class CSTEPEntity_SURFACE_STYLE_FILL_AREA : public CSTEPEntityBase<1, CSTEPEntity_SURFACE_STYLE_FILL_AREA, CSTEPEntity> {
public:
    STEP_ENTITY_NAMES(SURFACE_STYLE_FILL_AREA)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

class CSTEPEntity_FILL_AREA_STYLE : public CSTEPEntityBase<1, CSTEPEntity_FILL_AREA_STYLE, CSTEPEntity> {
public:
    STEP_ENTITY_NAMES(FILL_AREA_STYLE)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

// Sets HasColour beside the colour, so that black (0) stays distinct from a style without colour.
class CSTEPEntity_FILL_AREA_STYLE_COLOUR : public CSTEPEntityBase<1, CSTEPEntity_FILL_AREA_STYLE_COLOUR, CSTEPEntity> {
public:
    STEP_ENTITY_NAMES(FILL_AREA_STYLE_COLOUR)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

class CSTEPEntity_COLOUR : public CSTEPEntityBase<0, CSTEPEntity_COLOUR, CSTEPEntity> {
public:
    STEP_ENTITY_NAMES(COLOUR)
};

class CSTEPEntity_COLOUR_SPECIFICATION : public CSTEPEntityBase<0, CSTEPEntity_COLOUR_SPECIFICATION, CSTEPEntity_COLOUR> {
public:
    STEP_ENTITY_NAMES(COLOUR_SPECIFICATION)
};

// Red goes into the lowest byte: 1.0, 0.5, 0.0 become 255, 127, 0 and pack to 0x007FFF. The name
// in parameter 0 is not needed.
class CSTEPEntity_COLOUR_RGB : public CSTEPEntityBase<1, CSTEPEntity_COLOUR_RGB, CSTEPEntity_COLOUR_SPECIFICATION> {
public:
    STEP_ENTITY_NAMES(COLOUR_RGB)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

} // namespace step_ap242
