/*
 * Checks the conversion between UTF-8 text and the escaped strings of a STEP file. One test
 * decodes fixed raw strings, with malformed directives expected to come back unchanged; the other
 * encodes texts, checks the quotes and the characters used, and decodes the result back to the
 * start.
 */
#include "Lumo_Interface/step/P21Text.h"

#include <gtest/gtest.h>

TEST(P21Text, DecodesControlDirectives)
{
    // Both "\X\C4" and "\S\D" give U+00C4, in UTF-8 C3 84: the first names the byte, the second
    // adds 0x80 to 'D' (0x44).
    const struct {
        const char* raw;
        const char* text;
    } cases[] = {
        {"plain", "plain"},
        {"a\\\\b", "a\\b"},
        {"\\X\\C4rger", "\xC3\x84rger"},
        {"\\S\\Drger", "\xC3\x84rger"},
        {"\\PA\\\\S\\D", "\xC3\x84"},
        {"\\X2\\041204350020\\X0\\!", "\xD0\x92\xD0\xB5 !"},
        {"\\X2\\D83D\\X0\\", "\xEF\xBF\xBD"},                    // lone surrogate
        {"\\X4\\0001F600\\X0\\", "\xF0\x9F\x98\x80"},
        // Not well formed: left as it stands.
        {"\\X2\\00E", "\\X2\\00E"},
        {"\\X2\\00E4", "\\X2\\00E4"},
        {"\\X\\G1", "\\X\\G1"},
        {"C:\\dir\\file", "C:\\dir\\file"},
        {"end\\", "end\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeP21String(c.raw), c.text) << c.raw;
}

TEST(P21Text, EncodedTextDecodesToItself)
{
    const char* texts[] = {
        "", "it's", "back\\slash", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", "mixed \xD0\x92 and \xE4\xB8\xAD text",
        "\xF0\x9F\x98\x80 astral", "line\nbreak\tand\x7f", "\\X2\\ literally",
    };
    for (const char* t : texts) {
        const std::string encoded = EncodeP21String(t);
        ASSERT_GE(encoded.size(), 2u);
        EXPECT_EQ(encoded.front(), '\'');
        EXPECT_EQ(encoded.back(), '\'');
        for (char c : encoded)
            EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "not in the basic alphabet: " << t;
        // Collapse the doubled apostrophes as the scanner does, then decode.
        std::string raw;
        const std::string inner = encoded.substr(1, encoded.size() - 2);
        // Skips the second apostrophe of each pair: "it''s" becomes "it's".
        for (std::size_t i = 0; i < inner.size(); ++i) {
            raw += inner[i];
            if (inner[i] == '\'')
                ++i;
        }
        EXPECT_EQ(DecodeP21String(raw), t);
    }
}
