#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding), used for raw values in
// the text form of the tree archive.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Appends the encoding of the bytes to out as one unbroken run.
void Base64Encode(const std::uint8_t* data, std::size_t size, std::string& out);

// Decodes text, passing over characters outside the alphabet. Missing padding
// is accepted; a lone trailing character or data after padding is not.
// Returns false on failure (out then holds an unspecified prefix).
bool Base64Decode(std::string_view text, std::vector<std::uint8_t>& out);

// True for the characters of the alphabet and the padding character.
inline bool IsBase64Char(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=';
}
