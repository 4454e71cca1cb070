#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "band/conditions.h"
#include "band/fading_gain.h"

namespace band {

// The wanted signal's way to the receiver: the chirp of its transmitter, then one faded path,
// or two with the second one later. Both act on the signal's analytic form, which a sine at a
// known pitch gives from three samples: the middle one, and the other two's difference, which
// is its quadrature. The output is one sample late.
class WantedPath {
public:
    static constexpr double ChirpSettleSeconds = 0.010;  // the shift's time constant
    // The wanted signal is exactly silent between tones; this much silence is a key-up.
    static constexpr double KeyUpSeconds = 0.001;

    WantedPath(const Conditions& conditions, const Signal& signal, std::uint32_t seed);

    // True when the band changes the wanted signal on its way; otherwise it arrives as sent.
    bool Active() const { return m_active; }

    // out holds as many samples as in.
    void Process(std::span<const float> in, std::span<double> out) noexcept;

private:
    static constexpr std::size_t ChunkFrames = 128;
    struct Phasor {
        double Real = 1.0;
        double Imaginary = 0.0;
    };
    void ProcessChunk(std::span<const float> in, std::span<double> out) noexcept;
    void MakeAnalytic(std::span<const float> in, std::span<Phasor> analytic) noexcept;
    void Chirp(std::span<const float> in, std::span<Phasor> analytic) noexcept;
    void AddEcho(std::span<const Phasor> analytic, std::span<double> out) noexcept;

    bool m_active = false;
    double m_quadratureScale;
    double m_older = 0.0;
    double m_previous = 0.0;

    // The chirp: its shift now, in radians a sample, and the phase it has turned the signal by.
    std::optional<double> m_chirpStep;
    double m_chirpDecay = 1.0;
    double m_shift = 0.0;
    Phasor m_chirpPhase;
    std::int64_t m_silentFrames = 0;
    std::int64_t m_keyUpFrames;
    int m_sinceRenormalising = 0;

    std::optional<FadingGain> m_firstPath;
    std::optional<FadingGain> m_secondPath;
    std::vector<Phasor> m_echo;  // the signal as sent, for the second path
    std::size_t m_echoIndex = 0;
};

}  // namespace band
