#pragma once
// The program's version resource: a small table of named texts
// ("ProductName", "ProductVersion", ...), and the platform version check.

#include <string>
#include <string_view>

// The value of a key of the version table; empty when the key is missing.
std::string GetVersionInfoString(std::string_view key);

// Kept for callers that guard features of newer systems; every system we run
// on has them.
bool IsWindows7OrGreater();
