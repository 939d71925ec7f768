#pragma once
// Cross section of the square standing on a corner.

#include "Lumo_Techno/passdesign/CQuerschnitt.h"

class CQuadrat : public CQuerschnitt {
    KS_DECLARE_DYNCREATE(CQuadrat)

public:
    CQuadrat();
    explicit CQuadrat(const CQuerschnitt& other) : CQuerschnitt(other) {}

    bool BuildShapeContour() override;
};
