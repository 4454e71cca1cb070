#include "analysis/wav_analysis.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace analysis {

namespace {

// A sample this close to zero is silence: a 16-bit recording's smallest steps and the first
// samples of a ramp, which round to zero, fall below it.
constexpr double SilentLevel = 1.5 / 32768.0;
// Silence at least this long separates two tones; a sine's own zero crossings never last so long.
constexpr double SeparatingSilence = 0.002;
// Anything shorter is not a tone but a click.
constexpr double ShortestTone = 0.001;
// Crossings of a sine this faint are placed too roughly by the quantisation to time it.
constexpr double FaintCrossing = 0.02;
// Where the carrier is near zero, samples tell little about the envelope.
constexpr double UsefulCarrier = 0.5;
constexpr double RampLowest = 0.02;
constexpr double RampHighest = 0.98;
constexpr double FullLevel = 0.99;
constexpr int FitMargin = 8;

constexpr double Pi = std::numbers::pi;

// The rise of a raised-cosine ramp, x from 0 (silent) to 1 (full level).
double Ramp(double x) {
    if (x <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    return 0.5 * (1.0 - std::cos(Pi * x));
}

double RampSlope(double x) {
    if (x <= 0.0 || x >= 1.0) return 0.0;
    return 0.5 * Pi * std::sin(Pi * x);
}

// The tone's sine without its envelope: Amplitude * sin(Step * (n - Origin) + Phase).
struct Carrier {
    double Origin = 0.0;
    double Step = 0.0;  // radians per sample
    double Phase = 0.0;
    double Amplitude = 0.0;

    double Unit(std::int64_t n) const {
        return std::sin(Step * (static_cast<double>(n) - Origin) + Phase);
    }
};

struct Segment {
    std::int64_t First;  // first and last sample above the silent level
    std::int64_t Last;
};

std::vector<Segment> FindSegments(const Recording& recording) {
    const auto& samples = recording.Samples;
    const auto separating =
        std::max<std::int64_t>(8, std::llround(SeparatingSilence * recording.SampleRate));
    const auto shortest = std::llround(ShortestTone * recording.SampleRate);
    std::vector<Segment> segments;
    std::optional<Segment> open;
    const auto count = static_cast<std::int64_t>(samples.size());
    for (std::int64_t n = 0; n < count; ++n) {
        if (std::abs(samples[static_cast<std::size_t>(n)]) <= SilentLevel) continue;
        if (open && n - open->Last > separating) {
            if (open->Last - open->First >= shortest) segments.push_back(*open);
            open.reset();
        }
        if (!open) open = Segment{n, n};
        open->Last = n;
    }
    if (open && open->Last - open->First >= shortest) segments.push_back(*open);
    return segments;
}

// The step from a straight line through the upward zero crossings: each lies a whole period
// after the one before, whatever the envelope does, so the fit does not need the envelope.
std::optional<double> StepFromCrossings(const Recording& recording, const Segment& segment,
                                        double& firstCrossing) {
    const auto& samples = recording.Samples;
    double peak = 0.0;
    for (std::int64_t n = segment.First; n <= segment.Last; ++n) {
        peak = std::max(peak, std::abs(samples[static_cast<std::size_t>(n)]));
    }
    std::vector<double> crossings;
    for (std::int64_t n = segment.First; n < segment.Last; ++n) {
        const double before = samples[static_cast<std::size_t>(n)];
        const double after = samples[static_cast<std::size_t>(n + 1)];
        if (!(before < 0.0 && after >= 0.0)) continue;
        if (std::max(-before, after) < FaintCrossing * peak) continue;
        crossings.push_back(static_cast<double>(n) + before / (before - after));
    }
    if (crossings.size() < 3) return std::nullopt;
    std::vector<double> spacings;
    for (std::size_t k = 1; k < crossings.size(); ++k)
        spacings.push_back(crossings[k] - crossings[k - 1]);
    std::nth_element(spacings.begin(), spacings.begin() + spacings.size() / 2, spacings.end());
    const double period = spacings[spacings.size() / 2];
    // Least squares of crossing = origin + period * number.
    double sumK = 0, sumU = 0, sumKK = 0, sumKU = 0;
    const double count = static_cast<double>(crossings.size());
    for (const double u : crossings) {
        const double k = std::round((u - crossings.front()) / period);
        sumK += k;
        sumU += u;
        sumKK += k * k;
        sumKU += k * u;
    }
    const double denominator = count * sumKK - sumK * sumK;
    if (denominator <= 0.0) return std::nullopt;
    const double slope = (count * sumKU - sumK * sumU) / denominator;
    const double intercept = (sumU - slope * sumK) / count;
    firstCrossing = intercept;
    return 2.0 * Pi / slope;
}

// Amplitude and phase of the sine at a known step, by least squares over [from, to].
void FitAmplitude(const Recording& recording, std::int64_t from, std::int64_t to,
                  Carrier& carrier) {
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (std::int64_t n = from; n <= to; ++n) {
        const double angle = carrier.Step * (static_cast<double>(n) - carrier.Origin);
        const double s = std::sin(angle);
        const double c = std::cos(angle);
        const double y = recording.Samples[static_cast<std::size_t>(n)];
        ss += s * s;
        sc += s * c;
        cc += c * c;
        ys += y * s;
        yc += y * c;
    }
    const double determinant = ss * cc - sc * sc;
    if (determinant <= 0.0) return;
    // y = p sin + q cos = A sin(angle + phase), p = A cos(phase), q = A sin(phase).
    const double p = (ys * cc - yc * sc) / determinant;
    const double q = (yc * ss - ys * sc) / determinant;
    carrier.Amplitude = std::hypot(p, q);
    carrier.Phase = std::atan2(q, p);
}

struct Edge {
    double Zero;    // where the ramp is silent
    double Length;  // samples from there to full level
};

// Rising: envelope = Ramp((n - Zero) / Length). Falling: envelope = Ramp((Zero - n) / Length).
double EdgeEnvelope(const Edge& edge, bool rising, double n) {
    if (edge.Length <= 0.0)
        return rising ? (n >= edge.Zero ? 1.0 : 0.0) : (n < edge.Zero ? 1.0 : 0.0);
    return Ramp(rising ? (n - edge.Zero) / edge.Length : (edge.Zero - n) / edge.Length);
}

// A first estimate of a ramp from the envelope seen where the carrier is strong: inverting the
// raised cosine turns each envelope value into a fraction of the ramp, which lies on a line.
std::optional<Edge> EstimateEdge(const Recording& recording, const Carrier& carrier,
                                 std::int64_t from, std::int64_t to, bool rising) {
    const auto count = static_cast<std::int64_t>(recording.Samples.size());
    double sumX = 0, sumN = 0, sumXX = 0, sumXN = 0;
    int points = 0;
    for (std::int64_t n = std::max<std::int64_t>(from, 0); n <= std::min(to, count - 1); ++n) {
        const double unit = carrier.Unit(n);
        if (std::abs(unit) < UsefulCarrier) continue;
        const double envelope =
            recording.Samples[static_cast<std::size_t>(n)] / (carrier.Amplitude * unit);
        if (envelope <= RampLowest || envelope >= RampHighest) continue;
        const double x = std::acos(1.0 - 2.0 * envelope) / Pi;
        const double n0 = static_cast<double>(n);
        sumX += x;
        sumN += n0;
        sumXX += x * x;
        sumXN += x * n0;
        ++points;
    }
    if (points < 3) return std::nullopt;
    const double denominator = points * sumXX - sumX * sumX;
    if (denominator <= 0.0) return std::nullopt;
    // n = zero + slope * x; a falling ramp has a negative slope.
    const double slope = (points * sumXN - sumX * sumN) / denominator;
    const double zero = (sumN - slope * sumX) / points;
    const double length = rising ? slope : -slope;
    if (!(length > 0.0)) return std::nullopt;
    return Edge{zero, length};
}

// Least squares of the samples against the carrier keyed by the ramp (Gauss-Newton).
Edge RefineEdge(const Recording& recording, const Carrier& carrier, Edge edge, bool rising) {
    const auto count = static_cast<std::int64_t>(recording.Samples.size());
    const double low = rising ? edge.Zero : edge.Zero - edge.Length;
    const double high = rising ? edge.Zero + edge.Length : edge.Zero;
    const auto from =
        std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(low)) - FitMargin);
    const auto to = std::min(count - 1, static_cast<std::int64_t>(std::ceil(high)) + FitMargin);
    for (int iteration = 0; iteration < 30; ++iteration) {
        double jzz = 0, jzl = 0, jll = 0, rz = 0, rl = 0;
        for (std::int64_t n = from; n <= to; ++n) {
            const double n0 = static_cast<double>(n);
            const double wave = carrier.Amplitude * carrier.Unit(n);
            const double x =
                rising ? (n0 - edge.Zero) / edge.Length : (edge.Zero - n0) / edge.Length;
            const double residual = recording.Samples[static_cast<std::size_t>(n)] - wave * Ramp(x);
            const double slope = wave * RampSlope(x);
            // dx/dZero and dx/dLength for either direction.
            const double dz = rising ? -1.0 / edge.Length : 1.0 / edge.Length;
            const double dl = -x / edge.Length;
            const double gz = slope * dz;
            const double gl = slope * dl;
            jzz += gz * gz;
            jzl += gz * gl;
            jll += gl * gl;
            rz += gz * residual;
            rl += gl * residual;
        }
        const double determinant = jzz * jll - jzl * jzl;
        if (determinant <= 0.0) break;
        const double stepZero = (rz * jll - rl * jzl) / determinant;
        const double stepLength = (rl * jzz - rz * jzl) / determinant;
        edge.Zero += stepZero;
        edge.Length = std::max(edge.Length + stepLength, 0.5);
        if (std::abs(stepZero) < 1e-7 && std::abs(stepLength) < 1e-7) break;
    }
    return edge;
}

