#include "band/receiver.h"

#include <algorithm>
#include <cmath>

namespace band {

namespace {

const Conditions& Checked(const Conditions& conditions, const Signal& signal) {
    CheckConditions(conditions, signal);
    return conditions;
}

double PowerRatio(double db) { return std::pow(10.0, db / 10.0); }

}  // namespace

Receiver::Receiver(const Conditions& conditions, const Signal& signal, std::uint32_t seed)
    : m_wanted(Checked(conditions, signal), signal, seed) {
    if (!conditions.Any()) return;
    const double bandwidth = conditions.BandwidthHz.value_or(DefaultBandwidth);
    const ReceiverFilter& filter = m_filter.emplace(Passband::Around(signal.PitchHz, bandwidth),
                                                    signal.PitchHz, signal.SampleRate);
    // The filter's gain at the pitch is 1, so the wanted key-down's power in the band is its own.
    const double signalPower = signal.KeyDownAmplitude * signal.KeyDownAmplitude / 2.0;
    double heardPower = signalPower;
    if (conditions.SnrDb) {
        const double noisePower = signalPower / PowerRatio(*conditions.SnrDb);
        m_noiseAmplitude = std::sqrt(noisePower / filter.NoiseGain());
        m_noise.emplace(seed, StreamName::Noise);
        heardPower += noisePower;
    }
    m_stations.reserve(conditions.Stations.size());
    for (const Station& station : conditions.Stations) {
        m_stations.emplace_back(station, signal);
        const double gain = filter.GainAt(signal.PitchHz + station.OffsetHz);
        heardPower += signalPower * PowerRatio(station.LevelDb) * gain * gain;
    }
    if (conditions.StaticLevel) {
        m_static.emplace(*conditions.StaticLevel, signalPower, filter.NoiseGain(),
                         filter.ImpulsePeak(), signal.SampleRate,
                         RandomStream(seed, StreamName::Static));
    }
    m_outputGain = std::sqrt(MixPower * signalPower / heardPower);
}

void Receiver::Process(std::span<float> samples) noexcept {
    if (!m_filter) return;
    for (std::size_t start = 0; start < samples.size(); start += ChunkFrames) {
        ProcessChunk(samples.subspan(start, std::min(ChunkFrames, samples.size() - start)));
    }
}

void Receiver::ProcessChunk(std::span<float> samples) noexcept {
    const std::span<double> mix(m_mix.data(), samples.size());
    if (m_wanted.Active()) {
        m_wanted.Process(samples, mix);
    } else {
        std::copy(samples.begin(), samples.end(), mix.begin());
    }
    if (m_noise) {
        for (double& sample : mix) sample += m_noiseAmplitude * m_noise->Gaussian();
    }
    for (StationTone& station : m_stations) station.AddTo(mix);
    if (m_static) m_static->AddTo(mix);
    m_filter->Process(mix);
    for (std::size_t n = 0; n < samples.size(); ++n) {
        samples[n] = static_cast<float>(std::clamp(m_outputGain * mix[n], -1.0, 1.0));
    }
}

}  // namespace band
