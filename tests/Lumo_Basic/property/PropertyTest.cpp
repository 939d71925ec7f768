#include "Lumo_Basic/property/CProperty.h"

#include "Lumo_Basic/exception/CPropertyException.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// The smallest property: only Clone, as a property that forgot its setter.
class CBareProperty : public CProperty {
public:
    CProperty* Clone() const override { return new CBareProperty(*this); }
};

// A property over a plain double, in the way the morph property works: one
// fixed value type, other types ignored.
class CDoubleProperty : public CProperty {
public:
    explicit CDoubleProperty(double* target) : m_target(target) {}
    CProperty* Clone() const override { return new CDoubleProperty(*this); }
    std::any GetValue() const override { return *m_target; }
    double GetMinimum() const override { return 0.0; }
    double GetMaximum() const override { return 10.0; }
    void SetValue(const std::any& value) override
    {
        if (const double* v = std::any_cast<double>(&value))
            *m_target = *v;
    }

private:
    double* m_target;
};
} // namespace

TEST(Property, BaseDefaults)
{
    CBareProperty p;
    EXPECT_FALSE(p.IsDerived());
    EXPECT_TRUE(p.IsAnimatable());
    EXPECT_FALSE(p.GetValue().has_value());
    EXPECT_EQ(p.GetReserved(), (std::pair<uint64_t, uint64_t>{0, 0}));
    EXPECT_EQ(p.GetText(), "");
    try {
        p.SetValue(1.0);
        FAIL() << "the base must refuse a value";
    } catch (const CPropertyException& e) {
        EXPECT_EQ(e.GetDetail(), "Internal error.");
        EXPECT_STREQ(e.what(), "");
        EXPECT_STREQ(e.GetSourceFile(), "property");
    }
}

TEST(Property, AnimationRunsThroughTheInterface)
{
    double value = 3.0;
    CDoubleProperty original(&value);
    original.m_kind = 2;
    std::unique_ptr<CProperty> track(original.Clone());
    EXPECT_EQ(track->m_kind, 2);
    EXPECT_NE(dynamic_cast<CDoubleProperty*>(track.get()), nullptr);

    const double lo = track->GetMinimum(), hi = track->GetMaximum();
    track->SetValue(lo + 0.5 * (hi - lo));
    EXPECT_DOUBLE_EQ(value, 5.0);
    EXPECT_DOUBLE_EQ(std::any_cast<double>(original.GetValue()), 5.0);

    track->SetValue(7); // an int is not the property's type: ignored
    EXPECT_DOUBLE_EQ(value, 5.0);
}
