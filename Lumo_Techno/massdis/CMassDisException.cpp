/*
 * Defines the exception's virtual destructor out of line, in this unit.
 */
#include "Lumo_Techno/massdis/CMassDisException.h"

CMassDisException::~CMassDisException() = default;
