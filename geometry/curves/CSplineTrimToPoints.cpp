// Trimming a spline curve to the piece between two of its points, as the
// edges of a boundary representation need it: the vertices of an edge lie
// on its curve, and a closed curve (a full circle) has its seam anywhere.

#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/CSpline.h"

#include <memory>

namespace {

// Ends and points this close count as one.
constexpr double kPointTol = 1e-6;

// The parameter nearest p. A point at an end of the curve takes that end's
// parameter exactly; on a closed curve, where both ends are the same point,
// the start of a piece takes the first parameter and its end the last.
double ParamNear(const CSpline& curve, const CVertex& p, bool pieceStart, bool closed)
{
    const double a = curve.GetStartParam();
    const double b = curve.GetEndParam();
    const bool atStart = Distance(p, curve.GetStartPoint()) < kPointTol;
    const bool atEnd = Distance(p, curve.GetEndPoint()) < kPointTol;
    if (closed && (atStart || atEnd))
        return pieceStart ? a : b;
    if (atStart)
        return a;
    if (atEnd)
        return b;
    return curve.ParamOfPoint(p);
}

// The piece from t0 to the end joined with the piece from the start to t1.
template <class T>
bool JoinAcrossSeam(T& curve, double t0, double t1)
{
    T head(curve);
    T tail(curve);
    head.GetPart(t0, curve.GetEndParam());
    tail.GetPart(curve.GetStartParam(), t1);
    if constexpr (std::is_same_v<T, CCnurb>) {
        if (!head.Append(tail))
            return false;
    } else {
        head.Append(tail);
    }
    curve = head;
    return true;
}

} // namespace

void CSpline::TrimToPoints(const CVertex& start, const CVertex& end)
{
    const double a = GetStartParam();
    const double b = GetEndParam();
    if (!(a < b))
        return;
    const bool closed = IsClosed(kPointTol);
    if (closed && Distance(start, end) < kPointTol)
        return;
    const double t0 = ParamNear(*this, start, true, closed);
    const double t1 = ParamNear(*this, end, false, closed);
    if (!(t0 == t0) || !(t1 == t1) || t0 == t1)
        return; // not a number: no point of the curve is nearest
    if (t0 < t1) {
        GetPart(t0, t1);
        return;
    }
    if (!closed)
        return;
    const std::string keptName = GetName();
    bool joined = false;
    if (auto* nurbs = dynamic_cast<CCnurb*>(this))
        joined = JoinAcrossSeam(*nurbs, t0, t1);
    else if (auto* chain = dynamic_cast<CCseg*>(this))
        joined = JoinAcrossSeam(*chain, t0, t1);
    if (joined)
        SetName(keptName);
}
