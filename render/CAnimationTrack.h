#pragma once
// Timed key values of one animatable property, interpolated linearly
// between neighbouring keys.

#include "Lumo_Basic/property/CProperty.h"

#include <any>
#include <memory>
#include <vector>

class CAnimationTrack {
public:
    // Takes ownership of the property.
    explicit CAnimationTrack(CProperty* property);
    // A deep copy: the property is cloned, the keys copied.
    CAnimationTrack(const CAnimationTrack& other);
    CAnimationTrack& operator=(const CAnimationTrack&) = delete;

    struct SKey {
        std::any value; // a double, or a CVektor, as the property takes
        double time = 0.0;
    };

    // Appends the key (times must be added in ascending order) and returns
    // its index; 0 and nothing added when the property refuses the value.
    int AddKey(const std::any& value, double time);

    // The value at the current time: the segment is the last one whose start
    // the time has reached (the first before it, the last after it, both
    // extrapolated). Empty for fewer than one key, a value kind the track
    // cannot interpolate, or keys of another kind than the property's.
    std::any Evaluate() const;

    CProperty& Property() const { return *m_property; }
    const std::vector<SKey>& Keys() const { return m_keys; }
    double Time() const { return m_time; }
    void SetTime(double time) { m_time = time; }

private:
    std::unique_ptr<CProperty> m_property;
    std::vector<SKey> m_keys;
    double m_time = 0.0;
};
