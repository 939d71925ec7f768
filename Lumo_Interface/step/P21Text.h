#pragma once
// Text forms of STEP file strings and reals.
//
// Strings in a file use the basic alphabet only: other characters travel as
// \X\hh (one ISO 8859-1 byte), \S\c (c + 128), \X2\hhhh...\X0\ (UTF-16) or
// \X4\hhhhhhhh...\X0\ (UCS-4); a backslash is doubled. Inside the program
// texts are UTF-8.

#include <string>
#include <string_view>

// The UTF-8 text of a string's content as read between its apostrophes
// (doubled apostrophes already collapsed). Backslash sequences that are not
// well formed stay as they stand.
std::string DecodeP21String(std::string_view raw);

// The string written for a UTF-8 text, apostrophes included: apostrophes and
// backslashes doubled, control characters as \X\hh, other non-ASCII text as
// \X2\ (or \X4\ beyond the basic plane). Bytes that are no valid UTF-8 are
// written as \X\hh of the byte.
std::string EncodeP21String(std::string_view text);

// The shortest text that reads back as exactly the same double, in STEP file
// form: always with a ".", exponent as "E" ("1.", "-2.5", "1.E-05").
// Infinite and NaN values have no STEP file form: false, out unchanged.
bool FormatP21Real(double value, std::string& out);
