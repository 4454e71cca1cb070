#pragma once

#include <optional>

namespace morse {

// The lengths of standard timing in units, the length of a dot: 1.2 seconds divided by the
// character speed in words per minute. Each gap is the whole silence between two tones.
struct StandardLengths {
    double Dot = 1.0;
    double Dash = 3.0;
    double ElementGap = 1.0;
    double CharacterGap = 3.0;
    double WordGap = 7.0;
};

// At the character speed, stretched to the effective speed when one is given below it, by the
// ARRL's Farnsworth formula: with character speed c and effective speed s in words per minute,
// the delay ta = (60c - 37.2s) / (s c) seconds is spread as 3ta/19 between characters and
// 7ta/19 between words, and the characters keep their own speed.
StandardLengths StandardTiming(double characterSpeed, std::optional<double> effectiveSpeed);

}  // namespace morse
