#include "Lumo_Basic/util/UniqueName.h"

#include <fmt/printf.h>

std::string MakeUniqueName(std::string_view name, const std::function<bool(const std::string&)>& isTaken)
{
    std::string candidate(name);
    for (long long n = 1; isTaken(candidate); ++n)
        candidate = fmt::sprintf("%s (%d)", name, n);
    return candidate;
}
