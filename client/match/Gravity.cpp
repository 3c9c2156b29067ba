/*
 * Whole-number division moves the interval in steps: speed 4 gives -1.5.
 */
#include "client/match/Gravity.h"

double GravityInterval(std::int32_t speed) {
    std::int32_t q = (speed * 50) / 100;
    return 0.5 - q;
}