std::optional<Tone> MeasureTone(const Recording& recording, const Segment& segment) {
    const auto& samples = recording.Samples;
    double firstCrossing = 0.0;
    const auto step = StepFromCrossings(recording, segment, firstCrossing);
    if (!step) return std::nullopt;
    Carrier carrier;
    carrier.Origin = firstCrossing;
    carrier.Step = *step;
    const std::int64_t length = segment.Last - segment.First;
    std::int64_t flatFrom = segment.First + length / 4;
    std::int64_t flatTo = segment.Last - length / 4;
    Edge rise{static_cast<double>(segment.First), 0.0};
    Edge fall{static_cast<double>(segment.Last + 1), 0.0};
    // Twice: the second pass fits the carrier's level over the flat part the first pass found.
    for (int pass = 0; pass < 2; ++pass) {
        FitAmplitude(recording, flatFrom, flatTo, carrier);
        if (!(carrier.Amplitude > 0.0)) return std::nullopt;
        // Where the envelope first and last reaches full level bounds each ramp.
        const auto envelopeAt = [&](std::int64_t n) -> std::optional<double> {
            const double unit = carrier.Unit(n);
            if (std::abs(unit) < UsefulCarrier) return std::nullopt;
            return samples[static_cast<std::size_t>(n)] / (carrier.Amplitude * unit);
        };
        std::int64_t riseTop = segment.First;
        for (std::int64_t n = segment.First; n <= segment.Last; ++n) {
            if (const auto e = envelopeAt(n); e && *e >= FullLevel) {
                riseTop = n;
                break;
            }
        }
        std::int64_t fallTop = segment.Last;
        for (std::int64_t n = segment.Last; n >= segment.First; --n) {
            if (const auto e = envelopeAt(n); e && *e >= FullLevel) {
                fallTop = n;
                break;
            }
        }
        if (const auto estimate =
                EstimateEdge(recording, carrier, segment.First - FitMargin, riseTop, true)) {
            rise = RefineEdge(recording, carrier, *estimate, true);
        } else {
            rise = Edge{static_cast<double>(segment.First), 0.0};
        }
        if (const auto estimate =
                EstimateEdge(recording, carrier, fallTop, segment.Last + FitMargin, false)) {
            fall = RefineEdge(recording, carrier, *estimate, false);
        } else {
            fall = Edge{static_cast<double>(segment.Last + 1), 0.0};
        }
        const auto from = static_cast<std::int64_t>(std::ceil(rise.Zero + rise.Length)) + 1;
        const auto to = static_cast<std::int64_t>(std::floor(fall.Zero - fall.Length)) - 1;
        // Keep the middle if too little of the tone is at full level to fit it better.
        if (static_cast<double>(to - from) < 2.0 * 2.0 * Pi / carrier.Step) break;
        flatFrom = from;
        flatTo = to;
    }

    Tone tone{};
    tone.RiseStart = rise.Zero;
    tone.RiseEnd = rise.Zero + rise.Length;
    tone.FallStart = fall.Zero - fall.Length;
    tone.FallEnd = fall.Zero;
    tone.Frequency = carrier.Step * recording.SampleRate / (2.0 * Pi);
    tone.Peak = carrier.Amplitude;
    const auto count = static_cast<std::int64_t>(samples.size());
    const auto from = std::max<std::int64_t>(0, segment.First - FitMargin);
    const auto to = std::min(count - 1, segment.Last + FitMargin);
    double deviation = 0.0;
    for (std::int64_t n = from; n <= to; ++n) {
        const double n0 = static_cast<double>(n);
        const double envelope =
            std::min(EdgeEnvelope(rise, true, n0), EdgeEnvelope(fall, false, n0));
        const double model = carrier.Amplitude * envelope * carrier.Unit(n);
        deviation = std::max(deviation, std::abs(samples[static_cast<std::size_t>(n)] - model));
    }
    tone.Deviation = deviation / carrier.Amplitude;
    return tone;
}

