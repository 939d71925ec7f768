#pragma once
// Path pieces and the file-type code of an extension.

#include <span>
#include <string>
#include <string_view>

// File-type code of an extension. 7 is not used.
enum CADFileType : int {
    CADFileType_None = 0,
    CADFileType_EDX = 1,
    CADFileType_IGES = 2,
    CADFileType_VDAFS = 3,
    CADFileType_STL = 4,
    CADFileType_STP = 5,
    CADFileType_STEP = 6,
    CADFileType_Brinmar = 8,   // project files of the Brinmar CAD product
    CADFileType_Spreadsheet = 9,
    CADFileType_CSV = 10,
};

struct SFileTypePattern {
    const char* pattern;   // "*.ext"; the file dialog takes its default extension from it
    CADFileType type;
};

// The extension table in search order.
std::span<const SFileTypePattern> GetFileTypePatterns();

// The text after the last "." of the whole path; empty when there is none.
// (The point may sit in a folder name: "a.b/c" gives "b/c".)
std::string GetFileExtension(std::string_view path);

// The text after the last path separator ("/" or "\"); the whole text when
// there is none.
std::string GetFileNameFromPath(std::string_view path);

// The code of an extension given without its point, compared without regard to
// ASCII case with the table in order; CADFileType_None when nothing matches.
CADFileType FileTypeFromExtension(std::string_view extension);
