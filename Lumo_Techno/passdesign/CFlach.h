#pragma once
// Cross section of the square lying flat.

#include "Lumo_Techno/passdesign/CQuerschnitt.h"

class CFlach : public CQuerschnitt {
    KS_DECLARE_DYNCREATE(CFlach)

public:
    CFlach();
    explicit CFlach(const CQuerschnitt& other) : CQuerschnitt(other) {}

    bool BuildShapeContour() override;
};
