#include "Lumo_Basic/exception/CArchive2Exception.h"

#include <utility>

CArchive2Exception::CArchive2Exception(std::string message, int line, int kind, const char* sourceFile)
    : CExceptionBase(std::move(message), line, sourceFile), m_kind(kind)
{
}

const char* CArchive2Exception::KindText(int kind)
{
    // The texts are shown to users and stored in logs as they are, typo included.
    switch (kind) {
    case kInvalidContent:
        return "The file contains invalid content.";
    case kIOError:
        return "An input/output error occured.";
    case kEncodeError:
        return "Encoded data inside the archive could not be decoded.";
    default:
        return "Unknown error.";
    }
}

std::string CArchive2Exception::GetMessage() const
{
    return KindText(m_kind);
}
