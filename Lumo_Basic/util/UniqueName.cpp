/*
 * Tries the plain name, then counts up from 1 until isTaken returns false.
 */
#include "Lumo_Basic/util/UniqueName.h"

#include <fmt/printf.h>

std::string MakeUniqueName(std::string_view name, const std::function<bool(const std::string&)>& isTaken)
{
    std::string candidate(name);
    // Each candidate starts from name again, so suffixes never pile up.
    for (long long n = 1; isTaken(candidate); ++n)
        candidate = NumberedName(name, n);
    return candidate;
}

std::string NumberedName(std::string_view name, long long n)
{
    return fmt::sprintf("%s (%d)", name, n);
}
