// Morph keys of meshes and the property animation that moves them: no GL.

#include "geometry/core/CVertex.h"
#include "geometry/mesh/CTrirep.h"
#include "render/CAnimation.h"
#include "render/CMorphAttachment.h"
#include "render/CMorphProperty.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A square of two triangles at height z.
std::unique_ptr<CTrirep> Square(double z)
{
    // Both facets start at a, so a key made from this mesh has six corner records in the order a,
    // b, c, a, c, d. The tests rely on it: record 1 is b and record 5 is d.
    auto mesh = std::make_unique<CTrirep>();
    const CVertex a(0, 0, z), b(1, 0, z), c(1, 1, z), d(0, 1, z);
    mesh->AddFacet(a, b, c, CVektor(0, 0, 1));
    mesh->AddFacet(a, c, d, CVektor(0, 0, 1));
    return mesh;
}

// A property of kind 2 (double) or 5 (vector) that keeps what it is given.
class CStoredProperty : public CProperty {
public:
    // The kind tells the track how to interpolate. SetValue does not check it, so a test can store
    // a value of any type.
    explicit CStoredProperty(int kind) { m_kind = kind; }
    CProperty* Clone() const override { return new CStoredProperty(*this); }
    std::any GetValue() const override { return value; }
    void SetValue(const std::any& v) override { value = v; }
    // Empty until the first SetValue, which lets a test tell "not set" from "set to zero".
    std::any value;
};

double AsDouble(const std::any& v)
{
    // any_cast throws unless the content is exactly a double, so an int or an empty value fails
    // the test instead of being converted.
    return std::any_cast<double>(v);
}

} // namespace

TEST(MorphKeys, KeysCopyEveryCornerAndCloneWithoutTheirBuffers)
{
    auto mesh = Square(0);
    CMorphAttachment* morph = GetOrCreateMorphAttachment(*mesh);
    EXPECT_EQ(morph, FindMorphAttachment(*mesh));
    EXPECT_EQ(morph->CurrentValue(), 0.0);
    // The mesh passed here is a temporary that is gone after this statement, so the key has to
    // hold copies of its corners. The result is the index of the new key.
    EXPECT_EQ(morph->AddKey(*Square(5), 0.0), 0);
    EXPECT_EQ(morph->AddKey(*mesh, 1.0), 1);
    ASSERT_EQ(morph->Keys()[0].records.size(), 6u);
    // Corner b of the square at height 5. Positions carry 1 in the fourth component and normals 0.
    EXPECT_EQ(morph->Keys()[0].records[1].position, (std::array<float, 4>{1, 0, 5, 1}));
    EXPECT_EQ(morph->Keys()[0].records[1].normal, (std::array<float, 4>{0, 0, 1, 0}));
    morph->SetCurrentValue(0.25);

    std::unique_ptr<CGeo> clone(mesh->Clone());
    const CMorphAttachment* copy = FindMorphAttachment(*clone);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, morph);
    ASSERT_EQ(copy->Keys().size(), 2u);
    EXPECT_EQ(copy->Keys()[0].records[5].position, morph->Keys()[0].records[5].position);
    EXPECT_EQ(copy->Keys()[1].value, 1.0);
    EXPECT_EQ(copy->Keys()[0].buffer, nullptr);
    EXPECT_EQ(copy->CurrentValue(), 0.25);
}

