#pragma once
// The page seam lives with the grid api, where the pages reach it.
#include "Lumo_Dialog/api/IPropertyPage.h"
