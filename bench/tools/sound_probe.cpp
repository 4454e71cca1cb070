// sound-probe OUT.wav [SOURCE]: records a PulseAudio source (by default the default one, the
// monitor of a null sink in the benchmarks) in fragments of one millisecond until SIGINT or
// SIGTERM, writes it to OUT.wav (mono, 32-bit float, the source's rate as asked: 48 kHz), and
// then prints one line per tone onset: "onset NANOSECONDS FRAME", the monotonic time at which
// the fragment holding the onset's first sample reached the probe, and its frame in the file.
// An onset is a sample above -80 dBFS after at least 50 ms below it: the first sample of a
// tone that the server has mixed, as soon as the server hands it on.
#include <pulse/error.h>
#include <pulse/simple.h>
#include <sndfile.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int Rate = 48000;
constexpr int FragmentFrames = Rate / 1000;
constexpr int QuietFrames = Rate / 20;
constexpr float Threshold = 1e-4f;

volatile std::sig_atomic_t g_stop = 0;

extern "C" void OnStop(int) { g_stop = 1; }

std::int64_t Nanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: sound-probe OUT.wav [SOURCE]\n");
        return 2;
    }
    struct sigaction action {};
    action.sa_handler = &OnStop;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);

    const pa_sample_spec samples{PA_SAMPLE_FLOAT32NE, Rate, 1};
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.fragsize = FragmentFrames * sizeof(float);
    int error = 0;
    pa_simple* stream =
        pa_simple_new(nullptr, "sound-probe", PA_STREAM_RECORD, argc == 3 ? argv[2] : nullptr,
                      "probe", &samples, nullptr, &buffer, &error);
    if (stream == nullptr) {
        std::fprintf(stderr, "sound-probe: %s\n", pa_strerror(error));
        return 1;
    }
    SF_INFO format{};
    format.samplerate = Rate;
    format.channels = 1;
    format.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(argv[1], SFM_WRITE, &format);
    if (file == nullptr) {
        std::fprintf(stderr, "sound-probe: cannot write %s\n", argv[1]);
        return 1;
    }
    // Ready: the caller waits for this line before it plays anything.
    std::printf("ready\n");
    std::fflush(stdout);

    std::vector<float> fragment(FragmentFrames);
    std::vector<std::pair<std::int64_t, std::int64_t>> onsets;  // time, frame
    std::int64_t frames = 0;
    std::int64_t quiet = QuietFrames;
    while (g_stop == 0) {
        if (pa_simple_read(stream, fragment.data(), fragment.size() * sizeof(float), &error) < 0) {
            break;
        }
        const std::int64_t arrived = Nanoseconds();
        for (int k = 0; k < FragmentFrames; ++k) {
            if (std::fabs(fragment[static_cast<std::size_t>(k)]) > Threshold) {
                if (quiet >= QuietFrames) onsets.emplace_back(arrived, frames + k);
                quiet = 0;
            } else {
                ++quiet;
            }
        }
        sf_writef_float(file, fragment.data(), FragmentFrames);
        frames += FragmentFrames;
    }
    sf_close(file);
    pa_simple_free(stream);
    for (const auto& [time, frame] : onsets) {
        std::printf("onset %lld %lld\n", static_cast<long long>(time),
                    static_cast<long long>(frame));
    }
    return 0;
}
