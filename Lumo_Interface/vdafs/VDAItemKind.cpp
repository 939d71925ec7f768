/*
 * Gives the text that record names of a kind start with: kind 6 yields "CUR", as in CUR7.
 */
#include "Lumo_Interface/vdafs/VDAItemKind.h"

#include <array>

const char* VDAKindPrefix(int kind)
{
    static constexpr std::array<const char*, 14> kPrefixes = {"NONE", "SET", "PO",  "PS",  "MD", "CI", "CUR",
                                                              "SUR",  "CON", "FAC", "TOP", "GR", "TM", "TL"};
    // VDA_HEADER, 14, lies just past the table and gets the empty string.
    if (kind < 0 || kind >= int(kPrefixes.size()))
        return "";
    return kPrefixes[std::size_t(kind)];
}
