#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace keying {

class FistDecoder;

// One kind of mark or space: its mean length against the mean dot, and how much it varies.
// Lengths are taken in the learner's own dot at the time, so that a fist that drifts in speed
// is not called uneven for it.
struct Proportion {
    double Ideal;
    double Ratio = 0;          // 0 when none was sent
    double SpreadPercent = 0;  // the standard deviation against the mean
    int Count = 0;
};

// Lengths in the learner's dots: bin i counts those from i * BinDots up to the next, and the
// last bin also every one longer. The ideal lengths are for the screen to mark.
struct Histogram {
    double BinDots;
    std::vector<int> Counts;
    std::vector<double> Ideals;
};

// A character of the target that the decoder read as something else: what was read (0 when
// nothing stood for it, as when it ran into its neighbour) and the pattern keyed.
struct MisSent {
    char Sent;
    char Read;
    std::string Keyed;
    int Count;
    friend bool operator==(const MisSent&, const MisSent&) = default;
};

struct FistScore {
    double Wpm = 0;           // the speed of the learner's dots
    double EffectiveWpm = 0;  // the text read, timed as standard Morse, over the time it took
    Proportion Dot{1};
    Proportion Dash{3};
    Proportion ElementGap{1};
    Proportion CharacterGap{3};
    Proportion WordGap{7};
    Histogram Marks;
    Histogram Spaces;
    std::vector<MisSent> MostMisSent;  // the most frequent first
    int Sent = 0;                      // the target's characters, word spaces not counted
    int Right = 0;
};

// The fist as the decoder read it, against what the learner was to send.
FistScore ScoreFist(const FistDecoder& decoder, std::string_view target);

}  // namespace keying
