/*
 * Gives a new curve header its default name and stamps it with the system clock, cut to whole
 * seconds.
 */
#include "Lumo_Techno/massdis/CMasListItemInfo.h"

#include "Lumo_Techno/massdis/MassDisTexts.h"

#include <chrono>

int64_t CurrentTimeSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

CMasListItemInfo::CMasListItemInfo() : name(MassDisText(massdis_text::kUnnamedCurve)), time(CurrentTimeSeconds()) {}
