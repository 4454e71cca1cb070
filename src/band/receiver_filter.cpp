#include "band/receiver_filter.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace band {

namespace {

using Complex = std::complex<double>;
constexpr int PrototypeOrder = 4;
// Left alone, a silent filter's rounding keeps a ringing of about 1e-322 alive for good, in
// numbers under the normal range that many processors compute a hundred times slower. A state
// under this is put to zero at the end of a block: far under anything a float sample can
// hold, so the output is the same however the blocks fall.
constexpr double AtRest = 1e-200;

// The left-half-plane poles of the Butterworth low-pass with its edge at 1 rad/s.
std::array<Complex, PrototypeOrder> PrototypePoles() {
    std::array<Complex, PrototypeOrder> poles{};
    for (int k = 0; k < PrototypeOrder; ++k) {
        const double angle =
            std::numbers::pi * (2.0 * k + PrototypeOrder + 1) / (2.0 * PrototypeOrder);
        poles[static_cast<std::size_t>(k)] = std::polar(1.0, angle);
    }
    return poles;
}

// Each low-pass pole gives two band-pass poles; those above the real axis, one per section,
// stand for their conjugate pairs.
std::vector<Complex> BandPassPoles(double lowEdge, double highEdge) {
    const double width = highEdge - lowEdge;
    const double centreSquared = lowEdge * highEdge;
    std::vector<Complex> poles;
    for (const Complex& pole : PrototypePoles()) {
        const Complex half = pole * width / 2.0;
        const Complex root = std::sqrt(half * half - centreSquared);
        for (const Complex& bandPole : {half + root, half - root}) {
            if (bandPole.imag() > 0.0) poles.push_back(bandPole);
        }
    }
    return poles;
}

double Prewarped(double hz, int sampleRate) {
    return 2.0 * sampleRate * std::tan(std::numbers::pi * hz / sampleRate);
}

}  // namespace

Passband Passband::Around(double pitchHz, double bandwidthHz) {
    const double low = std::max(pitchHz - bandwidthHz / 2.0, LowestEdge);
    return {low, low + bandwidthHz};
}

ReceiverFilter::ReceiverFilter(const Passband& passband, double pitchHz, int sampleRate)
    : m_sampleRate(sampleRate) {
    const std::vector<Complex> poles = BandPassPoles(Prewarped(passband.LowHz, sampleRate),
                                                     Prewarped(passband.HighHz, sampleRate));
    assert(poles.size() == m_sections.size());
    const Complex pitch = std::polar(1.0, 2.0 * std::numbers::pi * pitchHz / sampleRate);
    for (std::size_t n = 0; n < m_sections.size(); ++n) {
        const Complex scaled = poles[n] / (2.0 * sampleRate);
        const Complex z = (1.0 + scaled) / (1.0 - scaled);
        Section& section = m_sections[n];
        section.A1 = -2.0 * z.real();
        section.A2 = std::norm(z);
        // Each section's gain at the pitch is 1, so the cascade's is too.
        const Complex inverse = 1.0 / pitch;
        const Complex response = (1.0 - inverse * inverse) /
                                 (1.0 + section.A1 * inverse + section.A2 * inverse * inverse);
        section.Gain = 1.0 / std::abs(response);
    }
    MeasureImpulseResponse();
}

double ReceiverFilter::GainAt(double hz) const {
    const Complex inverse = std::polar(1.0, -2.0 * std::numbers::pi * hz / m_sampleRate);
    Complex response = 1.0;
    for (const Section& section : m_sections) {
        response *= section.Gain * (1.0 - inverse * inverse) /
                    (1.0 + section.A1 * inverse + section.A2 * inverse * inverse);
    }
    return std::abs(response);
}

// Runs a unit impulse through a copy of the cascade until what is left of the response no
// longer counts: its energy over the last stretch is a vanishing part of the whole, or ten
// seconds have gone (a 100 Hz filter at the highest rate dies away within a fraction of one).
void ReceiverFilter::MeasureImpulseResponse() {
    ReceiverFilter copy = *this;
    std::array<double, 1024> block{};
    block[0] = 1.0;
    double energy = 0.0;
    for (int done = 0; done < 10 * m_sampleRate; done += static_cast<int>(block.size())) {
        copy.Process(block);
        double blockEnergy = 0.0;
        for (const double sample : block) {
            blockEnergy += sample * sample;
            m_impulsePeak = std::max(m_impulsePeak, std::abs(sample));
        }
        energy += blockEnergy;
        if (done > 0 && blockEnergy < 1e-16 * energy) break;
        block.fill(0.0);
    }
    m_noiseGain = energy;
}

// Transposed direct form II, in double precision: at a low pitch and a high rate the poles sit
// close to 1, where single precision would drift. Each sample goes through the four sections
// in turn, so that their recurrences overlap in the processor instead of running one after
// another.
void ReceiverFilter::Process(std::span<double> samples) noexcept {
    std::array<Section, Sections> sections = m_sections;
    for (double& sample : samples) {
        double value = sample;
        for (Section& section : sections) {
            const double in = section.Gain * value;
            const double out = in + section.State1;
            section.State1 = section.State2 - section.A1 * out;
            section.State2 = -in - section.A2 * out;
            value = out;
        }
        sample = value;
    }
    for (Section& section : sections) {
        if (std::abs(section.State1) < AtRest) section.State1 = 0.0;
        if (std::abs(section.State2) < AtRest) section.State2 = 0.0;
    }
    m_sections = sections;
}

}  // namespace band
