#pragma once
// Starting spine-line digitising in a CAD view: the view then takes each
// left click on its CAD page as a new spine point (its mouse tool 7, with
// click-placed points in the CAD and digitising pages). The interaction
// modes belong to the view layer, which installs the call here; without one
// the spine-line page's Digitize button does nothing.

#include <functional>

class CLookupView;

using SpineLineDigitizeStarter = std::function<void(CLookupView& view)>;

// Installs the call (an empty one removes it).
void SetSpineLineDigitizeStarter(SpineLineDigitizeStarter starter);
// Starts digitising in the view; false when no call is installed.
bool StartSpineLineDigitizing(CLookupView& view);
