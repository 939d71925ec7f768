/*
 * Builds the circle as a single quarter arc, clockwise from the top to the right end; the radius
 * from TopRadius serves as half height, half width and outer extent alike.
 */
#include "Lumo_Techno/passdesign/CKreis.h"

#include "Lumo_Techno/passdesign/ContourHelpers.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"

KS_IMPLEMENT_DYNCREATE(CKreis, CQuerschnitt)

CKreis::CKreis()
{
    data.type = CS_CIRCLE;
}

bool CKreis::BuildShapeContour()
{
    const double r = data.TopRadius(1.0);
    data.radiusTop = data.radiusDiagonal = data.radiusSide = r;
    data.contourHalfHeight = data.halfWidth = data.outerExtent = r;
    Working().Add(NewClockwiseArc(CVertex(0, 0, 0), r, CVertex(0, r, 0), CVertex(r, 0, 0)));
    return true;
}
