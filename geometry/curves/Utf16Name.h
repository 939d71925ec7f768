#pragma once
// Curve names are UTF-8 in memory and UTF-16 in the stored records (the
// form the records have always had). Malformed input of either kind becomes
// U+FFFD, never a read past the end.

#include <string>

std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);

class CObjectArchive;

// The stored name form of the geometry records: the UTF-16 unit count, then
// the units. Reading checks the count against the bytes left and throws
// CObjectArchiveException on short data.
void WriteArchiveName(CObjectArchive& ar, const std::string& name);
std::string ReadArchiveName(CObjectArchive& ar);
