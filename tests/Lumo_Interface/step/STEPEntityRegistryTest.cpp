#include "Lumo_Interface/step/CSTEPEntity.h"
#include "Lumo_Interface/step/CSTEPException.h"
#include "Lumo_Interface/step/STEPEntityRegistry.h"
#include "Lumo_Interface/step/STEPTopologyEntities.h"
#include "Lumo_Interface/step/STEPValueAccessors.h"

#include <gtest/gtest.h>

TEST(STEPEntityRegistry, HandlersByExactName)
{
    const CSTEPEntityRegistry& registry = GetSTEPEntityRegistry();
    // The core table, the two revolution entities, five more curve and
    // surface kinds, the three of assembly placements, four more
    // representation relationships, the two open conics, the definition
    // with associated documents, the mapped item with its map and the solid
    // with voids with its oriented shell.
    EXPECT_EQ(registry.size(), 119u);
    EXPECT_EQ(FindSTEPEntity(registry, "advanced_face"), nullptr);
    EXPECT_EQ(FindSTEPEntity(registry, "LENGTH_UNIT"), nullptr);

    const struct {
        const char* name;
        std::vector<std::string> supertypes;
        int mask;
    } rows[] = {
        {"ADVANCED_FACE", {"FACE_SURFACE"}, 0},
        {"FACE_SURFACE", {"FACE", "GEOMETRIC_REPRESENTATION_ITEM"}, 1},
        {"EDGE_CURVE", {"EDGE", "GEOMETRIC_REPRESENTATION_ITEM"}, 1},
        {"VERTEX_POINT", {"VERTEX", "GEOMETRIC_REPRESENTATION_ITEM"}, 1},
        {"PRODUCT_DEFINITION_SHAPE", {"PROPERTY_DEFINITION"}, 12},
        {"B_SPLINE_SURFACE", {"BOUNDED_SURFACE"}, 3},
        {"GEOMETRIC_REPRESENTATION_CONTEXT", {"REPRESENTATION_CONTEXT"}, 1},
        {"STYLED_ITEM", {"REPRESENTATION_ITEM"}, 5},
        {"REPRESENTATION_ITEM", {}, 0},
        {"__DBG_DUMP_GEO", {}, 5},
        {"REPRESENTATION_RELATIONSHIP", {}, 4},
        {"MECHANICAL_DESIGN_AND_DRAUGHTING_RELATIONSHIP", {"DEFINITIONAL_REPRESENTATION_RELATIONSHIP_WITH_SAME_CONTEXT"}, 4},
    };
    for (const auto& row : rows) {
        const CSTEPEntity* h = FindSTEPEntity(registry, row.name);
        ASSERT_NE(h, nullptr) << row.name;
        EXPECT_EQ(h->name, row.name);
        EXPECT_EQ(h->supertypes, row.supertypes) << row.name;
        EXPECT_EQ(h->hookMask, row.mask) << row.name;
    }
    // Every supertype named is itself a registered entity.
    for (const auto& [name, handler] : registry)
        for (const std::string& super : handler->supertypes)
            EXPECT_NE(FindSTEPEntity(registry, super), nullptr) << name << " -> " << super;
}

TEST(STEPEntityRegistry, RunTimeClassesFollowTheHierarchy)
{
    const CSTEPEntity* face = FindSTEPEntity(GetSTEPEntityRegistry(), "ADVANCED_FACE");
    ASSERT_NE(face, nullptr);
    EXPECT_STREQ(face->GetRuntimeClass()->m_lpszClassName, "CSTEPEntity_ADVANCED_FACE");
    EXPECT_TRUE(face->IsKindOf(step_ap242::CSTEPEntity_FACE::GetThisClass()));
    EXPECT_TRUE(face->IsKindOf(CSTEPEntity::GetThisClass()));
    EXPECT_FALSE(face->IsKindOf(step_ap242::CSTEPEntity_CLOSED_SHELL::GetThisClass()));
    // A class without hooks of its own evaluates to the empty value.
    std::vector<SSTEPValue> none;
    EXPECT_EQ(FindSTEPEntity(GetSTEPEntityRegistry(), "SURFACE")->EvaluateSimple(none).Kind(), STEPValueKind::Empty);
}

TEST(STEPValueAccessors, WrongKindThrowsAtTheValuesPlace)
{
    SSTEPValue integer = SSTEPValue::MakeInteger(4);
    integer.line = 12;
    integer.column = 7;
    try {
        GetReal(integer);
        FAIL();
    } catch (const CSTEPException& e) {
        EXPECT_EQ(e.GetDetail(), "Unexpected value.");
        EXPECT_EQ(e.GetInputLine(), 12u);
        EXPECT_EQ(e.GetInputColumn(), 7u);
        EXPECT_EQ(e.GetFileName(), "");
        EXPECT_STREQ(e.GetSourceFile(), "step_common");
        EXPECT_EQ(e.GetLine(), 311);
    }
    const SSTEPValue& readOnly = integer;
    try {
        GetString(readOnly);
        FAIL();
    } catch (const CSTEPException& e) {
        EXPECT_EQ(e.GetLine(), 300);
    }
    EXPECT_THROW(GetString(SSTEPValue()), CSTEPException);
    EXPECT_THROW(GetColour(integer), CSTEPException); // same payload type, other kind
    EXPECT_EQ(GetInteger(integer), 4);
    GetInteger(integer) = 5;
    EXPECT_EQ(GetInteger(readOnly), 5);

    // "*" evaluates to enumeration 0: present, but no string.
    const SSTEPValue derived = SSTEPValue::MakeEnumeration(0);
    EXPECT_EQ(GetEnumeration(derived), 0);
    EXPECT_THROW(GetString(derived), CSTEPException);
}
