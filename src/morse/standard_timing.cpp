#include "morse/standard_timing.h"

namespace morse {

StandardLengths StandardTiming(double characterSpeed, std::optional<double> effectiveSpeed) {
    StandardLengths lengths;
    // At the character speed itself the formula gives 3 and 7 but for rounding.
    if (!effectiveSpeed || *effectiveSpeed >= characterSpeed) return lengths;
    const double c = characterSpeed;
    const double s = *effectiveSpeed;
    const double delaySeconds = (60.0 * c - 37.2 * s) / (s * c);
    const double unitSeconds = 1.2 / c;
    lengths.CharacterGap = 3.0 * delaySeconds / 19.0 / unitSeconds;
    lengths.WordGap = 7.0 * delaySeconds / 19.0 / unitSeconds;
    return lengths;
}

}  // namespace morse
