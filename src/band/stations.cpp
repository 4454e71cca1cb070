#include "band/stations.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "band/random_stream.h"
#include "band/receiver_filter.h"

namespace band {

namespace {

constexpr double RampSeconds = 0.005;  // the program's own rise and fall
constexpr int RenormaliseEvery = 1024;
constexpr double QuietestStation = -12.0;  // dB against the wanted signal
constexpr double LoudestStation = 3.0;

std::int64_t Lengthened(std::int64_t frames, double by) {
    const auto length = static_cast<double>(frames) * (1.0 + by);
    const double shortest = std::max(1.0, static_cast<double>(frames) / 4.0);
    return std::llround(std::max(length, shortest));
}

}  // namespace

Schedule WithTimingErrors(const Schedule& schedule, const Fist& fist, std::uint32_t seed,
                          std::uint64_t station) {
    RandomStream stream(seed, StreamName::Fist, station);
    Schedule result;
    result.reserve(schedule.size());
    double givenBack = 0.0;  // the weight the last key-down took from the key-up after it
    for (const KeyedSpan& span : schedule) {
        double by = fist.Jitter * stream.Gaussian();
        if (span.Down) {
            by += fist.Weight;
            givenBack = fist.Weight * static_cast<double>(span.Frames);
        } else if (span.Frames > 0) {
            by -= givenBack / static_cast<double>(span.Frames);
            givenBack = 0.0;
        }
        result.push_back({span.Down, span.Frames == 0 ? 0 : Lengthened(span.Frames, by)});
    }
    return result;
}

std::vector<Placement> PlaceStations(std::size_t count, double spreadHz, double pitchHz,
                                     std::uint32_t seed) {
    RandomStream stream(seed, StreamName::Stations);
    const double lowest = std::max(pitchHz - spreadHz, Passband::LowestEdge);
    const double share = 2.0 * spreadHz / static_cast<double>(std::max<std::size_t>(count, 1));
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    for (std::size_t n = count; n > 1; --n) {
        const auto pick = static_cast<std::size_t>(stream.Uniform() * static_cast<double>(n));
        std::swap(order[n - 1], order[pick]);
    }
    std::vector<Placement> placements;
    for (const std::size_t slot : order) {
        const double pitch = lowest + share * (static_cast<double>(slot) + stream.Uniform());
        const double level =
            QuietestStation + (LoudestStation - QuietestStation) * stream.Uniform();
        placements.push_back({pitch - pitchHz, level});
    }
    return placements;
}

StationTone::StationTone(const Station& station, const Signal& signal)
    : m_keying(station.Keying),
      m_repeat(station.Repeat),
      m_amplitude(signal.KeyDownAmplitude * std::pow(10.0, station.LevelDb / 20.0)),
      m_stepReal(std::cos(2.0 * std::numbers::pi * (signal.PitchHz + station.OffsetHz) /
                          signal.SampleRate)),
      m_stepImaginary(std::sin(2.0 * std::numbers::pi * (signal.PitchHz + station.OffsetHz) /
                               signal.SampleRate)),
      m_rampFrames(std::llround(RampSeconds * signal.SampleRate)),
      m_rise(static_cast<std::size_t>(m_rampFrames) + 1) {
    for (std::int64_t n = 0; n <= m_rampFrames; ++n) {
        m_rise[static_cast<std::size_t>(n)] =
            0.5 * (1.0 - std::cos(std::numbers::pi * static_cast<double>(n) /
                                  static_cast<double>(m_rampFrames)));
    }
    const std::int64_t total =
        std::accumulate(m_keying.begin(), m_keying.end(), std::int64_t{0},
                        [](std::int64_t sum, const KeyedSpan& span) { return sum + span.Frames; });
    if (total == 0) m_keying.clear();  // nothing to send, and nothing to repeat
}

void StationTone::AddTo(std::span<double> mix) noexcept {
    for (std::size_t n = 0; n < mix.size();) {
        if (m_position == m_spanFrames && !StartNextSpan()) return;
        const auto run = static_cast<std::size_t>(std::min<std::int64_t>(
            m_spanFrames - m_position, static_cast<std::int64_t>(mix.size() - n)));
        if (m_down) AddKeyDown(mix.subspan(n, run));
        m_position += static_cast<std::int64_t>(run);
        n += run;
    }
}

// The phasor is kept in locals: the mix is of doubles too, and might otherwise be taken to
// overlap the station's own.
void StationTone::AddKeyDown(std::span<double> mix) noexcept {
    double real = m_phasorReal;
    double imaginary = m_phasorImaginary;
    const double stepReal = m_stepReal;
    const double stepImaginary = m_stepImaginary;
    const double amplitude = m_amplitude;
    std::int64_t position = m_position;
    int sinceRenormalising = m_sinceRenormalising;
    for (double& sample : mix) {
        sample += amplitude * Envelope(position++) * imaginary;
        const double turned = real * stepReal - imaginary * stepImaginary;
        imaginary = real * stepImaginary + imaginary * stepReal;
        real = turned;
        if (++sinceRenormalising == RenormaliseEvery) {
            const double norm = 1.5 - 0.5 * (real * real + imaginary * imaginary);
            real *= norm;
            imaginary *= norm;
            sinceRenormalising = 0;
        }
    }
    m_phasorReal = real;
    m_phasorImaginary = imaginary;
    m_sinceRenormalising = sinceRenormalising;
}

bool StationTone::StartNextSpan() noexcept {
    do {
        if (m_next == m_keying.size()) {
            if (!m_repeat || m_keying.empty()) return false;
            m_next = 0;
        }
        const KeyedSpan& span = m_keying[m_next++];
        m_down = span.Down;
        m_spanFrames = span.Frames;
    } while (m_spanFrames == 0);
    m_position = 0;
    m_spanRamp = std::min(m_rampFrames, m_spanFrames / 2);
    return true;
}

// As the program's own tones: the rise and the fall sit inside the key-down, a ramp long each,
// or half the key-down when it is shorter than two ramps.
double StationTone::Envelope(std::int64_t position) const noexcept {
    const std::int64_t distance = std::min(position, m_spanFrames - position);
    if (distance >= m_spanRamp) return 1.0;
    if (m_spanRamp == m_rampFrames) return m_rise[static_cast<std::size_t>(distance)];
    return 0.5 * (1.0 - std::cos(std::numbers::pi * static_cast<double>(distance) /
                                 static_cast<double>(m_spanRamp)));
}

}  // namespace band
