/*
 * Holds one process-wide call that starts digitising, so the pages can trigger it without knowing
 * the view layer.
 */
#include "app/pages/SpineLineDigitizing.h"

#include <utility>

namespace {

SpineLineDigitizeStarter& Starter()
{
    // Created on first use, so installing a call works even during static initialisation.
    static SpineLineDigitizeStarter starter;
    return starter;
}

} // namespace

void SetSpineLineDigitizeStarter(SpineLineDigitizeStarter starter)
{
    Starter() = std::move(starter);
}

bool StartSpineLineDigitizing(CLookupView& view)
{
    if (!Starter())
        return false;
    Starter()(view);
    return true;
}
