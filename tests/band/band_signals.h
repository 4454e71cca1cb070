#pragma once

// What the band tests send and how they listen: the wanted signal rendered by the program's
// own tone queue, schedules written as dots and dashes, and a listener that hears one pitch.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <string_view>
#include <vector>

#include "audio/tone_queue.h"
#include "band/conditions.h"

namespace band_testing {

// Dots, dashes, ' ' between characters and '/' between words, at a unit in seconds; each
// element is followed by its unit gap.
inline band::Schedule ScheduleOf(std::string_view code, double unitSeconds, int rate) {
    const auto frames = [&](double units) {
        return static_cast<std::int64_t>(std::llround(units * unitSeconds * rate));
    };
    band::Schedule schedule;
    for (const char mark : code) {
        switch (mark) {
        case '.': schedule.push_back({true, frames(1)}); break;
        case '-': schedule.push_back({true, frames(3)}); break;
        case ' ': schedule.push_back({false, frames(2)}); break;
        case '/': schedule.push_back({false, frames(6)}); break;
        default: continue;
        }
        if (mark == '.' || mark == '-') schedule.push_back({false, frames(1)});
    }
    return schedule;
}

inline band::Schedule Repeated(const band::Schedule& schedule, int times) {
    band::Schedule result;
    for (int n = 0; n < times; ++n) result.insert(result.end(), schedule.begin(), schedule.end());
    return result;
}

inline std::int64_t LengthOf(const band::Schedule& schedule) {
    std::int64_t total = 0;
    for (const band::KeyedSpan& span : schedule) total += span.Frames;
    return total;
}

// The wanted signal exactly as the program renders it.
inline std::vector<float> Rendered(const band::Schedule& keying, const band::Signal& signal) {
    audio::ToneQueue queue(signal.SampleRate);
    queue.SetVolume(static_cast<float>(signal.KeyDownAmplitude / audio::ToneQueue::Amplitude));
    std::vector<float> samples(static_cast<std::size_t>(LengthOf(keying)));
    std::size_t next = 0;
    constexpr std::size_t Step = 64;  // under any note's length, so the queue never runs dry
    for (std::size_t done = 0; done < samples.size(); done += Step) {
        while (next < keying.size() &&
               queue.Push({keying[next].Down ? static_cast<int>(signal.PitchHz) : 0,
                           keying[next].Frames})) {
            ++next;
        }
        queue.Render(
            std::span<float>(samples).subspan(done, std::min(Step, samples.size() - done)));
    }
    return samples;
}

// A long key-down, for the fading tests.
inline std::vector<float> Carrier(double seconds, const band::Signal& signal) {
    return Rendered({{true, std::llround(seconds * signal.SampleRate)}}, signal);
}

// The amplitude of one pitch, every hop, over a Hann window: a narrow receiver of its own.
// Entry k belongs to the window centred on sample k * hop + window / 2.
struct Listener {
    double Hz;
    int Rate;
    std::size_t Window;
    std::size_t Hop;

    std::vector<double> Amplitudes(std::span<const float> samples) const {
        std::vector<double> window(Window);
        double weight = 0.0;
        for (std::size_t n = 0; n < Window; ++n) {
            window[n] =
                0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(n) + 0.5) /
                                     static_cast<double>(Window));
            weight += window[n];
        }
        const double step = 2.0 * std::numbers::pi * Hz / Rate;
        const double stepReal = std::cos(step);
        const double stepImaginary = std::sin(step);
        std::vector<double> amplitudes;
        for (std::size_t start = 0; start + Window <= samples.size(); start += Hop) {
            // The reference's phase at the window's start, then turned sample by sample.
            double turnReal = std::cos(step * static_cast<double>(start));
            double turnImaginary = -std::sin(step * static_cast<double>(start));
            double real = 0.0;
            double imaginary = 0.0;
            for (std::size_t n = 0; n < Window; ++n) {
                const double value = window[n] * samples[start + n];
                real += value * turnReal;
                imaginary += value * turnImaginary;
                const double turned = turnReal * stepReal + turnImaginary * stepImaginary;
                turnImaginary = turnImaginary * stepReal - turnReal * stepImaginary;
                turnReal = turned;
            }
            amplitudes.push_back(2.0 * std::hypot(real, imaginary) / weight);
        }
        return amplitudes;
    }
};

inline double Decibels(double powerRatio) { return 10.0 * std::log10(powerRatio); }

}  // namespace band_testing
