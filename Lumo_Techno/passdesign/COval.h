#pragma once
// Cross section of the oval: flank arcs and end arcs.

#include "Lumo_Techno/passdesign/CQuerschnitt.h"

class COval : public CQuerschnitt {
    KS_DECLARE_DYNCREATE(COval)

public:
    COval();
    explicit COval(const CQuerschnitt& other) : CQuerschnitt(other) {}

    bool BuildShapeContour() override;
};
