/*
 * Answers box and triangle queries from the faces alone and finds curves or vertices by signed
 * number with a linear scan.
 */
#include "geometry/core/CMSBO.h"

KS_IMPLEMENT_DYNCREATE(CMSBO, CGeo)

CMSBO::~CMSBO() = default;

BoundingBox CMSBO::GetBoundingBox() const
{
    return faces.GetBoundingBox();
}

int CMSBO::CountActiveTriangles() const
{
    return faces.CountActiveTriangles();
}

const CGeo* CMSBO::MemberByNumber(int number) const
{
    if (number == 0)
        return nullptr;
    const bool vertex = number < 0;
    int wanted = vertex ? -number : number;
    for (int i = 0; i < edgesAndVertices.GetSize(); ++i) {
        const CGeo* member = edgesAndVertices.GetAt(i);
        if (!member || member->IsVertex() != vertex)
            continue;
        // Null slots use up no number: with members curve, null, vertex, curve, number 2 returns
        // the fourth.
        if (--wanted == 0)
            return member;
    }
    return nullptr;
}