// Power of the samples over [from, to] at a frequency, by a direct Fourier sum.
double PowerAt(const Recording& recording, std::int64_t from, std::int64_t to, double frequency) {
    const double step = 2.0 * Pi * frequency / recording.SampleRate;
    double real = 0.0, imaginary = 0.0;
    // A rotating phasor, renormalised now and then, is much cheaper than sin and cos per sample.
    double pr = 1.0, pi = 0.0;
    const double sr = std::cos(step), si = std::sin(step);
    for (std::int64_t n = from; n <= to; ++n) {
        const double y = recording.Samples[static_cast<std::size_t>(n)];
        real += y * pr;
        imaginary -= y * pi;
        const double nr = pr * sr - pi * si;
        pi = pr * si + pi * sr;
        pr = nr;
        if ((n - from) % 1024 == 1023) {
            const double norm = 1.0 / std::hypot(pr, pi);
            pr *= norm;
            pi *= norm;
        }
    }
    return real * real + imaginary * imaginary;
}

struct Symbol {
    char Character;
    std::string_view Pattern;
};

constexpr std::array<Symbol, 54> MorseSymbols = {{
    {'A', ".-"},     {'B', "-..."},   {'C', "-.-."},    {'D', "-.."},    {'E', "."},
    {'F', "..-."},   {'G', "--."},    {'H', "...."},    {'I', ".."},     {'J', ".---"},
    {'K', "-.-"},    {'L', ".-.."},   {'M', "--"},      {'N', "-."},     {'O', "---"},
    {'P', ".--."},   {'Q', "--.-"},   {'R', ".-."},     {'S', "..."},    {'T', "-"},
    {'U', "..-"},    {'V', "...-"},   {'W', ".--"},     {'X', "-..-"},   {'Y', "-.--"},
    {'Z', "--.."},   {'0', "-----"},  {'1', ".----"},   {'2', "..---"},  {'3', "...--"},
    {'4', "....-"},  {'5', "....."},  {'6', "-...."},   {'7', "--..."},  {'8', "---.."},
    {'9', "----."},  {'.', ".-.-.-"}, {',', "--..--"},  {'?', "..--.."}, {'\'', ".----."},
    {'!', "-.-.--"}, {'/', "-..-."},  {'(', "-.--."},   {')', "-.--.-"}, {'&', ".-..."},
    {':', "---..."}, {';', "-.-.-."}, {'=', "-...-"},   {'+', ".-.-."},  {'-', "-....-"},
    {'_', "..--.-"}, {'"', ".-..-."}, {'$', "...-..-"}, {'@', ".--.-."},
}};

