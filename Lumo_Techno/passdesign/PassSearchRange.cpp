/*
 * Supplies a fixed search range for each pre-pass count and a product area that tolerates gaps in
 * the plan.
 */
#include "Lumo_Techno/passdesign/PassSearchRange.h"

#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"

std::pair<int, int> PassSearchRange(int prePassCount)
{
    switch (prePassCount) {
    case 1:
        return {2, 6};
    case 2:
        return {3, 6};
    case 3:
        return {4, 7};
    // Zero, negative counts and counts above 3 all share this range.
    default:
        return {1, 5};
    }
}

double ProductAreaAt(const CWalzprodukt* product, int position)
{
    const CWalzposition* at = product ? product->GetAt(position) : nullptr;
    // A null product, position or section each gives 0, so callers need no checks of their own.
    return at && at->GetSection() ? at->GetSection()->data.productArea : 0.0;
}
