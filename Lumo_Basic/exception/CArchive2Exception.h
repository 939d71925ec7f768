#pragma once
// Error of the tree archive (reading or writing either file form).

#include "Lumo_Basic/exception/CExceptionBase.h"

class CArchive2Exception : public CExceptionBase {
public:
    // Error kinds; GetMessage turns each into its sentence.
    enum : int {
        kInvalidContent = 1, // data ends early, bad type code, broken text grammar
        kIOError = 2,        // the file cannot be opened, written or renamed
        kEncodeError = 3,    // a raw value could not be turned into Base64
    };

    CArchive2Exception(std::string message, int line, int kind, const char* sourceFile = "serialize");

    std::string GetMessage() const override;
    int GetKind() const { return m_kind; }

    // The sentence of an error kind ("Unknown error." for any kind not listed).
    static const char* KindText(int kind);

private:
    int m_kind;
};
