#include "render/CAnimationTrack.h"

#include "geometry/core/CVertex.h"

#include <cmath>

namespace {

constexpr int kKindDouble = 2;
constexpr int kKindVektor = 5;

// The property kinds carry no value check of their own: every value is taken
// and the kind is enforced when interpolating.
bool Accepts(const CProperty&, const std::any&)
{
    return true;
}

} // namespace

CAnimationTrack::CAnimationTrack(CProperty* property) : m_property(property) {}

CAnimationTrack::CAnimationTrack(const CAnimationTrack& other)
    : m_property(other.m_property ? other.m_property->Clone() : nullptr), m_keys(other.m_keys), m_time(other.m_time)
{
}

int CAnimationTrack::AddKey(const std::any& value, double time)
{
    if (!m_property || !Accepts(*m_property, value))
        return 0;
    m_keys.push_back({value, time});
    return static_cast<int>(m_keys.size()) - 1;
}

std::any CAnimationTrack::Evaluate() const
{
    if (!m_property || m_keys.empty())
        return {};
    if (m_keys.size() == 1)
        return m_keys.front().value;
    size_t k = 0;
    while (k + 2 < m_keys.size() && !(m_time < m_keys[k + 1].time))
        ++k;
    const SKey& a = m_keys[k];
    const SKey& b = m_keys[k + 1];
    const double f = (m_time - a.time) / (b.time - a.time);
    // A key of the wrong kind gives no value: a throw here would leave the
    // timer that drives the animation.
    switch (m_property->m_kind) {
    case kKindDouble: {
        const double* x = std::any_cast<double>(&a.value);
        const double* y = std::any_cast<double>(&b.value);
        if (!x || !y)
            return {};
        return std::lerp(*x, *y, f);
    }
    case kKindVektor: {
        const CVektor* x = std::any_cast<CVektor>(&a.value);
        const CVektor* y = std::any_cast<CVektor>(&b.value);
        if (!x || !y)
            return {};
        return CVektor(std::lerp(x->x, y->x, f), std::lerp(x->y, y->y, f), std::lerp(x->z, y->z, f));
    }
    default:
        return {};
    }
}
