#pragma once
// How the diagram reaches the mass distribution of a document by its id.
//
// The project document lives above this layer. It derives from
// CMassDisDocument besides CLookupDocument, so that code here finds a
// document with FindDocumentById and asks it for its mass distribution.

#include <cstdint>

class CLookupDocument;
class CMassenverteilung;

class CMassDisDocument {
public:
    virtual ~CMassDisDocument() = default;
    // The document's mass distribution, null when it has none.
    virtual CMassenverteilung* GetMassDistribution() = 0;
};

struct SMassDisDocumentRef {
    CLookupDocument* document = nullptr;
    CMassenverteilung* massDistribution = nullptr;
    explicit operator bool() const { return document && massDistribution; }
};

// The open document with that id and its mass distribution; empty when either is missing.
SMassDisDocumentRef FindMassDistribution(uint32_t documentId);
