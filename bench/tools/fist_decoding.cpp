// Renders the synthetic fists of the decoder's tests as sound, for an outside decoder to read,
// and reads their key events with the program's decoder.
//
//     fist-decoding FOLDER [clean]
//
// clean: the same speeds keyed exactly, the dash three dots and no change of speed, to show
// that the outside decoders read the rendering when the fist is even.
// For each fist of the table it writes FOLDER/fist-N.wav (16-bit mono WAV at 8000 Hz, the rate
// morse2ascii reads at) and FOLDER/fist-N.raw (bare samples at 22050 Hz, as multimon-ng reads
// them), and prints one line:
//     N<TAB>START-WPM<TAB>END-WPM<TAB>DASH-DOTS<TAB>SENT<TAB>READ

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "keying/fist_decoder.h"
#include "keying/synthetic_fist.h"

namespace {

using keying::KeyEvent;
using keying::TimePoint;

constexpr int WavRate = 8000;
constexpr int RawRate = 22050;
constexpr double Pitch = 700;
constexpr double Ramp = 0.005;  // the raised-cosine rise and fall of the program's notes
constexpr double Level = 0.5;
constexpr double Silence = 0.5;  // before the first mark and after the last

std::vector<std::int16_t> Render(const keying::synthetic::Fist& fist, TimePoint start, int rate) {
    const auto seconds = [&](TimePoint at) {
        return std::chrono::duration<double>(at - start).count() + Silence;
    };
    const double length = seconds(fist.End) + Silence;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(length * rate), 0);
    for (std::size_t event = 0; event + 1 < fist.Events.size(); event += 2) {
        const double on = seconds(fist.Events[event].At);
        const double off = seconds(fist.Events[event + 1].At);
        const auto first = static_cast<std::size_t>(on * rate);
        const auto last = std::min(samples.size(), static_cast<std::size_t>(off * rate));
        for (std::size_t index = first; index < last; ++index) {
            const double time = static_cast<double>(index) / rate;
            const double edge = std::min({1.0, (time - on) / Ramp, (off - time) / Ramp});
            const double envelope = edge <= 0 ? 0 : 0.5 - 0.5 * std::cos(M_PI * edge);
            const double value = Level * envelope * std::sin(2 * M_PI * Pitch * (time - on));
            samples[index] = static_cast<std::int16_t>(std::lround(value * 32767));
        }
    }
    return samples;
}

template <typename Value>
void Put(std::ofstream& file, Value value) {
    file.write(reinterpret_cast<const char*>(&value), sizeof value);
}

void WriteWav(const std::string& path, const std::vector<std::int16_t>& samples, int rate) {
    std::ofstream file(path, std::ios::binary);
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    file.write("RIFF", 4);
    Put<std::uint32_t>(file, 36 + bytes);
    file.write("WAVEfmt ", 8);
    Put<std::uint32_t>(file, 16);
    Put<std::uint16_t>(file, 1);  // PCM
    Put<std::uint16_t>(file, 1);  // mono
    Put<std::uint32_t>(file, static_cast<std::uint32_t>(rate));
    Put<std::uint32_t>(file, static_cast<std::uint32_t>(rate * 2));
    Put<std::uint16_t>(file, 2);
    Put<std::uint16_t>(file, 16);
    file.write("data", 4);
    Put<std::uint32_t>(file, bytes);
    file.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

void WriteRaw(const std::string& path, const std::vector<std::int16_t>& samples) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(samples.data()),
               static_cast<std::streamsize>(samples.size() * 2));
}

// As the sending screen will: each key event as it comes, and each decision when it is due.
std::string Decode(const std::vector<KeyEvent>& events) {
    keying::FistDecoder decoder;
    std::string text;
    for (const KeyEvent& event : events) {
        for (auto next = decoder.NextDecision(); next && *next <= event.At;
             next = decoder.NextDecision()) {
            text += decoder.Advance(*next);
        }
        decoder.Take(event);
        text += decoder.Advance(event.At);
    }
    for (auto next = decoder.NextDecision(); next; next = decoder.NextDecision()) {
        text += decoder.Advance(*next);
    }
    text += decoder.Finish();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fist-decoding FOLDER [clean]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const bool clean = argc > 2 && std::string(argv[2]) == "clean";
    constexpr std::size_t Characters = 400;
    const TimePoint start = TimePoint{} + std::chrono::seconds(1);
    int number = 0;
    auto table = keying::synthetic::FistTable();
    if (clean) {
        std::vector<keying::synthetic::TableRow> even;
        for (const auto& row : table) {
            const double wpm = row.Shape.StartWpm;
            if (!even.empty() && even.back().Shape.StartWpm == wpm) continue;
            even.push_back({{wpm, wpm, 3, 0}, row.Seed});
        }
        table = even;
    }
    for (const auto& row : table) {
        const std::string text = keying::synthetic::RandomWords(Characters, row.Seed);
        const auto fist = keying::synthetic::KeyTheText(text, row.Shape, row.Seed, start);
        const std::string stem = folder + "/fist-" + std::to_string(++number);
        WriteWav(stem + ".wav", Render(fist, start, WavRate), WavRate);
        WriteRaw(stem + ".raw", Render(fist, start, RawRate));
        std::printf("%d\t%g\t%g\t%g\t%s\t%s\n", number, row.Shape.StartWpm, row.Shape.EndWpm,
                    row.Shape.DashDots, text.c_str(), Decode(fist.Events).c_str());
    }
    return 0;
}