char CharacterOf(const std::string& pattern) {
    for (const Symbol& symbol : MorseSymbols) {
        if (symbol.Pattern == pattern) return symbol.Character;
    }
    return '?';
}

// Splits the keyed tones into characters and words: pattern per character, with a word
// number, so both decoders share the timing rules.
struct Keyed {
    std::string Pattern;
    bool StartsWord;
};

std::vector<Keyed> SplitCharacters(const std::vector<Tone>& tones) {
    std::vector<Keyed> characters;
    if (tones.empty()) return characters;
    double unit = tones.front().FallEnd - tones.front().RiseStart;
    std::vector<double> gaps;
    for (std::size_t k = 0; k < tones.size(); ++k) {
        unit = std::min(unit, tones[k].FallEnd - tones[k].RiseStart);
        if (k + 1 < tones.size()) {
            gaps.push_back(tones[k + 1].RiseStart - tones[k].FallEnd);
            unit = std::min(unit, gaps.back());
        }
    }
    // Gaps longer than an element gap are character or word gaps: if their lengths fall into
    // two groups (split where one length is most above the next shorter), the longer group are
    // word gaps; if they are all alike, they are character gaps. Widened character spacing
    // makes any fixed proportion useless, but the recorded lengths are exact.
    std::vector<double> spaces;
    for (const double gap : gaps) {
        if (gap >= 2.0 * unit) spaces.push_back(gap);
    }
    std::sort(spaces.begin(), spaces.end());
    double wordFrom = std::numeric_limits<double>::infinity();
    if (spaces.size() >= 2 && spaces.back() / spaces.front() > 1.15) {
        double bestRatio = 1.0;
        for (std::size_t k = 1; k < spaces.size(); ++k) {
            const double ratio = spaces[k] / spaces[k - 1];
            if (ratio > bestRatio) {
                bestRatio = ratio;
                wordFrom = std::sqrt(spaces[k] * spaces[k - 1]);
            }
        }
    }
    Keyed current{"", true};
    for (std::size_t k = 0; k < tones.size(); ++k) {
        const double length = tones[k].FallEnd - tones[k].RiseStart;
        current.Pattern += length > 2.0 * unit ? '-' : '.';
        if (k + 1 == tones.size() || gaps[k] >= 2.0 * unit) {
            characters.push_back(current);
            current = Keyed{"", k + 1 < tones.size() && gaps[k] >= wordFrom};
        }
    }
    return characters;
}

}  // namespace