TEST(MorphKeys, TheBlendedPairIsTheOneAroundTheCurrentValue)
{
    auto mesh = Square(0);
    CMorphAttachment* morph = GetOrCreateMorphAttachment(*mesh);
    int first = -1;
    float position = 0;
    // With no keys there is no pair, and the two outputs must not be used.
    EXPECT_FALSE(morph->BlendPair(first, position)) << "no keys";
    for (double v : {0.0, 1.0, 3.0})
        morph->AddKey(*mesh, v);
    // With keys at 0, 1 and 3, the value 2 lies in the pair starting at index 1, at (2 - 1) / (3 -
    // 1) = 0.5. A value on a key opens the pair that starts there, except on the last key, which
    // ends the last pair at position 1.
    const struct {
        double value;
        int first;
        float position;
    } cases[] = {
        {0.0, 0, 0.f}, {0.5, 0, 0.5f}, {1.0, 1, 0.f}, {2.0, 1, 0.5f}, {3.0, 1, 1.f},
        {4.0, 1, 1.5f}, // beyond the last key: the last pair, extrapolated
        {-1.0, 0, 0.f}, // below the first key: the first key (a negative position turns morphing off)
    };
    for (const auto& c : cases) {
        morph->SetCurrentValue(c.value);
        ASSERT_TRUE(morph->BlendPair(first, position));
        EXPECT_EQ(first, c.first) << c.value;
        EXPECT_FLOAT_EQ(position, c.position) << c.value;
    }
}

TEST(MorphProperty, ReadsAndWritesTheMeshsCurrentValueWhileTheMeshLives)
{
    auto mesh = Square(0);
    CMorphAttachment* morph = GetOrCreateMorphAttachment(*mesh);
    morph->AddKey(*mesh, 0.0);
    morph->AddKey(*mesh, 0.75);
    // The property is given the mesh's UID and not a pointer, which is what lets it outlive the
    // mesh.
    std::unique_ptr<CMorphProperty> property(CreateMorphProperty(mesh->GetUID()));
    EXPECT_EQ(property->m_kind, 2);
    EXPECT_EQ(property->GetMinimum(), 0.0);
    EXPECT_EQ(property->GetMaximum(), 0.75);

    property->SetValue(std::any(0.5));
    EXPECT_EQ(morph->CurrentValue(), 0.5);
    EXPECT_EQ(AsDouble(property->GetValue()), 0.5);
    // The int would have moved the value to 1 had it been converted.
    property->SetValue(std::any(1));
    property->SetValue(std::any(0.5f));
    EXPECT_EQ(morph->CurrentValue(), 0.5) << "only doubles are taken";

    std::unique_ptr<CProperty> clone(property->Clone());
    EXPECT_EQ(AsDouble(clone->GetValue()), 0.5);

    // Once the mesh is gone, reads fall back to 0 and a write has to pass without effect.
    mesh.reset();
    EXPECT_EQ(AsDouble(property->GetValue()), 0.0);
    EXPECT_EQ(property->GetMaximum(), 0.0);
    property->SetValue(std::any(0.25)); // nothing to write to
}

TEST(AnimationTrack, InterpolatesLinearlyWithinTheSegmentOfTheTime)
{
    CAnimationTrack track(new CStoredProperty(2));
    EXPECT_EQ(track.AddKey(std::any(0.0), 0.0), 0);
    EXPECT_EQ(track.AddKey(std::any(10.0), 1.0), 1);
    EXPECT_EQ(track.AddKey(std::any(30.0), 3.0), 2);
    // Time 2 lies between the keys at 1 and 3, so the value is 10 + 0.5 * (30 - 10) = 20. At time
    // 4 the same segment gives 10 + 1.5 * 20 = 40. Unlike a morph's BlendPair, a track also
    // extrapolates before its first key.
    const struct {
        double time;
        double value;
    } cases[] = {
        {0.5, 5.0}, {1.0, 10.0}, {2.0, 20.0}, {3.0, 30.0},
        {4.0, 40.0},  // the last segment goes on
        {-1.0, -10.0} // and the first one reaches back
    };
    for (const auto& c : cases) {
        track.SetTime(c.time);
        EXPECT_DOUBLE_EQ(AsDouble(track.Evaluate()), c.value) << c.time;
    }
}

