#pragma once
// The test files of a program are compiled several to a unit: constants they
// share are defined here once instead of in each file.
#include <numbers>

inline constexpr double kPi = std::numbers::pi;
