/*
 * Compares a pattern with a searched identity field by field; zero ids and negative indices match
 * anything in the pattern only, so swapping the two can change the answer.
 */
#include "Lumo_Basic/host/SSelectionIdent.h"

bool SSelectionIdent::Matches(const SSelectionIdent& searched) const
{
    if (kind != searched.kind)
        return false;
    if (documentId != 0 && documentId != searched.documentId)
        return false;
    if (wildcard)
        return true;
    if (objectId != 0 && objectId != searched.objectId)
        return false;
    if (index2 >= 0 && index2 != searched.index2)
        return false;
    return index1 < 0 || index1 == searched.index1;
}
