#pragma once

namespace practice {

// The rule a lesson is passed by: 90% or better over at least 25 characters. Everything that
// judges, colours or charts an accuracy against the pass mark asks here.
inline constexpr int PassMarkPercent = 90;
inline constexpr int FewestToPass = 25;

// In whole numbers, so that 89.99% never rounds up to a pass.
constexpr bool ReachesPassMark(double right, double attempts) {
    return attempts > 0 && right * 100 >= attempts * PassMarkPercent;
}

constexpr bool Passed(int right, int sent) {
    return sent >= FewestToPass && ReachesPassMark(right, sent);
}

}  // namespace practice
