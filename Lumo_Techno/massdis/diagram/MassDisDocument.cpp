/*
 * Resolves a document id to the document and its mass distribution through a cast across to
 * CMassDisDocument.
 */
#include "Lumo_Techno/massdis/diagram/MassDisDocument.h"

#include "Lumo_Basic/lookup/DocumentLookup.h"

SMassDisDocumentRef FindMassDistribution(uint32_t documentId)
{
    SMassDisDocumentRef ref;
    CLookupDocument* doc = FindDocumentById(static_cast<int32_t>(documentId));
    auto* holder = dynamic_cast<CMassDisDocument*>(doc);
    if (!holder)
        return ref;
    ref.massDistribution = holder->GetMassDistribution();
    // Both pointers are set together or stay null.
    if (ref.massDistribution)
        ref.document = doc;
    return ref;
}
