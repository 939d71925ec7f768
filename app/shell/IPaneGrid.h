#pragma once
// The pane's grid seam lives with the grid api, where the pages reach it.
#include "Lumo_Dialog/api/IPaneGrid.h"