Recording ReadWav(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = ::sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        throw std::runtime_error("cannot read '" + path + "': " + ::sf_strerror(nullptr));
    }
    Recording recording{info.samplerate, {}};
    std::vector<double> frames(static_cast<std::size_t>(info.channels) * 4096);
    for (;;) {
        const sf_count_t count = ::sf_readf_double(file, frames.data(), 4096);
        if (count <= 0) break;
        for (sf_count_t n = 0; n < count; ++n) {
            recording.Samples.push_back(frames[static_cast<std::size_t>(n * info.channels)]);
        }
    }
    ::sf_close(file);
    if (recording.SampleRate <= 0) throw std::runtime_error("'" + path + "' has no sample rate");
    return recording;
}

std::vector<Tone> FindTones(const Recording& recording) {
    std::vector<Tone> tones;
    for (const Segment& segment : FindSegments(recording)) {
        if (const auto tone = MeasureTone(recording, segment)) tones.push_back(*tone);
    }
    return tones;
}

double SpectrumLevelAway(const Recording& recording, const std::vector<Tone>& tones,
                         double offset) {
    constexpr double Band = 50.0;
    constexpr int BandSteps = 20;
    const auto count = static_cast<std::int64_t>(recording.Samples.size());
    double atTone = 0.0, away = 0.0;
    for (const Tone& tone : tones) {
        const auto from = std::max<std::int64_t>(
            0, static_cast<std::int64_t>(std::floor(tone.RiseStart)) - FitMargin);
        const auto to =
            std::min(count - 1, static_cast<std::int64_t>(std::ceil(tone.FallEnd)) + FitMargin);
        atTone += PowerAt(recording, from, to, tone.Frequency);
        double band = 0.0;
        for (int k = 0; k <= BandSteps; ++k) {
            const double frequency = tone.Frequency + offset - Band + 2.0 * Band * k / BandSteps;
            band += PowerAt(recording, from, to, frequency);
        }
        away += band / (BandSteps + 1);
    }
    if (atTone <= 0.0) return 0.0;
    return 10.0 * std::log10(std::max(away, 1e-300) / atTone);
}

double LargestStep(const Recording& recording, const std::vector<Tone>& tones) {
    const auto count = static_cast<std::int64_t>(recording.Samples.size());
    double largest = 0.0;
    for (const Tone& tone : tones) {
        const double cleanest =
            tone.Peak * 2.0 * std::sin(Pi * tone.Frequency / recording.SampleRate);
        const auto from = std::max<std::int64_t>(
            1, static_cast<std::int64_t>(std::floor(tone.RiseStart)) - FitMargin);
        const auto to =
            std::min(count - 1, static_cast<std::int64_t>(std::ceil(tone.FallEnd)) + FitMargin);
        for (std::int64_t n = from; n <= to; ++n) {
            const double change = std::abs(recording.Samples[static_cast<std::size_t>(n)] -
                                           recording.Samples[static_cast<std::size_t>(n - 1)]);
            largest = std::max(largest, change / cleanest);
        }
    }
    return largest;
}

std::string DecodeMorse(const std::vector<Tone>& tones) {
    std::string text;
    for (const Keyed& character : SplitCharacters(tones)) {
        if (character.StartsWord && !text.empty()) text += ' ';
        text += CharacterOf(character.Pattern);
    }
    return text;
}

std::string MorsePatterns(const std::vector<Tone>& tones) {
    std::string text;
    for (const Keyed& character : SplitCharacters(tones)) {
        if (!text.empty()) text += character.StartsWord ? " / " : " ";
        text += character.Pattern;
    }
    return text;
}

}  // namespace analysis
