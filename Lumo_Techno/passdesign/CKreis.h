#pragma once
// Cross section of the circle: one arc about the origin.

#include "Lumo_Techno/passdesign/CQuerschnitt.h"

class CKreis : public CQuerschnitt {
    KS_DECLARE_DYNCREATE(CKreis)

public:
    CKreis();
    explicit CKreis(const CQuerschnitt& other) : CQuerschnitt(other) {}

    bool BuildShapeContour() override;
};
