#pragma once
// The words the project output and the information page use for a plan that
// cannot be rolled as it stands: which cross-sections and passes, what is
// wrong with them and what to change.

#include <string>
#include <vector>

#include "Lumo_Techno/passdesign/SPlanCheck.h"

class CKaliberplan;

// The heading of the findings.
extern const char* const kPlanNotRollable;

// One line per finding, then what to change; empty when the plan can be rolled.
std::vector<std::string> PlanCheckLines(const SPlanCheck& check, const CKaliberplan& plan);

// One line for a plan that can be rolled: its passes and their reductions.
std::string PlanRollableLine(const SPlanCheck& check, const CKaliberplan& plan);

// "3", "3-5, 9": 0-based positions as the 1-based cross-section numbers the
// information page shows, runs of neighbours as ranges.
std::string CrossSectionNumbers(const std::vector<int>& positions);
