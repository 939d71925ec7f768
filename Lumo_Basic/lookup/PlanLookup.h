#pragma once
// The product of the calibration plan that a selection identity names.

struct SSelectionIdent;
class CWalzprodukt;

// Kind 27 the first product, 28 the plan's current product, 29 and 30 the
// product at the identity's first index; null for any other kind, without
// document or plan, or for an index outside the product list. Takes and
// releases the document's plan lock.
CWalzprodukt* GetSelectedPlanItem(const SSelectionIdent& ident);

// Geometry is out of reach here: the geometry layer installs the operation
// that finds an entity by UID and selects it, answering whether its selected
// flag changed (false when no entity has the UID or it was selected already).
// Selecting, never toggling: the view selects what it picked before it sends
// the identity, and a toggle would take that selection back.
using GeoSelectionSetter = bool (*)(unsigned long long uid);
void SetGeoSelectionSetter(GeoSelectionSetter setter);
