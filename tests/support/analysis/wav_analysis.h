#pragma once

#include <string>
#include <vector>

// Measures what a recording of keyed tones really contains, from the samples alone: where each
// tone's keying edges are, its frequency and level, what it spreads into the spectrum, and the
// Morse it spells. It knows nothing of the schedule that made the recording, so comparing its
// findings with that schedule is a real check.
namespace analysis {

struct Recording {
    int SampleRate;
    std::vector<double> Samples;  // the first channel, full scale is 1.0
};

// Raises std::runtime_error when the file cannot be read.
Recording ReadWav(const std::string& path);

// Positions are fractional sample indices. The rise leaves zero at RiseStart and reaches full
// level at RiseEnd; the fall begins at FallStart and is back at zero at FallEnd. Each ramp is
// located by fitting a raised cosine to the samples, so the ends are found to a small part of
// a sample even where the first and last samples of a ramp round to zero.
struct Tone {
    double RiseStart, RiseEnd, FallStart, FallEnd;
    double Frequency;  // Hz
    double Peak;       // amplitude at full level, full scale 1.0
    double Deviation;  // largest difference between samples and the fitted tone, relative to Peak
};

std::vector<Tone> FindTones(const Recording& recording);

// The level of the spectrum offset Hz from each tone's frequency (averaged over a band of
// +-50 Hz there), relative to the level at the tone's frequency, in dB, over all the tones.
double SpectrumLevelAway(const Recording& recording, const std::vector<Tone>& tones, double offset);

// The largest change from one sample to the next, relative to the largest a clean sine of the
// tone's level and frequency can make: about 1 for a clean keyed tone, well above at a step.
double LargestStep(const Recording& recording, const std::vector<Tone>& tones);

// Reads the tones as Morse: a tone longer than twice the shortest element is a dash; a gap
// under twice that is within a character; longer gaps that fall into two groups of lengths are
// character and word gaps, and all alike they are character gaps. Words are separated by one
// space; a pattern the table does not know comes out as '?'.
std::string DecodeMorse(const std::vector<Tone>& tones);

// The same, giving the dot and dash patterns, characters separated by ' ' and words by " / ".
std::string MorsePatterns(const std::vector<Tone>& tones);

}  // namespace analysis
