#pragma once
// What a cross section needs of the roll position, product and plan that
// hold it. The position installs itself; a section without a host behaves
// as a section outside any plan (the defaults below).

#include <cstdint>

class CQuerschnitt;
struct SToolDimensions;

class ISectionHost {
public:
    virtual ~ISectionHost() = default;

    // The plan's tool dimensions (its own or the built-in ones); null outside a plan.
    virtual const SToolDimensions* GetToolDimensions() const = 0;
    // Whether the plan holds tool dimensions of its own (not the built-in record).
    virtual bool HasOwnToolDimensions() const = 0;
    // Fill factor of rounded squares: the raw material's value.
    virtual double GetEffective() const = 0;
    // Stage index of the product that holds the section; -1 when unknown.
    virtual int GetStageIndex() const = 0;
    // The previous pass's section at the same position index (for the first
    // of a plan's pre-passes its own section), or null.
    virtual const CQuerschnitt* GetPreviousSection() const = 0;

    // The owning product's cached bodies are stale.
    virtual void InvalidateProductBodies() = 0;
    // The groove bodies are stale, and so is the next pass's groove template
    // at this position, which draws this section as its previous pass.
    virtual void InvalidateGrooveBodies() = 0;
    // Hands a change hint of an accepted edit to the plan; productSide tells
    // that the edit concerns the product (the finished product answers such
    // hints itself).
    virtual void NotifyChange(int hint, bool productSide) = 0;
};

// The fill factor without raw material.
inline constexpr double kDefaultEffective = 0.9816825;
