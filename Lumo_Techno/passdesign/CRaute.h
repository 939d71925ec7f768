/*
 * Declares the rhomb section, which supplies its own BuildShapeContour to the contour building of
 * CQuerschnitt.
 */
#pragma once
// Cross section of the rhomb.

#include "Lumo_Techno/passdesign/CQuerschnitt.h"

class CRaute : public CQuerschnitt {
    KS_DECLARE_DYNCREATE(CRaute)

public:
    CRaute();
    explicit CRaute(const CQuerschnitt& other) : CQuerschnitt(other) {}

    bool BuildShapeContour() override;
};
