#pragma once
// The colour cycle of derived and imported curves when the profile asks for
// automatic colours: one position for the whole process, never stored.

#include <cstdint>

// The colour (0x00BBGGRR) at the current position; the position moves on by one.
uint32_t NextAutoCurveColor();
