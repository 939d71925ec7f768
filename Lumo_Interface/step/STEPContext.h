#pragma once
// The units under which a representation's values are read. Every evaluated
// value carries one; the default reads millimetres, radians and steradians,
// so a file that declares no units is taken as millimetres.

#include "Lumo_Interface/step/STEPUnit.h"

#include <string>

struct STEPContext {
    std::string identifier; // REPRESENTATION_CONTEXT context identifier
    std::string type;       // REPRESENTATION_CONTEXT context type
    STEPUnit length{STEPUnit_Length, STEPPrefix_Milli, STEPUnitName_Metre, 1.0};
    STEPUnit planeAngle{STEPUnit_PlaneAngle, STEPPrefix_None, STEPUnitName_Radian, 1.0};
    STEPUnit solidAngle{STEPUnit_SolidAngle, STEPPrefix_None, STEPUnitName_Steradian, 1.0};

    friend bool operator==(const STEPContext&, const STEPContext&) = default;
};
