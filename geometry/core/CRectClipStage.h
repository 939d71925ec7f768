#pragma once
// One side of an axis-aligned rectangle in a chain of four clipping stages
// through which the points of a polygon stream one at a time (Sutherland-
// Hodgman). Chain order: max x, max y, min x, min y; the last stage appends
// to the output point list.
//
// Every stage holds back the first point it receives and processes it again
// at the flush, which closes its polygon. The output is therefore an open
// polygon that begins with the first point that passed all four stages.
// Only x and y take part; z is carried along (a crossing takes the z of the
// point before it).

#include "geometry/core/CVertex.h"

#include <vector>

class CVertexArray;

class CRectClipStage {
public:
    enum Side { MaxX, MaxY, MinX, MinY };

    // A stage passing its points on to the next one.
    CRectClipStage(Side side, double limit, CRectClipStage* next);
    // The last stage, appending to a point list.
    CRectClipStage(Side side, double limit, std::vector<CVertex>* output);
    // The last stage, appending to the points of a point array.
    CRectClipStage(Side side, double limit, CVertexArray* output);

    // The four stage operations; each keeps the points on its side of its
    // boundary (points on the boundary are inside).
    void ClipMaxX(const CVertex& p) { Clip(p, p.x <= m_limit); }
    void ClipMaxY(const CVertex& p) { Clip(p, p.y <= m_limit); }
    void ClipMinX(const CVertex& p) { Clip(p, p.x >= m_limit); }
    void ClipMinY(const CVertex& p) { Clip(p, p.y >= m_limit); }
    // The operation of this stage's side.
    void Process(const CVertex& p);

    // Called on the first stage: closes every stage's polygon in chain order
    // and answers whether any stage clipped.
    bool Flush();

private:
    void Clip(const CVertex& p, bool inside);
    void Pass(const CVertex& p);
    CVertex Crossing(const CVertex& q, const CVertex& p) const;

    Side m_side;
    double m_limit;
    CRectClipStage* m_next = nullptr;
    std::vector<CVertex>* m_output = nullptr;
    bool m_previousInside = false;
    bool m_firstPending = true;
    bool m_clipped = false;
    CVertex m_first;
    CVertex m_previous;
};
