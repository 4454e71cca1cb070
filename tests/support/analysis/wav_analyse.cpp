// wav-analyse FILE.wav [--json]
// Prints every tone found in the recording with its keying edges, frequency and ramp times,
// then a summary: the spectrum level 1 kHz away from the tones, the largest sample step and
// the Morse the tones spell. With --json the same comes as one JSON object, for scripts.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

#include "analysis/wav_analysis.h"

namespace {

// Quotes text for the JSON output. Escaping quotes and backslashes is enough for the strings
// passed here, which are built from printable Morse characters and separators; the pattern .-..-.
// decodes to a quote, so the escape is needed.
std::string JsonText(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

// Reads the arguments, runs the whole analysis and then prints it in one of two forms. Returns 0
// on success, 1 when an exception such as an unreadable file ends the run, and 2 for wrong usage.
int main(int argc, char** argv) {
    std::string path;
    bool json = false;
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        if (argument == "--json") {
            json = true;
        } else if (path.empty()) {
            path = argument;
        } else {
            // A second file name empties the path, which leads to the same usage message as giving
            // none.
            path.clear();
            break;
        }
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: wav-analyse FILE.wav [--json]\n");
        return 2;
    }
    try {
        // All measuring comes before the first print, so a recording that cannot be read leaves
        // standard output empty for a script.
        const analysis::Recording recording = analysis::ReadWav(path);
        const auto tones = analysis::FindTones(recording);
        const double rate = recording.SampleRate;
        // With no tones this level is 0.0, as there is no tone power to compare with.
        const double spectrum = analysis::SpectrumLevelAway(recording, tones, 1000.0);
        const double step = analysis::LargestStep(recording, tones);
        const std::string text = analysis::DecodeMorse(tones);
        const std::string patterns = analysis::MorsePatterns(tones);
        if (json) {
            std::printf("{\"sample_rate\": %d, \"samples\": %zu, \"tones\": [\n",
                        recording.SampleRate, recording.Samples.size());
            for (std::size_t k = 0; k < tones.size(); ++k) {
                const auto& t = tones[k];
                // Edges are sample positions, not seconds. The comma is left out after the last
                // tone because JSON allows no trailing one; with no tones the array is simply
                // empty.
                std::printf(
                    "  {\"rise_start\": %.6f, \"rise_end\": %.6f, \"fall_start\": %.6f, "
                    "\"fall_end\": %.6f, \"frequency\": %.6f, \"peak\": %.6f, "
                    "\"deviation\": %.6g}%s\n",
                    t.RiseStart, t.RiseEnd, t.FallStart, t.FallEnd, t.Frequency, t.Peak,
                    t.Deviation, k + 1 < tones.size() ? "," : "");
            }
            std::printf(
                "], \"spectrum_1khz_db\": %.2f, \"largest_step\": %.4f, \"text\": %s, "
                "\"patterns\": %s}\n",
                spectrum, step, JsonText(text).c_str(), JsonText(patterns).c_str());
            return 0;
        }
        std::printf("%s: %zu samples at %d Hz, %zu tones\n", path.c_str(), recording.Samples.size(),
                    recording.SampleRate, tones.size());
        std::printf("%5s %14s %14s %14s %14s %10s %8s %8s %8s %9s\n", "tone", "rise start",
                    "rise end", "fall start", "fall end", "Hz", "rise ms", "fall ms", "peak",
                    "deviation");
        // The lows start huge and the highs at zero so that the first tone replaces them.
        double lowest = 1e300, highest = 0, riseLow = 1e300, riseHigh = 0, fallLow = 1e300,
               fallHigh = 0;
        for (std::size_t k = 0; k < tones.size(); ++k) {
            const auto& t = tones[k];
            // Converts samples to milliseconds: a ramp of 240 samples at 48000 Hz is 5 ms. ReadWav
            // has already rejected a rate of zero or less, so the division is defined.
            const double rise = (t.RiseEnd - t.RiseStart) * 1000.0 / rate;
            const double fall = (t.FallEnd - t.FallStart) * 1000.0 / rate;
            std::printf("%5zu %14.3f %14.3f %14.3f %14.3f %10.4f %8.3f %8.3f %8.5f %9.2e\n", k + 1,
                        t.RiseStart, t.RiseEnd, t.FallStart, t.FallEnd, t.Frequency, rise, fall,
                        t.Peak, t.Deviation);
            lowest = std::min(lowest, t.Frequency);
            highest = std::max(highest, t.Frequency);
            riseLow = std::min(riseLow, rise);
            riseHigh = std::max(riseHigh, rise);
            fallLow = std::min(fallLow, fall);
            fallHigh = std::max(fallHigh, fall);
        }
        // Without tones the ranges still hold their starting values, so they are not printed.
        if (!tones.empty()) {
            std::printf("frequency      %.4f to %.4f Hz\n", lowest, highest);
            std::printf("rise time      %.3f to %.3f ms\n", riseLow, riseHigh);
            std::printf("fall time      %.3f to %.3f ms\n", fallLow, fallHigh);
        }
        std::printf("spectrum 1 kHz away  %.1f dB\n", spectrum);
        // Close to 1 means no jump beyond the sine's own steepest movement; a click at an edge
        // pushes it higher.
        std::printf("largest step   %.3f of a clean sine's\n", step);
        std::printf("patterns       %s\n", patterns.c_str());
        std::printf("text           %s\n", text.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "wav-analyse: %s\n", error.what());
        return 1;
    }
    return 0;
}
