// Fuzz entry point of the tree archive reader (both forms). Whatever loaded
// (all of it, or what was read before a refusal) is saved in both forms, and
// each saved form must load again and save the same bytes as before; what
// the text form holds must also pass through the binary form unchanged.
#include "Lumo_Basic/exception/CArchive2Exception.h"
#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

// The text form opens with comment lines, one of them the time of writing;
// two saves compare from the first line that is not a comment.
std::string_view TextBody(std::string_view text)
{
    while (!text.empty() && text.front() == '#') {
        const std::size_t end = text.find('\n');
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return text;
}

CArchiveNode LoadSaved(const std::string& saved, const char* what)
{
    CArchive2 ar("fuzz-saved");
    CArchiveNode node;
    try {
        ar.LoadFromMemory(saved.data(), saved.size(), node);
    } catch (const CArchive2Exception&) {
        Fail(what);
    }
    return node;
}

// Saves in a form; a tree that cannot be saved (text of a kind the form has
// no words for) gives the empty string.
std::string SaveOrEmpty(const CArchiveNode& node, int mode)
{
    try {
        return CArchive2::SaveToString(node, mode);
    } catch (const CArchive2Exception&) {
        return std::string();
    }
}

// Saves a tree that was saved in this form before: that must work again.
std::string SaveOrFail(const CArchiveNode& node, int mode)
{
    try {
        return CArchive2::SaveToString(node, mode);
    } catch (const CArchive2Exception&) {
        Fail("a reloaded tree cannot be saved again");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CArchive2 ar("fuzz");
    CArchiveNode node;
    try {
        ar.LoadFromMemory(data, size, node);
    } catch (const CArchive2Exception&) {
        // Rejected input is fine; what was read before stays in node and must save.
    }
    const std::string binary = SaveOrEmpty(node, CArchive2::modeBinary);
    const std::string text = SaveOrEmpty(node, CArchive2::modeText);
    if (!binary.empty()) {
        const CArchiveNode again = LoadSaved(binary, "a saved binary file does not load");
        if (SaveOrFail(again, CArchive2::modeBinary) != binary)
            Fail("a reloaded binary file saves other bytes");
    }
    if (!text.empty()) {
        const CArchiveNode again = LoadSaved(text, "a saved text file does not load");
        if (TextBody(SaveOrFail(again, CArchive2::modeText)) != TextBody(text))
            Fail("a reloaded text file saves other text");
        // The text form writes doubles to 13 digits and times to the minute,
        // so it is compared with itself: what it holds must survive the
        // binary form unchanged.
        // Values of a type the text form does not know load unset, and the
        // binary form refuses to store those.
        const std::string viaBinary = SaveOrEmpty(again, CArchive2::modeBinary);
        if (!viaBinary.empty()) {
            const CArchiveNode third = LoadSaved(viaBinary, "the binary file of a text file does not load");
            if (TextBody(SaveOrFail(third, CArchive2::modeText)) != TextBody(text))
                Fail("a text file saved through the binary form saves other text");
        }
    }
    return 0;
}
