#pragma once

#include <array>
#include <span>

namespace band {

// Where the receiver's passband lies: centred on the pitch, unless that would take its lower
// edge under LowestEdge, where a receiver's audio stops; then it keeps its width and slides up.
struct Passband {
    static constexpr double LowestEdge = 100.0;  // Hz
    double LowHz;
    double HighHz;
    static Passband Around(double pitchHz, double bandwidthHz);
};

// The receiver's filter: an eight-pole Butterworth band-pass (a fourth-order low-pass turned
// into a band-pass, then through the bilinear transform with its edges prewarped), in four
// second-order sections. It rings as a receiver's filter does, and its gain at the pitch is 1.
class ReceiverFilter {
public:
    static constexpr int Sections = 4;

    ReceiverFilter(const Passband& passband, double pitchHz, int sampleRate);

    // The gain at a frequency, as a ratio of amplitudes.
    double GainAt(double hz) const;
    // The output's power for white input of unit power: the sum of the squared impulse
    // response, which the noise's level is set by.
    double NoiseGain() const { return m_noiseGain; }
    // The impulse response's largest sample: how high a single click stands after the filter.
    double ImpulsePeak() const { return m_impulsePeak; }

    // Comes to rest at zero once the input has been silent for a while.
    void Process(std::span<double> samples) noexcept;

private:
    struct Section {
        double Gain = 1.0;  // of the numerator 1 - z^-2, one zero at 0 Hz and one at half the rate
        double A1 = 0.0;
        double A2 = 0.0;
        double State1 = 0.0;
        double State2 = 0.0;
    };
    void MeasureImpulseResponse();

    int m_sampleRate;
    std::array<Section, Sections> m_sections{};
    double m_noiseGain = 0.0;
    double m_impulsePeak = 0.0;
};

}  // namespace band
