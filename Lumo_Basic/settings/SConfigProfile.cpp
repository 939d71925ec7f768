/*
 * Gives each new profile header a fresh process-wide id.
 */
#include "Lumo_Basic/settings/SConfigProfile.h"

#include "Lumo_Basic/util/IdCounter.h"

SConfigProfile::SConfigProfile()
    : id(DrawGlobalId()), current(false), identifier(1), name("Unnamed Profile")
{
}
