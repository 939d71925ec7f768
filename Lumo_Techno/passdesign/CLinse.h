#pragma once
// Cross section of the lens: two arcs meeting at the width.

#include "Lumo_Techno/passdesign/CQuerschnitt.h"

class CLinse : public CQuerschnitt {
    KS_DECLARE_DYNCREATE(CLinse)

public:
    CLinse();
    explicit CLinse(const CQuerschnitt& other) : CQuerschnitt(other) {}

    bool BuildShapeContour() override;
};
