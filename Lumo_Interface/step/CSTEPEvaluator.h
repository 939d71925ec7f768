#pragma once
// Turns the parsed records of a STEP file into its model: checks the
// header, builds the instance table, lets the handlers link the instances,
// finds the root, orders the instances by their depth below it, evaluates
// them deepest first through the handlers registered by entity name,
// applies the merges, placements and copies the handlers asked for, lets the handlers
// finish and returns the root's product.
//
// Every walk is iterative or bounded by the parser's nesting limit, so a
// long chain of references cannot exhaust the stack; a reference cycle ends
// the read with an error. Handlers copy the geometry they are given, so an
// instance listed many times over, at level after level, would multiply
// into more copies than memory holds: the copies of one read are counted
// against a budget that grows with the number of instances.

#include "Lumo_Interface/step/CSTEPEntity.h"
#include "Lumo_Interface/step/CSTEPInstanceTable.h"
#include "Lumo_Interface/step/SP21Header.h"
#include "Lumo_Interface/step/SSTEPProduct.h"
#include "Lumo_Interface/step/SSTEPValue.h"
#include "Lumo_Interface/step/STEPEntityRegistry.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class CGeo;
class CGroupArray;
class CSTEPEntity;
class CTransform;

class CSTEPEvaluator {
public:
    // registry: the handlers to use; null takes the process-wide registry.
    explicit CSTEPEvaluator(const CSTEPEntityRegistry* registry = nullptr);

    // Header checks: fill the header from the header entity of that name.
    void CheckFileDescription(std::span<const SP21Value> parameters);
    void CheckFileName(std::span<const SP21Value> parameters);
    void CheckFileSchema(std::span<const SP21Value> parameters);
    void CheckFileDescription(const std::vector<SP21Value>& parameters) { CheckFileDescription(std::span(parameters)); }
    void CheckFileName(const std::vector<SP21Value>& parameters) { CheckFileName(std::span(parameters)); }
    void CheckFileSchema(const std::vector<SP21Value>& parameters) { CheckFileSchema(std::span(parameters)); }

    // Builds the instance table from the data records (their bodies and
    // pools are taken over) and runs the link pass.
    void BuildTable(std::vector<SP21Record>& records);

    // Evaluates from the root and returns the model.
    SSTEPProduct Generate();

    const SP21Header& GetHeader() const { return m_header; }
    const CSTEPInstanceTable& GetInstances() const { return m_instances; }
    // The evaluated value of an instance; null when there is no such instance.
    const SSTEPValue* FindValue(std::uint64_t number) const;
    // Level of an instance below the root (0); INT_MIN when the root does not reach it.
    int LevelOf(std::uint64_t number) const;

    // Evaluated value of an enumeration text (per-thread table); empty for unknown texts.
    static SSTEPValue EvaluateEnumeration(const std::string& text);

private:
    void CheckReferences(SP21Value& value);
    void LinkValue(std::uint64_t instance, SP21Value& value);
    void LinkComplexInstance(std::uint64_t instance, SP21Value& value);
    // The product definitions no other one relates to itself (or the
    // lowest shape definition representation of a file without them).
    std::vector<std::size_t> FindRoots() const;
    void ComputeLevels(const std::vector<std::size_t>& roots);
    // The model the roots make: the one product with geometry, or a group
    // of every such product's group.
    SSTEPProduct RootProducts(const std::vector<std::size_t>& roots);
    void EvaluateAll();
    void EvaluateInstance(std::size_t slot);
    // The handler of a simple instance not yet evaluated; null for any other.
    const CSTEPEntity* BatchHandler(std::size_t slot) const;
    // Simple instances of one level with handlers, in order, evaluated as
    // if one after another; the handlers that allow it run in parallel.
    void EvaluateBatch(const std::vector<std::size_t>& slots);
    // The instance number and default name on an instance's new value.
    void StampInstance(std::size_t slot);
    SSTEPValue EvaluateValue(const SP21Value& value);
    // Position and units of the record on its evaluated value.
    void StampValue(const SP21Value& value, SSTEPValue& result) const;
    SSTEPValue EvaluateSimpleInstance(const SP21Value& typed);
    SSTEPValue EvaluateComplexInstance(const SP21Value& complex);
    const CSTEPEntity* ChooseComplexPart(const std::vector<std::string>& names) const;
    void MergeInheritedParameters(STEPComplexParts& parts, const CSTEPEntity& chosen) const;
    void MergeGeometry(std::size_t a, std::size_t b);
    // Adds the copy to the group, less the faces whose marks are held
    // already (nothing when no face is left); the copy's marks join the held
    // ones. Returns how many held faces the copy repeated.
    static std::size_t AddNewFaces(CGroupArray& group, std::unique_ptr<CGeo> copy,
                                   std::unordered_set<std::uint64_t>& held);
    void ApplyMergePairs();
    void ApplyPlacements();
    // The name of the product each shape representation shapes, by slot.
    std::unordered_map<std::size_t, std::string> ProductNamesOfRepresentations() const;
    void PlaceCopy(std::size_t assembly, std::size_t component, const CTransform& motion, const std::string& name);
    static void CollapseSingleGroups(CGroupArray& group);
    void FinishInstance(std::size_t slot);
    const CSTEPEntity* Handler(const std::string& name) const;
    void ChargeCopies(const std::vector<SSTEPValue>& values, const SP21Value& at);
    void ChargeCopies(const CGeo& geometry, const SP21Value& at);
    void ChargeCopies(const CGeo& geometry, const SP21Value& at, std::uint64_t& budget);

    SP21Header m_header;
    CSTEPInstanceTable m_instances;
    std::vector<SSTEPValue> m_values; // by slot of m_instances
    const CSTEPEntityRegistry* m_registry;
    std::vector<int> m_levels;        // by slot
    int m_minLevel = INT_MAX;
    int m_maxLevel = INT_MIN;
    // Entities that handlers and merges may still copy in this read.
    std::uint64_t m_copyBudget = UINT64_MAX;
    // Entities that placements of components in assemblies may still copy.
    std::uint64_t m_placedCopyBudget = UINT64_MAX;
};