TEST(AnimationTrack, VectorsInterpolateByComponentAndWrongKindsGiveNoValue)
{
    CAnimationTrack vectors(new CStoredProperty(5));
    vectors.AddKey(std::any(CVektor(0, 10, -4)), 0.0);
    vectors.AddKey(std::any(CVektor(4, 10, 4)), 2.0);
    // Time 0.5 is a quarter of the way to 2, so x is 0.25 * 4 = 1 and z is -4 + 0.25 * 8 = -2.
    vectors.SetTime(0.5);
    const CVektor v = std::any_cast<CVektor>(vectors.Evaluate());
    EXPECT_DOUBLE_EQ(v.x, 1.0);
    EXPECT_DOUBLE_EQ(v.y, 10.0);
    EXPECT_DOUBLE_EQ(v.z, -2.0);

    CAnimationTrack mixed(new CStoredProperty(2));
    mixed.AddKey(std::any(0.0), 0.0);
    mixed.AddKey(std::any(1), 1.0); // an int where a double belongs
    mixed.SetTime(0.5);
    EXPECT_FALSE(mixed.Evaluate().has_value());

    // Both keys hold doubles here, so the unknown kind alone makes the result empty.
    CAnimationTrack unknown(new CStoredProperty(7));
    unknown.AddKey(std::any(0.0), 0.0);
    unknown.AddKey(std::any(1.0), 1.0);
    EXPECT_FALSE(unknown.Evaluate().has_value());
}

TEST(Animation, EveryTrackStopsAtItsLastKeyAndSetsItsProperty)
{
    // The raw pointer is kept to show below that the animation works on another object.
    auto* longer = new CStoredProperty(2);
    CAnimationTrack a(longer);
    a.AddKey(std::any(0.0), 0.0);
    a.AddKey(std::any(10.0), 2.0);
    CAnimation animation;
    animation.AddTrack(a);
    auto* mixed = new CStoredProperty(2);
    CAnimationTrack b(mixed);
    b.AddKey(std::any(0.0), 0.0);
    b.AddKey(std::any(1), 1.0);
    animation.AddTrack(b);

    animation.SetTime(0.5);
    // AddTrack copied the track and cloned its property, so the values arrive in this clone. It is
    // a CStoredProperty because Clone makes one, which the cast relies on.
    auto* copy = static_cast<CStoredProperty*>(&animation.Tracks()[0]->Property());
    EXPECT_NE(copy, longer) << "the animation holds its own copy of the track";
    EXPECT_DOUBLE_EQ(AsDouble(copy->value), 2.5);
    EXPECT_FALSE(static_cast<CStoredProperty*>(&animation.Tracks()[1]->Property())->value.has_value())
        << "a value that cannot be interpolated is not set";

    // The animation keeps time 5, but the track is held at its last key, time 2. Left to
    // extrapolate, it would give 25 instead of 10.
    animation.SetTime(5.0);
    EXPECT_EQ(animation.Time(), 5.0);
    EXPECT_EQ(animation.Tracks()[0]->Time(), 2.0);
    EXPECT_DOUBLE_EQ(AsDouble(copy->value), 10.0);
}

TEST(Animation, DrivesMorphValuesAlongTime)
{
    auto mesh = Square(0);
    CMorphAttachment* morph = GetOrCreateMorphAttachment(*mesh);
    morph->AddKey(*mesh, 0.0);
    morph->AddKey(*mesh, 0.5);
    // The whole chain: SetTime evaluates the track, the track's property receives the value and
    // writes it to the mesh's attachment. The copy made by AddTrack reaches the same mesh because
    // it is found by UID.
    CAnimationTrack track(CreateMorphProperty(mesh->GetUID()));
    track.AddKey(std::any(0.0), 0.0);
    track.AddKey(std::any(0.5), 0.5);
    CAnimation animation;
    animation.AddTrack(track);
    // Keys and values are equal, so the morph value follows the time until the track stops at 0.5.
    for (const auto& [time, value] : {std::pair{0.0, 0.0}, {0.25, 0.25}, {0.5, 0.5}, {1.0, 0.5}}) {
        animation.SetTime(time);
        EXPECT_DOUBLE_EQ(morph->CurrentValue(), value) << time;
    }
}
