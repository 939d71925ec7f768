#pragma once
// Unique names for profiles and other named entries of a list.

#include <functional>
#include <string>
#include <string_view>

// The name itself when isTaken says it is free; otherwise the first of
// "name (1)", "name (2)", ... that isTaken accepts.
std::string MakeUniqueName(std::string_view name, const std::function<bool(const std::string&)>& isTaken);

// The numbered form n of a name: "name (n)".
std::string NumberedName(std::string_view name, long long n);
