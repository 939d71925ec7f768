/*
 * Declares the rectangle section, which supplies its own BuildShapeContour to the contour building
 * of CQuerschnitt.
 */
#pragma once
// Cross section of the rectangle.

#include "Lumo_Techno/passdesign/CQuerschnitt.h"

class CRechteck : public CQuerschnitt {
    KS_DECLARE_DYNCREATE(CRechteck)

public:
    CRechteck();
    explicit CRechteck(const CQuerschnitt& other) : CQuerschnitt(other) {}

    bool BuildShapeContour() override;
};
