// Dimension profiles of a rolled product along its axis: one value of the
// sections per position, the rounded dimension curves made from them, the
// fillet limits they leave room for and the area curve of a round product.

#include "Lumo_Techno/passdesign/CWalzprodukt.h"

#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/SmallNumerics.h"
#include "geometry/curves/CComposite.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int kAreaSamples = 26; // 0, 0.04, ..., 1 on every member

} // namespace

// Gives one point per existing position: station as x, dimension as y. Missing positions are left
// out here and in GetFilletRequests alike, so points and radii pair up by index. A position
// without a section still adds a point, with y = 0.
std::vector<CVertex> CWalzprodukt::GetDimensionPoints(int flagWord)
{
    std::vector<CVertex> points;
    points.reserve(m_positions.size());
    for (auto& position : m_positions) {
        if (!position)
            continue;
        // Bit 1 chooses the contour to refresh, while bit 2 chooses the station, so the two are
        // decided separately.
        if (flagWord & 1)
            position->RefreshProductContour();
        else
            position->RefreshGrooveContour();
        const double x = (flagWord & 2) ? position->params.groovePosition : position->params.productPosition;
        double y = 0.0;
        if (CQuerschnitt* section = position->GetSection()) {
            // Either of the bits 0x30 asks for the width radius and wins over the lower and upper
            // bits. Thus 5 reads a height, while 53 (0x30 + 5) reads the radius.
            if (flagWord & 0x30)
                y = section->GetRadius(flagWord);
            else if (flagWord & (CF_LOWER | CF_UPPER))
                y = section->GetDimension(flagWord);
        }
        points.emplace_back(x, y, 0.0);
    }
    return points;
}

std::vector<double> CWalzprodukt::GetFilletRequests() const
{
    std::vector<double> radii;
    radii.reserve(m_positions.size());
    // The first existing position gets 0 because the profile starts there and has no corner to
    // round.
    for (const auto& position : m_positions)
        if (position)
            radii.push_back(radii.empty() ? 0.0 : position->params.filletUser);
    return radii;
}

// The caller owns the curve and must expect null when no curve could be made from the points.
std::unique_ptr<CComposite> CWalzprodukt::BuildDimensionCurve(int flagWord)
{
    const std::vector<CVertex> points = GetDimensionPoints(flagWord);
    const std::vector<double> radii = LimitCornerRadii(points, GetFilletRequests());
    std::unique_ptr<CComposite> curve(CComposite::FromRoundedPolyline(points, radii));
    if (curve) {
        curve->SetIdent(flagWord);       // the members
        curve->CGeo::SetIdent(flagWord); // and the curve itself
    }
    return curve;
}

// Never returns null: without a curve the array is empty. The curve's y is taken as the radius of
// a round section, so y = 10 becomes an area of about 314.16.
std::unique_ptr<CVertexArray> CWalzprodukt::BuildRoundAreaPoints()
{
    auto result = std::make_unique<CVertexArray>();
    std::unique_ptr<CComposite> curve = BuildDimensionCurve(5);
    if (!curve)
        return result;
    for (int m = 0; m < curve->GetSize(); ++m) {
        const CGeo* member = curve->GetAt(m);
        if (!member || member->IsVertex())
            continue;
        for (int k = 0; k < kAreaSamples; ++k) {
            const CVertex p = member->PointAt(k / double(kAreaSamples - 1));
            result->Add(CVertex(p.x, std::numbers::pi * p.y * p.y, p.z));
        }
    }
    // Both ends of each member are sampled, so the point where two members meet comes in twice.
    // These doubles go first, then the points that add nothing to a straight run.
    result->RemoveClosePoints(1e-6);
    result->RemoveCollinear(1e-6);
    return result;
}

// Writes the limited fillet radii and their setbacks into the positions: top from the height
// profiles, side from the width profiles.
void CWalzprodukt::LimitFillets()
{
    const int n = GetCount();
    if (n == 0)
        return;
    const bool symmetric = IsSymmetric();
    const std::vector<double> requested = GetFilletRequests();
    std::vector<double> top = LimitCornerRadii(GetDimensionPoints(5), requested);
    // The radii already limited by the first profile serve as the requests for the second, so the
    // result respects both halves. The side radii are treated the same way.
    if (!symmetric)
        top = LimitCornerRadii(GetDimensionPoints(9), top);
    std::vector<double> side = LimitCornerRadii(GetDimensionPoints(53), requested);
    if (!symmetric)
        side = LimitCornerRadii(GetDimensionPoints(57), side);
    // The limited lists can be shorter than n when positions are missing; padding with 0 keeps the
    // index k in range.
    top.resize(static_cast<size_t>(n), 0.0);
    side.resize(static_cast<size_t>(n), 0.0);

    auto heightAt = [](CWalzposition& p) {
        p.RefreshProductContour();
        return p.GetSection() ? p.GetSection()->GetDimension(CF_PRODUCT | CF_UPPER) : 0.0;
    };
    auto widthAt = [](CWalzposition& p) {
        p.RefreshProductContour();
        return p.GetSection() ? p.GetSection()->GetRadius(CF_PRODUCT) : 0.0;
    };
    for (int i = 0; i < n; ++i) {
        CWalzposition* position = GetAt(i);
        if (!position)
            continue;
        // Works on a copy and hands it back through SetParameters, so the parameters not touched
        // here keep their values.
        SPositionParams block = position->params;
        if (i == 0) {
            block.filletTop = block.filletBottom = 0.0;
            position->SetParameters(block);
            continue;
        }
        CWalzposition* p = GetAt(i - 1);
        CWalzposition* q = GetAt(i + 1);
        if (!p)
            continue;
        const double x = position->params.productPosition;
        const double h = heightAt(*position), w = widthAt(*position);
        const CVertex A(0.0, heightAt(*p), p->params.productPosition);
        const CVertex B(0.0, h, x);
        // After the last position the profile is carried on level for another 1000, which gives
        // its corner a direction to turn into.
        const CVertex C = q ? CVertex(0.0, heightAt(*q), q->params.productPosition) : CVertex(0.0, h, x + 1000.0);
        const CVertex As(0.0, widthAt(*p), p->params.productPosition);
        const CVertex Bs(0.0, w, x);
        const CVertex Cs = q ? CVertex(0.0, widthAt(*q), q->params.productPosition) : CVertex(0.0, w, x + 1000.0);
        const double tTop = HalfTurnTangent(A, B, C);
        const double tSide = HalfTurnTangent(As, Bs, Cs);
        const size_t k = static_cast<size_t>(i);
        block.filletTop = top[k];
        block.filletBottom = side[k];
        // The tangent points of a fillet lie radius times the tangent of half the turn away from
        // the corner: a right-angle turn has factor 1, so radius 5 sets back by 5. A fillet
        // limited to 0 gives setback 0.
        block.heightSetback = tTop * top[k];
        block.widthSetback = tSide * side[k];
        position->SetParameters(block);
    }
}
