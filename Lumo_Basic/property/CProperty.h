#pragma once
// A value of a geometry object that the view animation can run over time.
//
// The animation clones a property, reads its range and writes interpolated
// values through a type-erased holder. Concrete properties (the renderer's
// morph property) fix their value type and ignore values of any other type.

#include <any>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CProperty {
public:
    CProperty() = default;
    CProperty(const CProperty&) = default;
    CProperty& operator=(const CProperty&) = default;
    virtual ~CProperty();

    // A new property of the same dynamic type addressing the same object; owned by the caller.
    virtual CProperty* Clone() const = 0;
    // Whether the value is derived from others rather than set; no property of ours is.
    virtual bool IsDerived() const;
    // The current value; the base holds none.
    virtual std::any GetValue() const;
    // Whether the value may be animated; every property of ours may.
    virtual bool IsAnimatable() const;
    // Two reserved words for the animation's own use; zero for every property of ours.
    virtual std::pair<uint64_t, uint64_t> GetReserved() const;
    // The range the value runs over. Every concrete property supplies its own;
    // the base answers an empty range at 0.
    virtual double GetMinimum() const;
    virtual double GetMaximum() const;
    // Sets the value; the base throws CPropertyException ("Internal error.").
    virtual void SetValue(const std::any& value);
    // A text describing the value; empty in the base.
    virtual std::string GetText() const;

    // Descriptive fields filled by the creator (the morph property: kind 2,
    // empty texts, number 0, no tags). The animation carries them along.
    int m_kind = 0;
    std::string m_name;
    std::string m_description;
    int m_number = 0;
    std::vector<std::string> m_tags;
};
