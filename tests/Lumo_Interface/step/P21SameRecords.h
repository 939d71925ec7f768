#pragma once
// Comparison of parsed records down to every value's place in the file, for
// the tests and the fuzz entry that read a text in one pass and in two.
// Free of the test framework, so that the fuzz entry can use it too.

#include "Lumo_Interface/step/SP21Record.h"

#include <cstddef>
#include <vector>

namespace p21test {

// Same kind, payload and place at every depth.
inline bool SamePlaced(const SP21Value& a, const SP21Value& b)
{
    if (a.kind != b.kind || a.line != b.line || a.column != b.column || !a.SameContent(b))
        return false;
    if (a.kind == P21ValueKind::List || a.kind == P21ValueKind::Complex) {
        for (std::size_t i = 0; i < a.Elements().size(); ++i)
            if (!SamePlaced(a.Elements()[i], b.Elements()[i]))
                return false;
    } else if (a.kind == P21ValueKind::Typed) {
        for (std::size_t i = 0; i < a.Typed().parameters.size(); ++i)
            if (!SamePlaced(a.Typed().parameters[i], b.Typed().parameters[i]))
                return false;
    }
    return true;
}

inline bool SameRecords(const std::vector<SP21Record>& a, const std::vector<SP21Record>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const SP21Record& x = a[i];
        const SP21Record& y = b[i];
        if (x.kind != y.kind || x.number != y.number || !SamePlaced(x.value, y.value))
            return false;
    }
    return true;
}

} // namespace p21test
