#pragma once
// Signed coordinate axes as small integers: 1 +X, 2 +Y, 3 +Z, 4 -X, 5 -Y,
// 6 -Z, 0 none. Codes 1 and 4 share axis index 0, 2 and 5 index 1, 3 and 6
// index 2. Kept as a plain int because codes travel through files, view
// setups and dialogs as numbers.

using AxisCode = int;

inline constexpr AxisCode kAxisNone = 0;
inline constexpr AxisCode kAxisPosX = 1;
inline constexpr AxisCode kAxisPosY = 2;
inline constexpr AxisCode kAxisPosZ = 3;
inline constexpr AxisCode kAxisNegXCode = 4;
inline constexpr AxisCode kAxisNegYCode = 5;
inline constexpr AxisCode kAxisNegZCode = 6;

// Axis index 0, 1, 2 of a code 1..6; -1 for any other code.
constexpr int AxisOfCode(AxisCode code)
{
    return (code >= 1 && code <= 6) ? (code - 1) % 3 : -1;
}
