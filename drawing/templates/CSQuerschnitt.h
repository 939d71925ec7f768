#pragma once
// A template drawing of a cross section: creatable by class name like its base,
// with nothing of its own; the builders make plain templates whose kind
// tells what they show.

#include "drawing/templates/CSchablone.h"

class CSQuerschnitt : public CSchablone {
    KS_DECLARE_DYNCREATE(CSQuerschnitt)

public:
    CSQuerschnitt() = default;
};
