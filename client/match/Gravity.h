#pragma once
// The gravity interval that the frame loop waits between two drops of the falling piece.

#include <cstdint>

// 0.5 - q seconds with q = (speed * 50) / 100 in 32-bit integer arithmetic, the quotient truncated
// toward zero: 0.5 s for speed -1..1, -0.5 s for 2 and 3 (a negative interval has always run out,
// so the piece drops every frame), 1.5 s for -2 and -3, 64.5 s for -128.
double GravityInterval(std::int32_t speed);
