#pragma once
// Composite curve: an owning group of member curves chained in order (lines,
// arcs, spline curves), itself a curve.
//
// This holds what the rounded polygons and the line-and-arc approximation
// build and what their users read back: creation, membership, the colour
// words and visibility of the composite itself, its end points and the
// summed planar integrals. Corner and fillet editing of composites builds
// on it.

#include "geometry/core/CGroupArray.h"

class CRoundedPolygon;

class CComposite : public CGroupArray {
    KS_DECLARE_DYNCREATE(CComposite)

public:
    CComposite() = default;
    // The outline of a rounded polygon: with fewer than 2 corners empty,
    // with 2 one line, otherwise lines between the fillets' touching points
    // and the inner corners' arcs. Recomputes the polygon's effective radii
    // when they are out of date.
    explicit CComposite(CRoundedPolygon& polygon);
    // CGeo copy (new UID) and copies of the members.
    CComposite(const CComposite& other) = default;
    CComposite& operator=(const CComposite& other) = default;
    ~CComposite() override = default;

    GeoType GetType() const override { return GT_COMPOSITE; }
    bool IsComposite() const override { return true; }
    bool IsCurve() const override { return true; }

    // The composite's own words only: members keep theirs.
    void SetColor(std::uint32_t color) override;
    void SetColor2(std::uint32_t color) override;
    void SetVisible(std::uint32_t flags) override;

    // Start of the first and end of the last non-null member; the origin
    // when there is none.
    CVertex GetStartPoint() const override;
    CVertex GetEndPoint() const override;

    // Sums over the non-null members.
    double AreaIntegral() const override;
    double AreaIntegral(double a, double b) const override;
    double VolumeIntegral() const override;
    double VolumeIntegral(double a, double b) const override;
};
